/*
 * Converts between tick counts, calendar parts, Unix time, local time and text. Calendar work goes
 * through a pair of day-count functions that undo each other, and zone work through two helpers
 * that ask the C library for the offset at an instant. The current time comes from UtcNow, which
 * reads two file-level values set by TestClock: a fixed instant, which wins, or an offset added to
 * the system clock. The parsers share a flag that helpers only ever clear, so one check covers
 * several reads.
 */
#include "lib/utils/date_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace spectrel::utils {

namespace {

// Days since 0001-01-01 of a proleptic Gregorian date (valid for years 1..9999).
int64_t DaysFromCivil(int y, int m, int d)
{
    // Years are counted from 1 March, which puts the leap day last; January and February therefore
    // belong to the year before.
    y -= m <= 2;
    const int64_t era = y / 400;
    const int64_t yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: April
    // is month 1 and gives 155 / 5 = 31.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // For 1970-01-01, y is 1969, era 4, yoe 369 and doy 306, so doe is 135080 and the sum 584388 +
    // 135080 = 719468, which returns 719162.
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719162 days lie between 0001-01-01 and 1970-01-01; the formula counts from 0000-03-01 - 719468.
    return era * 146097 + doe - 719468 + 719162;
}

void CivilFromDays(int64_t days, int& y, int& m, int& d)
{
    int64_t z = days - 719162 + 719468;
    // Division truncates towards zero, so a negative z is shifted first to get the floor.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. On the last day of an era, doe = 146096,
    // this gives 145999 / 365 = 399; without the last term it would give 400, a year past the
    // era's end.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    // mp counts from March = 0, so 10 and 11 are January and February, and the next line adds back
    // the year that DaysFromCivil took off.
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be within 1..12, as it indexes the table.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

int64_t Clamp(int64_t ticks) { return ticks < 0 ? 0 : (ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks); }

// Local wall-clock ticks for a UTC instant, through the C library's time zone.
int64_t LocalTicksFromUtc(int64_t utcTicks)
{
    // Rounds down to whole seconds: one tick before the epoch has quotient 0 and remainder -1,
    // which gives second -1.
    const int64_t unixSeconds = (utcTicks - DateTime::UnixEpochTicks) / TimeSpan::TicksPerSecond -
                                ((utcTicks - DateTime::UnixEpochTicks) % TimeSpan::TicksPerSecond < 0 ? 1 : 0);
    time_t t = time_t(unixSeconds);
    std::tm local{};
    // When the C library cannot convert the instant, the offset counts as zero.
    if (localtime_r(&t, &local) == nullptr) return utcTicks;
    const int64_t offsetSeconds = local.tm_gmtoff;
    return Clamp(utcTicks + offsetSeconds * TimeSpan::TicksPerSecond);
}

int64_t UtcTicksFromLocal(int64_t localTicks)
{
    // The offset at the instant the wall clock names: try the offset of the reading taken as UTC,
    // then correct once (enough for every real zone change).
    const int64_t guessOffset = LocalTicksFromUtc(localTicks) - localTicks;
    // Take a zone going from +1 to +2 hours at 01:00 UTC. Local 01:30 read as UTC falls after the
    // change, so the guess is +2 and utc is 23:30 the day before; the offset there is +1, which
    // gives the right answer, 00:30 UTC.
    const int64_t utc = localTicks - guessOffset;
    const int64_t offset = LocalTicksFromUtc(utc) - utc;
    return Clamp(localTicks - offset);
}

std::optional<DateTime> testNow; // UTC
int64_t runningOffset = 0;      // ticks added to the real clock

int ParseDigits(std::string_view s, size_t pos, size_t count, bool& ok)
{
    // A failure clears ok and success leaves it alone, so callers can read several fields and test
    // the flag once.
    if (pos + count > s.size()) { ok = false; return 0; }
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') { ok = false; return 0; }
        value = value * 10 + (c - '0');
    }
    return value;
}

// Reads ".f{1,7}" at pos; returns the ticks and moves pos. No dot: 0.
int64_t ParseFraction(std::string_view s, size_t& pos, bool& ok)
{
    if (pos >= s.size() || s[pos] != '.') return 0;
    ++pos;
    int64_t ticks = 0;
    int digits = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        // Digits after the seventh are counted but not added, so a long run cannot overflow ticks
        // before it is rejected below.
        if (digits < 7) ticks = ticks * 10 + (s[pos] - '0');
        ++digits;
        ++pos;
    }
    if (digits == 0 || digits > 7) { ok = false; return 0; }
    // Scales to seven places: ".5" reads as 5 and becomes 5000000 ticks, half a second.
    for (int i = digits; i < 7; ++i) ticks *= 10;
    return ticks;
}

} // namespace

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int64_t fractionTicks, DateTimeKind kind)
{
    // The month test must come before DaysInMonth, which relies on a valid month.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    if (fractionTicks < 0 || fractionTicks >= TimeSpan::TicksPerSecond) return std::nullopt;
    const int64_t ticks = DaysFromCivil(year, month, day) * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
                          minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond + fractionTicks;
    return DateTime{ticks, kind};
}

