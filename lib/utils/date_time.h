#pragma once
// Calendar date-times and durations in 100-nanosecond ticks, with the clock the game reads
// (tests set it by hand).
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace spectrel::utils {

struct TimeSpan {
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

    int64_t Ticks = 0;

    static constexpr TimeSpan FromSeconds(double s) { return TimeSpan{int64_t(s * TicksPerSecond)}; }
    static constexpr TimeSpan FromDays(int64_t d) { return TimeSpan{d * TicksPerDay}; }
    double TotalSeconds() const { return double(Ticks) / TicksPerSecond; }
    // Whole days, truncated towards zero.
    int64_t Days() const { return Ticks / TicksPerDay; }

    constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan{Ticks + o.Ticks}; }
    constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan{Ticks - o.Ticks}; }
    // Saturates: a damaged save's huge play time must not wrap round to a negative one.
    TimeSpan& operator+=(TimeSpan o)
    {
        if (__builtin_add_overflow(Ticks, o.Ticks, &Ticks)) Ticks = o.Ticks > 0 ? INT64_MAX : INT64_MIN;
        return *this;
    }
    constexpr auto operator<=>(const TimeSpan&) const = default;
};

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

// A wall-clock reading: ticks since 0001-01-01 00:00 in the clock its kind names.
struct DateTime {
    int64_t Ticks = 0;
    DateTimeKind Kind = DateTimeKind::Unspecified;

    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999; // 9999-12-31 23:59:59.9999999

    // Null when a part is out of range.
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                             int64_t fractionTicks = 0, DateTimeKind kind = DateTimeKind::Unspecified);
    static DateTime FromUnixMilliseconds(int64_t ms); // a UTC value

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return int(Ticks / TimeSpan::TicksPerHour % 24); }
    int Minute() const { return int(Ticks / TimeSpan::TicksPerMinute % 60); }
    int Second() const { return int(Ticks / TimeSpan::TicksPerSecond % 60); }
    int64_t FractionTicks() const { return Ticks % TimeSpan::TicksPerSecond; }
    // Midnight of the same day, same kind.
    DateTime Date() const { return DateTime{Ticks - Ticks % TimeSpan::TicksPerDay, Kind}; }

    // Unspecified values count as local, as the platform clock does.
    DateTime ToUniversalTime() const;
    // Unspecified values count as UTC.
    DateTime ToLocalTime() const;
    int64_t ToUnixMilliseconds() const; // of the UTC instant
    // Local minus UTC at this instant (zero for UTC values).
    TimeSpan UtcOffset() const;

    // The clock: real time unless a test has set it.
    static DateTime UtcNow();
    static DateTime Now();
    static DateTime Today() { return Now().Date(); }

    // "yyyy-MM-dd HH:mm:ss" for log lines and descriptions.
    std::string ToString() const;

    // Differences ignore the kind, like wall-clock arithmetic.
    TimeSpan operator-(const DateTime& o) const { return TimeSpan{Ticks - o.Ticks}; }
    DateTime operator+(TimeSpan s) const { return DateTime{Ticks + s.Ticks, Kind}; }
    bool operator==(const DateTime&) const = default;
};

// Tests drive time by hand; the set instant is kept as UTC, whatever kind it was given in.
class TestClock {
public:
    static void Set(DateTime now);
    // A clock that keeps running from `now` (scripts that need another day).
    static void RunFrom(DateTime now);
    static void Advance(TimeSpan span);
    static void Clear();
    static bool IsSet();
};

// ISO 8601 round-trip text: fraction without trailing zeros, then "Z", "+hh:mm"/"-hh:mm" or nothing by kind.
std::string ToIso8601(const DateTime& value);
// Accepts the forms ToIso8601 writes (any fraction length up to seven digits); a value with an offset
// becomes a local value, "Z" a UTC value, none an unspecified one.
std::optional<DateTime> ParseIso8601(std::string_view text);

// [-][d.]hh:mm:ss[.fffffff]
std::string ToDurationString(TimeSpan span);
std::optional<TimeSpan> ParseDuration(std::string_view text);

} // namespace spectrel::utils
