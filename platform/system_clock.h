/*
 * Reads std::chrono::system_clock as whole milliseconds since 1970, so results can step backwards
 * when the device's clock is adjusted.
 */
#pragma once
// The device's wall clock.
#include <chrono>
#include <cstdint>

#include "platform/clock.h"

namespace mt {

class SystemClock : public Clock {
public:
    std::int64_t NowUtcMillis() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
};

}  // namespace mt