DateTime DateTime::FromUnixMilliseconds(int64_t ms)
{
    // Clamp before multiplying so out-of-range input cannot overflow.
    const int64_t minMs = -UnixEpochTicks / TimeSpan::TicksPerMillisecond;
    const int64_t maxMs = (MaxTicks - UnixEpochTicks) / TimeSpan::TicksPerMillisecond;
    if (ms < minMs) ms = minMs;
    if (ms > maxMs) ms = maxMs;
    return DateTime{UnixEpochTicks + ms * TimeSpan::TicksPerMillisecond, DateTimeKind::Utc};
}

int DateTime::Year() const { int y, m, d; CivilFromDays(Ticks / TimeSpan::TicksPerDay, y, m, d); return y; }
int DateTime::Month() const { int y, m, d; CivilFromDays(Ticks / TimeSpan::TicksPerDay, y, m, d); return m; }
int DateTime::Day() const { int y, m, d; CivilFromDays(Ticks / TimeSpan::TicksPerDay, y, m, d); return d; }

DateTime DateTime::ToUniversalTime() const
{
    if (Kind == DateTimeKind::Utc) return *this;
    return DateTime{UtcTicksFromLocal(Ticks), DateTimeKind::Utc};
}

DateTime DateTime::ToLocalTime() const
{
    if (Kind == DateTimeKind::Local) return *this;
    return DateTime{LocalTicksFromUtc(Ticks), DateTimeKind::Local};
}

int64_t DateTime::ToUnixMilliseconds() const
{
    const int64_t utc = Kind == DateTimeKind::Utc ? Ticks : UtcTicksFromLocal(Ticks);
    const int64_t rel = utc - UnixEpochTicks;
    // Floor division keeps instants before 1970 on the right millisecond.
    return rel / TimeSpan::TicksPerMillisecond - (rel % TimeSpan::TicksPerMillisecond < 0 ? 1 : 0);
}

TimeSpan DateTime::UtcOffset() const
{
    if (Kind == DateTimeKind::Utc) return {};
    return TimeSpan{Ticks - UtcTicksFromLocal(Ticks)};
}

DateTime DateTime::UtcNow()
{
    if (testNow) return *testNow;
    using namespace std::chrono;
    // system_clock counts from the Unix epoch, and a ratio of 1/10,000,000 second makes the count
    // one of 100-nanosecond ticks.
    const int64_t ticks = duration_cast<duration<int64_t, std::ratio<1, 10'000'000>>>(system_clock::now().time_since_epoch()).count();
    return DateTime{UnixEpochTicks + ticks + runningOffset, DateTimeKind::Utc};
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

std::string DateTime::ToString() const
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", Year(), Month(), Day(), Hour(), Minute(), Second());
    return buffer;
}

void TestClock::Set(DateTime now) { testNow = now.ToUniversalTime(); }
// Pins the clock at the new instant even if it was running, since the result is stored in testNow.
void TestClock::Advance(TimeSpan span) { testNow = DateTime::UtcNow() + span; }
void TestClock::RunFrom(DateTime now)
{
    // Both values must be cleared before UtcNow is read below, so that the difference is taken
    // against the plain system clock and not against an earlier test setting.
    testNow.reset();
    runningOffset = 0;
    runningOffset = now.ToUniversalTime().Ticks - DateTime::UtcNow().Ticks;
}
void TestClock::Clear()
{
    testNow.reset();
    runningOffset = 0;
}
bool TestClock::IsSet() { return testNow.has_value(); }

std::string ToIso8601(const DateTime& value)
{
    char buffer[48];
    int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", value.Year(), value.Month(), value.Day(),
                          value.Hour(), value.Minute(), value.Second());
    std::string text(buffer, size_t(n));
    if (int64_t fraction = value.FractionTicks(); fraction != 0) {
        char digits[24];
        // Padding to seven digits keeps the leading zeros that give the fraction its scale: 1230
        // ticks become "0001230", then "000123" once trailing zeros go.
        std::snprintf(digits, sizeof digits, "%07lld", static_cast<long long>(fraction));
        std::string f(digits);
        while (!f.empty() && f.back() == '0') f.pop_back();
        text += "." + f;
    }
    if (value.Kind == DateTimeKind::Utc) {
        text += "Z";
    } else if (value.Kind == DateTimeKind::Local) {
        int64_t minutes = value.UtcOffset().Ticks / TimeSpan::TicksPerMinute;
        // The sign is taken before splitting, since an offset of -30 minutes has 0 hours and could
        // not show it there.
        const char sign = minutes < 0 ? '-' : '+';
        if (minutes < 0) minutes = -minutes;
        std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", sign, int(minutes / 60), int(minutes % 60));
        text += buffer;
    }
    return text;
}

