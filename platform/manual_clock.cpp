#include "platform/manual_clock.h"

#include <cmath>
#include <limits>

namespace mt {
namespace {

constexpr std::int64_t kMaxMicros = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinMicros = std::numeric_limits<std::int64_t>::min();

// Floor division for negative times (before 1970).
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    if (value % divisor != 0 && value < 0) --quotient;
    return quotient;
}

}  // namespace

std::int64_t ManualClock::NowUtcMillis() const {
    return FloorDiv(micros_, 1000);
}

void ManualClock::SetUtcMillis(std::int64_t utcMillis) {
    // Saturate rather than overflow for times past the microsecond range (±292,000 years).
    if (utcMillis > kMaxMicros / 1000) {
        micros_ = kMaxMicros;
    } else if (utcMillis < kMinMicros / 1000) {
        micros_ = kMinMicros;
    } else {
        micros_ = utcMillis * 1000;
    }
    microFraction_ = 0.0;
}

void ManualClock::Advance(double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    const double micros = seconds * 1e6 + microFraction_;
    // A step whose rounding error leaves it a hair below a whole microsecond counts as the
    // whole microsecond (1/60 s sixty times must land on the second, not 1 µs short).
    const double whole = std::floor(micros + 1e-6);
    // 9e18 µs is below the int64 limit, so the cast below is exact and cannot overflow.
    if (whole >= 9.0e18 || micros_ > kMaxMicros - static_cast<std::int64_t>(whole)) {
        micros_ = kMaxMicros;
        microFraction_ = 0.0;
        return;
    }
    micros_ += static_cast<std::int64_t>(whole);
    microFraction_ = micros - whole;
    if (microFraction_ < 0.0) microFraction_ = 0.0;
}

}  // namespace mt
