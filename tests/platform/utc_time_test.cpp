/*
 * Pins the conversions between milliseconds since 1970, ISO text and calendar fields. Text cases
 * go through ParseIsoUtc and FormatIsoUtc both ways; calendar cases go through DaysFromCivil,
 * CivilFromDays, ToUtc and FromUtc and are compared with fixed numbers or with each other. Times
 * before 1970 are negative and must round down, not towards zero. Bad text or fields give nullopt,
 * and the far ends of int64 must still convert.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/utc_time.h"

namespace mt {
namespace {

struct IsoCase {
    const char* text;
    std::int64_t millis;
};
// GoogleTest finds this by argument-dependent lookup and shows the case by its text in failure
// messages instead of dumping the struct's bytes.
void PrintTo(const IsoCase& c, std::ostream* os) { *os << c.text; }

class IsoRoundTrip : public ::testing::TestWithParam<IsoCase> {};

TEST_P(IsoRoundTrip, ParsesAndFormatsBack) {
    const IsoCase c = GetParam();
    EXPECT_EQ(ParseIsoUtc(c.text), c.millis);
    // Needs identical text, so a fraction is written just when the milliseconds are not zero:
    // 1797926400007 ends in .007Z, 1797926400000 in :00Z.
    EXPECT_EQ(FormatIsoUtc(c.millis), c.text);
}

// The cases sit at edges: -1 is the last millisecond before the epoch, 2000 is a leap year and
// 2100 is not, and years 0000 and 9999 bound what four digits can write.
INSTANTIATE_TEST_SUITE_P(Times, IsoRoundTrip,
                         ::testing::Values(IsoCase{"1970-01-01T00:00:00Z", 0},
                                           IsoCase{"2026-12-22T08:00:00Z", 1797926400000},
                                           IsoCase{"2024-02-29T12:00:00Z", 1709208000000},
                                           IsoCase{"2000-03-01T00:00:00Z", 951868800000},
                                           IsoCase{"2100-03-01T00:00:00Z", 4107542400000},
                                           IsoCase{"1969-12-31T23:59:59.999Z", -1},
                                           IsoCase{"1900-01-01T00:00:00Z", -2208988800000},
                                           IsoCase{"0000-01-01T00:00:00Z", -62167219200000},
                                           IsoCase{"9999-12-31T23:59:59.999Z", 253402300799999},
                                           IsoCase{"2026-12-22T08:00:00.007Z", 1797926400007}));

// A fraction is read by place value, not as a count of milliseconds: .5 is 500 and .25 is 250, not
// 5 and 25.
TEST(ParseIsoUtc, ShortFractionsAreTenthsAndHundredths) {
    EXPECT_EQ(ParseIsoUtc("1970-01-01T00:00:01.5Z"), 1500);
    EXPECT_EQ(ParseIsoUtc("1970-01-01T00:00:01.25Z"), 1250);
}

class IsoRejected : public ::testing::TestWithParam<const char*> {};

TEST_P(IsoRejected, GivesNothing) {
    EXPECT_EQ(ParseIsoUtc(GetParam()), std::nullopt);
}

// The form is strict: a capital T and Z, fixed digit counts, one to three fraction digits after a
// dot, and nothing before or after. Ranges follow the calendar and the clock, so hour 24 is
// refused, and so is second 60, the way a leap second is written.
INSTANTIATE_TEST_SUITE_P(
    BadText, IsoRejected,
    ::testing::Values("", "2026-12-22T08:00:00", "2026-12-22T08:00:00+00:00",
                      "2026-12-22T08:00:00Z ", " 2026-12-22T08:00:00Z", "2026-12-22 08:00:00Z",
                      "2026-12-22t08:00:00z", "2026-12-22T08:00Z", "26-12-22T08:00:00Z",
                      "2026-1-22T08:00:00Z", "+2026-12-22T08:00:00Z", "2026-12-22T08:00:00.Z",
                      "2026-12-22T08:00:00.1234Z", "2026-12-22T08:00:00,5Z",
                      "2026-02-29T00:00:00Z",  // 2026 is no leap year
                      "2100-02-29T00:00:00Z",  // nor is 2100
                      "2026-04-31T00:00:00Z", "2026-13-01T00:00:00Z", "2026-00-10T00:00:00Z",
                      "2026-01-00T00:00:00Z", "2026-01-01T24:00:00Z", "2026-01-01T23:60:00Z",
                      "2026-12-31T23:59:60Z", "2026-12-22T08:0a:00Z"));

TEST(UtcCalendar, LeapYearRules) {
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(0));
    // The rule has to hold below zero as well: -4 divides by 4, while -100 divides by 100 but not
    // by 400.
    EXPECT_TRUE(IsLeapYear(-4));
    EXPECT_FALSE(IsLeapYear(2026));
    EXPECT_FALSE(IsLeapYear(2100));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(-100));
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2100, 2), 28);
    EXPECT_EQ(DaysInMonth(2026, 13), 0);
}

// Walks every day from 1000 BC to AD 3000: each day converts back to its number and is the
// calendar successor of the day before. Pins the whole proleptic Gregorian calendar to
// 1970-01-01 = day 0.
TEST(UtcCalendar, DayNumbersFollowTheCalendarDayByDay) {
    EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
    const std::int64_t first = DaysFromCivil(-1000, 1, 1);
    const std::int64_t last = DaysFromCivil(3000, 12, 31);
    CivilDate previous = CivilFromDays(first);
    ASSERT_EQ(previous.year, -1000);
    ASSERT_EQ(previous.month, 1);
    ASSERT_EQ(previous.day, 1);
    // About 1.46 million days, so the checks inside are fatal: the first wrong day ends the test
    // instead of flooding the log.
    for (std::int64_t dayNumber = first + 1; dayNumber <= last; ++dayNumber) {
        const CivilDate date = CivilFromDays(dayNumber);
        // The successor is worked out by carrying day into month into year through DaysInMonth,
        // without the conversions under test.
        CivilDate expected = previous;
        if (++expected.day > DaysInMonth(expected.year, expected.month)) {
            expected.day = 1;
            if (++expected.month > 12) {
                expected.month = 1;
                ++expected.year;
            }
        }
        ASSERT_EQ(date.year, expected.year) << "day " << dayNumber;
        ASSERT_EQ(date.month, expected.month) << "day " << dayNumber;
        ASSERT_EQ(date.day, expected.day) << "day " << dayNumber;
        ASSERT_EQ(DaysFromCivil(date.year, date.month, date.day), dayNumber);
        previous = date;
    }
}

TEST(UtcCalendar, ToUtcSplitsFieldsAndCountsDayOfYear) {
    struct Case {
        const char* text;
        int year, month, day, hour, minute, second, millisecond, dayOfYear;
    };
    // Day 60 is 31 + 29, and the last day is 366 in 2024 but 365 in 2100. The 1969 rows have
    // negative times, where a remainder that kept its sign would give negative hours.
    const Case cases[] = {
        {"2024-02-29T12:34:56.789Z", 2024, 2, 29, 12, 34, 56, 789, 60},
        {"2024-12-31T23:59:59.999Z", 2024, 12, 31, 23, 59, 59, 999, 366},
        {"2100-12-31T00:00:00Z", 2100, 12, 31, 0, 0, 0, 0, 365},
        {"1969-12-31T23:59:59.999Z", 1969, 12, 31, 23, 59, 59, 999, 365},
        {"1969-12-30T23:59:59.999Z", 1969, 12, 30, 23, 59, 59, 999, 364},
        {"1600-03-01T00:00:00Z", 1600, 3, 1, 0, 0, 0, 0, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto millis = ParseIsoUtc(c.text);
        ASSERT_TRUE(millis.has_value());
        const UtcDateTime t = ToUtc(*millis);
        EXPECT_EQ(t.year, c.year);
        EXPECT_EQ(t.month, c.month);
        EXPECT_EQ(t.day, c.day);
        EXPECT_EQ(t.hour, c.hour);
        EXPECT_EQ(t.minute, c.minute);
        EXPECT_EQ(t.second, c.second);
        EXPECT_EQ(t.millisecond, c.millisecond);
        EXPECT_EQ(t.dayOfYear, c.dayOfYear);
        EXPECT_EQ(FromUtc(t), millis);
    }
}

TEST(UtcCalendar, NewYearAndDayStartsAcrossTheEpoch) {
    const std::int64_t lastMoment = ParseIsoUtc("2026-12-31T23:59:59.999Z").value();
    const UtcDateTime next = ToUtc(lastMoment + 1);
    EXPECT_EQ(next.year, 2027);
    EXPECT_EQ(next.month, 1);
    EXPECT_EQ(next.day, 1);
    EXPECT_EQ(next.dayOfYear, 1);
    EXPECT_EQ(next.hour + next.minute + next.second + next.millisecond, 0);

    EXPECT_EQ(StartOfUtcDay(lastMoment), ParseIsoUtc("2026-12-31T00:00:00Z").value());
    // Plain integer division would put -1 in day 0; its day really starts a full day before the
    // epoch.
    EXPECT_EQ(StartOfUtcDay(-1), -kMillisPerDay);
    EXPECT_EQ(StartOfUtcDay(-kMillisPerDay), -kMillisPerDay);
    EXPECT_EQ(StartOfUtcDay(0), 0);
}

TEST(UtcCalendar, FromUtcRejectsFieldsOutOfRange) {
    const UtcDateTime valid = ToUtc(0);
    // Copies the valid epoch time, changes it through the callback and converts it, so a nullopt
    // comes from the changed fields alone.
    auto with = [&](auto change) {
        UtcDateTime t = valid;
        change(t);
        return FromUtc(t);
    };
    EXPECT_EQ(FromUtc(valid), 0);
    EXPECT_EQ(with([](UtcDateTime& t) { t.month = 2, t.day = 30; }), std::nullopt);
    EXPECT_EQ(with([](UtcDateTime& t) { t.month = 0; }), std::nullopt);
    EXPECT_EQ(with([](UtcDateTime& t) { t.hour = -1; }), std::nullopt);
    EXPECT_EQ(with([](UtcDateTime& t) { t.millisecond = 1000; }), std::nullopt);
    // 2147483647 years is about 6.8e19 milliseconds, beyond the int64 limit of about 9.2e18, so
    // the year has to be refused before the arithmetic overflows.
    EXPECT_EQ(with([](UtcDateTime& t) { t.year = std::numeric_limits<int>::max(); }), std::nullopt);
}

// The whole int64 range converts without overflow (the sanitizer build checks this).
TEST(UtcCalendar, ExtremeTimesFormatWithLongYears) {
    EXPECT_EQ(FormatIsoUtc(std::numeric_limits<std::int64_t>::max()),
              "292278994-08-17T07:12:55.807Z");
    EXPECT_EQ(FormatIsoUtc(std::numeric_limits<std::int64_t>::min()),
              "-292275055-05-16T16:47:04.192Z");
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // Midnight of that day lies almost 17 hours before the smallest int64, so the result stops at
    // the limit instead of wrapping.
    EXPECT_EQ(StartOfUtcDay(kMin), kMin);
    EXPECT_EQ(StartOfUtcDay(std::numeric_limits<std::int64_t>::max()),
              ParseIsoUtc("1970-01-01T00:00:00Z").value() +
                  DaysFromCivil(292278994, 8, 17) * kMillisPerDay);
    // Year 0 is a leap year, so the day before 1 March is the 29th.
    EXPECT_EQ(FormatIsoUtc(ParseIsoUtc("0000-03-01T00:00:00Z").value() - kMillisPerDay),
              "0000-02-29T00:00:00Z");
    EXPECT_EQ(FormatIsoUtc(ParseIsoUtc("0000-01-01T00:00:00Z").value() - 1),
              "-0001-12-31T23:59:59.999Z");
}

}  // namespace
}  // namespace mt
