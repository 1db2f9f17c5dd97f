/*
 * Checks how date-times and durations are written as text and read back, how they convert to Unix
 * milliseconds, and how a test clock drives the current time. The tables run both ways: each value
 * must give its text, and the text must give the value again. Tests that depend on local time fix
 * the zone at one hour east of UTC, so their results don't vary with the machine.
 */
#include "lib/utils/date_time.h"

#include <gtest/gtest.h>

#include "tests/lib/save/save_fixture.h"

using namespace spectrel::utils;

namespace {

// Dereferences the result unchecked, so the parts must form a valid date. The fraction counts
// ticks of 100 ns, ten million to a second.
DateTime Make(int y, int mo, int d, int h, int mi, int s, int64_t fraction, DateTimeKind kind)
{
    return *DateTime::FromParts(y, mo, d, h, mi, s, fraction, kind);
}

TEST(DateTimeTest, Iso8601FormsByKindAndFraction)
{
    savetest::ScopedTimeZone tz("CET-1");
    struct Case {
        // The kind decides the ending: Z for UTC, an offset for local, nothing for unspecified.
        // Trailing zeros of the fraction are dropped, so 1'234'500 ticks become .12345.
        DateTime value;
        const char* text;
    } cases[] = {
        {DateTime{}, "0001-01-01T00:00:00"},
        {Make(2026, 3, 3, 23, 59, 0, 0, DateTimeKind::Utc), "2026-03-03T23:59:00Z"},
        {Make(2026, 3, 3, 23, 59, 0, 1'234'500, DateTimeKind::Utc), "2026-03-03T23:59:00.12345Z"},
        {Make(2026, 3, 3, 23, 59, 0, 1, DateTimeKind::Utc), "2026-03-03T23:59:00.0000001Z"},
        {Make(2026, 3, 4, 0, 0, 0, 5'000'000, DateTimeKind::Local), "2026-03-04T00:00:00.5+01:00"},
        {Make(2024, 2, 29, 12, 0, 0, 0, DateTimeKind::Unspecified), "2024-02-29T12:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToIso8601(c.value), c.text);
        auto parsed = ParseIso8601(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.value) << c.text;
    }
}

TEST(DateTimeTest, OffsetsAreReadAsLocalTimeOfTheSameInstant)
{
    savetest::ScopedTimeZone tz("CET-1");
    auto parsed = ParseIso8601("2026-03-03T22:00:00-02:00"); // 00:00 UTC, 01:00 here
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->Kind, DateTimeKind::Local);
    EXPECT_EQ(ToIso8601(*parsed), "2026-03-04T01:00:00+01:00");
    EXPECT_EQ(parsed->ToUniversalTime(), Make(2026, 3, 4, 0, 0, 0, 0, DateTimeKind::Utc));
}

TEST(DateTimeTest, MalformedDateTimesAreRejected)
{
    // Among the limits tested are seven fraction digits, so eight are refused, a two-digit offset
    // hour, and years from 1.
    for (const char* text : {"", "2026-03-03", "2026-13-01T00:00:00", "2026-02-30T00:00:00", "2026-03-03T24:00:00",
                             "2026-03-03T00:00:00.", "2026-03-03T00:00:00.12345678", "2026-03-03T00:00:00+1:00",
                             "2026-03-03T00:00:00Zjunk", "0000-01-01T00:00:00", "2026-03-03 00:00:00"})
        EXPECT_FALSE(ParseIso8601(text).has_value()) << text;
}

TEST(DateTimeTest, DurationForms)
{
    struct Case {
        // Unlike date-times, durations keep trailing zeros: half a second is written as .5000000.
        // Whole days go in front with a dot.
        int64_t ticks;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},
        {TimeSpan::TicksPerHour * 5 + TimeSpan::TicksPerSecond * 7, "05:00:07"},
        {TimeSpan::TicksPerDay * 2 + TimeSpan::TicksPerMinute * 3 + 1'234'567, "2.00:03:00.1234567"},
        {TimeSpan::TicksPerSecond + 5'000'000, "00:00:01.5000000"},
        {-(TimeSpan::TicksPerDay + TimeSpan::TicksPerSecond), "-1.00:00:01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToDurationString(TimeSpan{c.ticks}), c.text);
        auto parsed = ParseDuration(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->Ticks, c.ticks) << c.text;
    }
    // Reading is more lenient than writing: the short .5 is accepted and means 5'000'000 ticks.
    EXPECT_EQ(ParseDuration("00:00:01.5")->Ticks, TimeSpan::TicksPerSecond + 5'000'000);
    for (const char* text : {"", "1:00:00", "00:60:00", "24:00:00", "00:00:00.", "x.00:00:00", "00:00:00junk"})
        EXPECT_FALSE(ParseDuration(text).has_value()) << text;
}

TEST(DateTimeTest, UnixMillisecondsAndCalendarParts)
{
    const DateTime epoch = DateTime::FromUnixMilliseconds(0);
    EXPECT_EQ(ToIso8601(epoch), "1970-01-01T00:00:00Z");
    // The fraction is exactly 999 ms, at 10'000 ticks each, so the round trip loses nothing. Finer
    // ticks would not fit in whole milliseconds.
    const DateTime t = Make(2026, 12, 31, 23, 59, 59, 9'990'000, DateTimeKind::Utc);
    EXPECT_EQ(DateTime::FromUnixMilliseconds(t.ToUnixMilliseconds()), t);
    EXPECT_EQ(t.Year(), 2026);
    EXPECT_EQ(t.Month(), 12);
    EXPECT_EQ(t.Day(), 31);
    EXPECT_EQ(t.Date(), Make(2026, 12, 31, 0, 0, 0, 0, DateTimeKind::Utc));
    EXPECT_EQ(DateTime{}.ToUnixMilliseconds(), -62'135'596'800'000);
}

TEST(DateTimeTest, TestClockDrivesNowInLocalTime)
{
    savetest::ScopedTimeZone tz("CET-1");
    TestClock::Set(Make(2026, 3, 3, 23, 59, 0, 0, DateTimeKind::Local));
    EXPECT_EQ(DateTime::UtcNow(), Make(2026, 3, 3, 22, 59, 0, 0, DateTimeKind::Utc));
    EXPECT_EQ(DateTime::Today(), Make(2026, 3, 3, 0, 0, 0, 0, DateTimeKind::Local));
    // One minute takes local time from 23:59 to midnight, so Today moves on although UTC is only
    // at 23:00 of the old day.
    TestClock::Advance(TimeSpan::FromSeconds(60));
    EXPECT_EQ(DateTime::Today(), Make(2026, 3, 4, 0, 0, 0, 0, DateTimeKind::Local));
    // There is no fixture to do this, and a clock left set would carry over into later tests.
    TestClock::Clear();
}

} // namespace
