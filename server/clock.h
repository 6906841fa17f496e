#pragma once
// The server's clock: the wall clock, or one that starts at a given instant and runs on from
// there (tests and replays set it), plus ISO 8601 UTC text for instants.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mt::server {

// Milliseconds since 1970-01-01T00:00:00Z.
using UtcMillis = std::int64_t;

class ServerClock {
public:
    ServerClock() = default;
    // A clock that reads `start` now and advances with the wall clock.
    explicit ServerClock(UtcMillis start);

    UtcMillis Now() const;
    // Milliseconds this clock is ahead of the wall clock.
    std::int64_t Offset() const { return offset; }

private:
    std::int64_t offset = 0;
};

UtcMillis WallClockNow();

// "2026-12-25T07:00:00Z", optionally with fractional seconds ("…:00.250Z") or "+00:00".
std::optional<UtcMillis> ParseIsoUtc(std::string_view text);
// "2026-12-25T07:00:00.250Z" (always milliseconds).
std::string FormatIsoUtc(UtcMillis at);

}  // namespace mt::server
