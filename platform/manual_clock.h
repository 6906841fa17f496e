#pragma once
// A clock driven by the game itself: tests and the simulator set it to a UTC time and the engine
// moves it forward by each frame's game time.
#include <cstdint>

#include "platform/clock.h"

namespace mt {

class ManualClock : public Clock {
public:
    ManualClock() = default;
    explicit ManualClock(std::int64_t utcMillis) { SetUtcMillis(utcMillis); }

    std::int64_t NowUtcMillis() const override;
    // Moves the clock forward. Fractions of a millisecond are kept, so sixty frames of 1/60 s
    // make exactly one second. Negative, NaN and infinite steps are ignored: time never runs
    // backwards through Advance (use SetUtcMillis to jump).
    void Advance(double seconds) override;

    void SetUtcMillis(std::int64_t utcMillis);

private:
    // Whole microseconds since 1970 plus the part of a microsecond not yet counted, in [0, 1).
    std::int64_t micros_ = 0;
    double microFraction_ = 0.0;
};

}  // namespace mt
