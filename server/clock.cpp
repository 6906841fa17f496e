// The settable server clock and ISO 8601 UTC text.
#include "server/clock.h"

#include <charconv>
#include <cstdio>

namespace mt::server {

namespace {

using namespace std::chrono;

bool ReadDigits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

bool Expect(std::string_view text, std::size_t at, char c) { return at < text.size() && text[at] == c; }

}  // namespace

UtcMillis WallClockNow() {
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

ServerClock::ServerClock(UtcMillis start) : offset(start - WallClockNow()) {}

UtcMillis ServerClock::Now() const { return WallClockNow() + offset; }

std::optional<UtcMillis> ParseIsoUtc(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!ReadDigits(text, 0, 4, y) || !Expect(text, 4, '-') || !ReadDigits(text, 5, 2, mo) ||
        !Expect(text, 7, '-') || !ReadDigits(text, 8, 2, d) || !Expect(text, 10, 'T') ||
        !ReadDigits(text, 11, 2, h) || !Expect(text, 13, ':') || !ReadDigits(text, 14, 2, mi) ||
        !Expect(text, 16, ':') || !ReadDigits(text, 17, 2, s)) {
        return std::nullopt;
    }
    std::size_t at = 19;
    int millis = 0;
    if (Expect(text, at, '.')) {
        ++at;
        int digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            if (digits < 3) millis = millis * 10 + (text[at] - '0');
            ++digits;
            ++at;
        }
        if (digits == 0) return std::nullopt;
        for (; digits < 3; ++digits) millis *= 10;
    }
    const std::string_view zone = text.substr(at);
    if (zone != "Z" && zone != "+00:00") return std::nullopt;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    const auto days = sys_days{date}.time_since_epoch().count();
    return ((static_cast<std::int64_t>(days) * 24 + h) * 60 + mi) * 60'000LL + s * 1000LL + millis;
}

std::string FormatIsoUtc(UtcMillis at) {
    const sys_time<milliseconds> t{milliseconds{at}};
    const auto day = floor<days>(t);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> time{t - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

}  // namespace mt::server
