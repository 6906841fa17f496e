#pragma once
// UTC calendar arithmetic for daily rewards, streaks and the save file's timestamps. Dates are
// proleptic Gregorian (the Gregorian rules applied to every year, also before 1582); year 0 is
// 1 BC. Times are milliseconds since 1970-01-01T00:00:00Z and may be negative.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mt {

struct UtcDateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfYear = 1;  // 1..366; filled in by ToUtc, ignored by FromUtc
};

inline constexpr std::int64_t kMillisPerDay = 86'400'000;

bool IsLeapYear(std::int64_t year);
// 0 for a month outside 1..12.
int DaysInMonth(std::int64_t year, int month);

// Days since 1970-01-01 of a civil date (Howard Hinnant's days_from_civil). The day may lie
// outside the month: day 0 is the month's eve and day 32 of January is 1 February.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day);
struct CivilDate {
    std::int64_t year;
    int month;
    int day;
};
CivilDate CivilFromDays(std::int64_t daysSince1970);

UtcDateTime ToUtc(std::int64_t utcMillis);
// The time of a date and time of day, or nothing when a field is out of range (month 13,
// 30 February, hour 24, second 60 …) or the year is beyond ±1,000,000.
std::optional<std::int64_t> FromUtc(const UtcDateTime& time);

// Midnight UTC at the start of the day holding `utcMillis` (the smallest int64 for a time in
// the first day of the int64 range, whose midnight cannot be represented).
std::int64_t StartOfUtcDay(std::int64_t utcMillis);

// Strict ISO 8601 in UTC: "YYYY-MM-DDTHH:MM:SSZ" or with a fraction of 1 to 3 digits,
// "YYYY-MM-DDTHH:MM:SS.mmmZ". The 'Z' is required and nothing may follow it; every field must
// be in range for its month. Nothing for anything else.
std::optional<std::int64_t> ParseIsoUtc(std::string_view text);
// "2026-12-22T08:00:00Z", with ".mmm" before the Z when the millisecond is not 0. Years
// outside 0..9999 are written with as many digits as they need and a '-' when negative.
std::string FormatIsoUtc(std::int64_t utcMillis);

}  // namespace mt
