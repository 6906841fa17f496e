// The settable server clock and ISO 8601 UTC text.
#include "server/clock.h"

#include <cstdio>

#include "platform/utc_time.h"

namespace mt::server {

using namespace std::chrono;

UtcMillis WallClockNow() {
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

ServerClock::ServerClock(UtcMillis start) : offset(start - WallClockNow()) {}

UtcMillis ServerClock::Now() const { return WallClockNow() + offset; }

std::optional<UtcMillis> ParseIsoUtc(std::string_view text) {
    // The game's strict reader, which wants a 'Z' and at most milliseconds: "+00:00" is the
    // same zone, and finer fractions are cut to the millisecond.
    std::string normal(text);
    if (normal.size() >= 6 && normal.compare(normal.size() - 6, 6, "+00:00") == 0) normal.replace(normal.size() - 6, 6, "Z");
    if (const auto dot = normal.find('.', 19); dot == 19) {
        std::size_t end = dot + 1;
        while (end < normal.size() && normal[end] >= '0' && normal[end] <= '9') ++end;
        if (end - dot - 1 > 3) normal.erase(dot + 4, end - dot - 4);
    }
    return mt::ParseIsoUtc(normal);
}

std::string FormatIsoUtc(UtcMillis at) {
    // Always with milliseconds, so every "at" of the API has one shape.
    const UtcDateTime t = ToUtc(at);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.millisecond);
    return text;
}

}  // namespace mt::server
