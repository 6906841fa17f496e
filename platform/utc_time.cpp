/*
 * Converts between millisecond timestamps, calendar fields and ISO text. The conversions rest on a
 * day count: ToUtc splits a timestamp into a day and the time within it and passes the day to
 * CivilFromDays, while FromUtc checks the fields and goes back through DaysFromCivil. ParseIsoUtc
 * and FormatIsoUtc are the text layer over these two. Days and eras are found by rounding down, so
 * times before 1970 follow the same path, and no state is kept between calls.
 */
#include "platform/utc_time.h"

#include <array>
#include <string>
#include <limits>

namespace mt {
namespace {

constexpr int kMaxYear = 1'000'000;

// C++ division rounds towards zero, which would put -1 ms in day 0; this gives day -1. The divisor
// must be positive.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    if (value % divisor != 0 && value < 0) --quotient;
    return quotient;
}

// Reads exactly `count` decimal digits at `pos`.
std::optional<int> ReadDigits(std::string_view text, std::size_t pos, std::size_t count) {
    // The position is tested first because size() - pos is unsigned and would wrap round.
    if (pos > text.size() || text.size() - pos < count) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Milliseconds since midnight, in [0, kMillisPerDay), also before 1970.
std::int64_t MillisOfDay(std::int64_t utcMillis) {
    const std::int64_t rest = utcMillis % kMillisPerDay;
    return rest < 0 ? rest + kMillisPerDay : rest;
}

bool HasCharAt(std::string_view text, std::size_t pos, char c) {
    return pos < text.size() && text[pos] == c;
}

}  // namespace

bool IsLeapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(std::int64_t year, int month) {
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && IsLeapYear(year)) return 29;
    return kDays.at(static_cast<std::size_t>(month - 1));
}

std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    // Years counted from March, so the leap day is the last day of the year.
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yearOfEra = y - era * 400;                           // [0, 399]
    const std::int64_t monthFromMarch = month > 2 ? month - 3 : month + 9;  // [0, 11]
    // The fraction yields the days before a month in a year starting in March: 0 for March, 31 for
    // April, 61 for May.
    const std::int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;
    const std::int64_t dayOfEra =
        yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;  // [0, 146096]
    // A 400-year era has 146097 days, and 719468 moves day 0 from 1 March of year 0 to 1970-01-01.
    // For that date y is 1969, era 4, yearOfEra 369 and dayOfYear 306, so dayOfEra is 135080 and
    // 584388 + 135080 - 719468 is 0.
    return era * 146097 + dayOfEra - 719468;
}

CivilDate CivilFromDays(std::int64_t daysSince1970) {
    const std::int64_t z = daysSince1970 + 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t dayOfEra = z - era * 146097;  // [0, 146096]
    // Leap days are taken out before dividing by 365. On the era's last day, 146096 - 100 + 4 - 1
    // is 145999, giving year 399; without the last term it would be year 400.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // [0, 399]
    const std::int64_t dayOfYear =
        dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);  // [0, 365]
    // Inverts the month formula: dayOfYear 30 gives 152 / 153, still March, and 31 gives 157 /
    // 153, April.
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;       // [0, 11]
    const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month =
        static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    // January and February were counted with the year before.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return CivilDate{year, month, day};
}

UtcDateTime ToUtc(std::int64_t utcMillis) {
    // For -1 the day is -1 and the time of day 86399999, which together read
    // 1969-12-31T23:59:59.999.
    const std::int64_t days = FloorDiv(utcMillis, kMillisPerDay);
    const std::int64_t millisOfDay = MillisOfDay(utcMillis);
    const CivilDate date = CivilFromDays(days);
    UtcDateTime out;
    // int64 milliseconds span ±292 million years, well inside int.
    out.year = static_cast<int>(date.year);
    out.month = date.month;
    out.day = date.day;
    out.hour = static_cast<int>(millisOfDay / 3'600'000);
    out.minute = static_cast<int>(millisOfDay / 60'000 % 60);
    out.second = static_cast<int>(millisOfDay / 1000 % 60);
    out.millisecond = static_cast<int>(millisOfDay % 1000);
    out.dayOfYear = static_cast<int>(days - DaysFromCivil(date.year, 1, 1) + 1);
    return out;
}

std::optional<std::int64_t> FromUtc(const UtcDateTime& time) {
    // The bound keeps the sum in range: a million years is about 3.2e16 ms, far below the int64
    // limit of about 9.2e18.
    if (time.year < -kMaxYear || time.year > kMaxYear) return std::nullopt;
    if (time.month < 1 || time.month > 12) return std::nullopt;
    if (time.day < 1 || time.day > DaysInMonth(time.year, time.month)) return std::nullopt;
    if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59) return std::nullopt;
    if (time.second < 0 || time.second > 59) return std::nullopt;
    if (time.millisecond < 0 || time.millisecond > 999) return std::nullopt;
    const std::int64_t days = DaysFromCivil(time.year, time.month, time.day);
    return days * kMillisPerDay + time.hour * 3'600'000LL + time.minute * 60'000LL +
           time.second * 1000LL + time.millisecond;
}

