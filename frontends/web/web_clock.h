#pragma once
// The page's wall clock (Date.now()). std::chrono's system clock would do the same, but it
// brings std::system_error and its messages along for a failure the browser cannot have.
#include <emscripten/html5.h>

#include <cmath>
#include <cstdint>

#include "platform/clock.h"

namespace mt {

class WebClock : public Clock {
public:
    std::int64_t NowUtcMillis() const override {
        return static_cast<std::int64_t>(std::floor(emscripten_date_now()));
    }
};

}  // namespace mt
