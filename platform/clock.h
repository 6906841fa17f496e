#pragma once
// Wall-clock time in UTC.
#include <cstdint>

namespace mt {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since 1970-01-01T00:00:00Z.
    virtual std::int64_t NowUtcMillis() const = 0;
    // Called by the engine once per frame with the frame's game time. A system clock ignores
    // it; a clock driven by game time (tests, the simulator) moves forward by it.
    virtual void Advance(double /*seconds*/) {}
};

}  // namespace mt
