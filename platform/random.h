#pragma once
// Uniform random integers. The same seed gives the same numbers on every platform.
#include <cstdint>

namespace mt {

class Random {
public:
    virtual ~Random() = default;
    // A uniform integer in [lower, upperExclusive); returns lower when the range is empty.
    virtual int Range(int lower, int upperExclusive) = 0;
    // A uniform float in [0, 1).
    virtual float Value() = 0;
    virtual void Seed(std::uint32_t seed) = 0;
    // The raw draws taken from the generator since it was last seeded.
    virtual std::uint64_t Draws() const = 0;
    // Seeds the generator and skips `draws` raw draws: the source goes on where one seeded with
    // `seed` stood after that many draws.
    virtual void Restore(std::uint32_t seed, std::uint64_t draws) = 0;
};

}  // namespace mt