std::optional<DateTime> ParseIso8601(std::string_view s)
{
    bool ok = true;
    const int year = ParseDigits(s, 0, 4, ok);
    // The length test stands before the indexing, so short text is rejected without reading past
    // its end.
    if (!ok || s.size() < 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') return std::nullopt;
    const int month = ParseDigits(s, 5, 2, ok);
    const int day = ParseDigits(s, 8, 2, ok);
    const int hour = ParseDigits(s, 11, 2, ok);
    const int minute = ParseDigits(s, 14, 2, ok);
    const int second = ParseDigits(s, 17, 2, ok);
    size_t pos = 19;
    const int64_t fraction = ParseFraction(s, pos, ok);
    if (!ok) return std::nullopt;
    auto parsed = DateTime::FromParts(year, month, day, hour, minute, second, fraction);
    if (!parsed) return std::nullopt;
    if (pos == s.size()) return parsed;
    if (s[pos] == 'Z' && pos + 1 == s.size()) return DateTime{parsed->Ticks, DateTimeKind::Utc};
    // The exact length is checked before s[pos + 3] is read, and it also rules out text after the
    // offset.
    if ((s[pos] == '+' || s[pos] == '-') && pos + 6 == s.size() && s[pos + 3] == ':') {
        const int oh = ParseDigits(s, pos + 1, 2, ok);
        const int om = ParseDigits(s, pos + 4, 2, ok);
        if (!ok || oh > 14 || om > 59) return std::nullopt;
        // Local time is UTC plus the offset, so the offset is subtracted: 00:30 at +02:00 is 22:30
        // UTC on the previous day.
        const int64_t offset = (oh * TimeSpan::TicksPerHour + om * TimeSpan::TicksPerMinute) * (s[pos] == '-' ? -1 : 1);
        const int64_t utc = parsed->Ticks - offset;
        // An offset can push a valid reading off either end of the calendar, such as midnight on
        // 0001-01-01 at +01:00.
        if (utc < 0 || utc > DateTime::MaxTicks) return std::nullopt;
        // The result is in this machine's zone; the instant is kept, but the offset written in the
        // text is not.
        return DateTime{utc, DateTimeKind::Utc}.ToLocalTime();
    }
    return std::nullopt;
}

std::string ToDurationString(TimeSpan span)
{
    // Work on the magnitude in unsigned arithmetic so the most negative span does not overflow.
    const bool negative = span.Ticks < 0;
    const uint64_t ticks = negative ? uint64_t(0) - uint64_t(span.Ticks) : uint64_t(span.Ticks);
    const uint64_t days = ticks / TimeSpan::TicksPerDay;
    const uint64_t rest = ticks % TimeSpan::TicksPerDay;
    char buffer[64];
    std::string text = negative ? "-" : "";
    // A day count of zero is left out, while a fraction below keeps all seven digits: a day, two
    // hours and half a second give "1.02:00:00.5000000".
    if (days != 0) text += std::to_string(days) + ".";
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", int(rest / TimeSpan::TicksPerHour), int(rest / TimeSpan::TicksPerMinute % 60),
                  int(rest / TimeSpan::TicksPerSecond % 60));
    text += buffer;
    if (uint64_t fraction = rest % TimeSpan::TicksPerSecond; fraction != 0) {
        std::snprintf(buffer, sizeof buffer, ".%07llu", static_cast<unsigned long long>(fraction));
        text += buffer;
    }
    return text;
}

std::optional<TimeSpan> ParseDuration(std::string_view s)
{
    size_t pos = 0;
    bool negative = false;
    if (pos < s.size() && s[pos] == '-') { negative = true; ++pos; }
    // Optional "d." before hh:mm:ss.
    uint64_t days = 0;
    const size_t colon = s.find(':', pos);
    const size_t dot = s.find('.', pos);
    // Only a dot before the first colon separates days. In "1.02:03:04.5" the first dot does; in
    // "02:03:04.5" it comes later and starts the fraction.
    if (dot != std::string_view::npos && colon != std::string_view::npos && dot < colon) {
        // Needs one to eight digits, which keeps the sum below far from overflow.
        if (dot == pos || dot - pos > 8) return std::nullopt;
        for (size_t i = pos; i < dot; ++i) {
            if (s[i] < '0' || s[i] > '9') return std::nullopt;
            days = days * 10 + uint64_t(s[i] - '0');
        }
        pos = dot + 1;
    }
    bool ok = true;
    const int hours = ParseDigits(s, pos, 2, ok);
    if (!ok || pos + 8 > s.size() || s[pos + 2] != ':' || s[pos + 5] != ':') return std::nullopt;
    const int minutes = ParseDigits(s, pos + 3, 2, ok);
    const int seconds = ParseDigits(s, pos + 6, 2, ok);
    pos += 8;
    const int64_t fraction = ParseFraction(s, pos, ok);
    // Nothing may follow the fraction, and hours stop at 23 because larger spans carry into the
    // day part.
    if (!ok || pos != s.size() || hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
    if (days > 10'675'199) return std::nullopt; // beyond what 64-bit ticks hold
    const int64_t ticks = int64_t(days) * TimeSpan::TicksPerDay + hours * TimeSpan::TicksPerHour +
                          minutes * TimeSpan::TicksPerMinute + seconds * TimeSpan::TicksPerSecond + fraction;
    return TimeSpan{negative ? -ticks : ticks};
}

} // namespace spectrel::utils
