#pragma once
// The game's random source: a Mersenne Twister (mt19937) with our own range reduction, so the
// same seed deals the same numbers on the desktop (libstdc++) and on the web (libc++). The
// standard distributions are not used because their output differs between the two libraries.
#include <cstdint>
#include <random>

#include "platform/random.h"

namespace mt {

class SeededRandom : public Random {
public:
    explicit SeededRandom(std::uint32_t seed = std::mt19937::default_seed) : engine_(seed) {}

    // Unbiased: draws that would favour the low end of the range are rejected and drawn again.
    // Any int range works, up to [INT_MIN, INT_MAX).
    int Range(int lower, int upperExclusive) override;
    // Multiples of 2^-24 in [0, 1): every value is exact in a float and 1 is never returned.
    float Value() override;
    void Seed(std::uint32_t seed) override { Restore(seed, 0); }
    std::uint64_t Draws() const override { return draws_; }
    void Restore(std::uint32_t seed, std::uint64_t draws) override {
        engine_.seed(seed);
        engine_.discard(draws);
        draws_ = draws;
    }

    // The next raw 32-bit output of the generator.
    std::uint32_t NextRaw() {
        ++draws_;
        return static_cast<std::uint32_t>(engine_());
    }

private:
    std::mt19937 engine_;
    std::uint64_t draws_ = 0;
};

}  // namespace mt