// The limit is tested by adding to the minimum, because subtracting first could overflow.
std::int64_t StartOfUtcDay(std::int64_t utcMillis) {
    const std::int64_t millisOfDay = MillisOfDay(utcMillis);
    // The earliest representable day starts before the earliest representable time.
    if (utcMillis < std::numeric_limits<std::int64_t>::min() + millisOfDay) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return utcMillis - millisOfDay;
}

// Digits are read at fixed offsets; ranges such as month 13 or 30 February are left to FromUtc.
std::optional<std::int64_t> ParseIsoUtc(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS[.f{1,3}]Z
    const auto year = ReadDigits(text, 0, 4);
    const auto month = ReadDigits(text, 5, 2);
    const auto day = ReadDigits(text, 8, 2);
    const auto hour = ReadDigits(text, 11, 2);
    const auto minute = ReadDigits(text, 14, 2);
    const auto second = ReadDigits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    if (!HasCharAt(text, 4, '-') || !HasCharAt(text, 7, '-') || !HasCharAt(text, 10, 'T') ||
        !HasCharAt(text, 13, ':') || !HasCharAt(text, 16, ':')) {
        return std::nullopt;
    }
    std::size_t pos = 19;
    int millisecond = 0;
    if (HasCharAt(text, pos, '.')) {
        ++pos;
        int digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            if (++digits > 3) return std::nullopt;
            millisecond = millisecond * 10 + (text[pos] - '0');
            ++pos;
        }
        if (digits == 0) return std::nullopt;
        // Scales a short fraction to milliseconds: ".5" reads as 5 and becomes 500, ".25" becomes
        // 250.
        for (int i = digits; i < 3; ++i) millisecond *= 10;
    }
    if (!HasCharAt(text, pos, 'Z') || pos + 1 != text.size()) return std::nullopt;
    UtcDateTime time;
    time.year = *year;
    time.month = *month;
    time.day = *day;
    time.hour = *hour;
    time.minute = *minute;
    time.second = *second;
    time.millisecond = millisecond;
    return FromUtc(time);
}

std::string FormatIsoUtc(std::int64_t utcMillis) {
    const UtcDateTime t = ToUtc(utcMillis);
    // Longest: "-292277026-12-31T23:59:59.999Z" (30 characters). Written by hand rather than
    // with snprintf, whose floating-point half the web build would otherwise carry.
    std::string text;
    text.reserve(32);
    // Pads with zeros on the left and expects a value that is not negative, so the year's sign is
    // written first: -5 becomes "-0005".
    auto append = [&text](std::int64_t value, std::size_t width) {
        const std::string digits = std::to_string(value);
        if (digits.size() < width) text.append(width - digits.size(), '0');
        text += digits;
    };
    if (t.year < 0) text += '-';
    append(t.year < 0 ? -static_cast<std::int64_t>(t.year) : t.year, 4);
    text += '-';
    append(t.month, 2);
    text += '-';
    append(t.day, 2);
    text += 'T';
    append(t.hour, 2);
    text += ':';
    append(t.minute, 2);
    text += ':';
    append(t.second, 2);
    if (t.millisecond != 0) {
        text += '.';
        append(t.millisecond, 3);
    }
    text += 'Z';
    return text;
}

}  // namespace mt
