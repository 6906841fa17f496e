#pragma once
// The small building blocks the sound synthesiser is made of: sine and exponential functions
// that give the same bits on every platform, a noise generator, a one-pole filter and the note
// envelope.
//
// The sounds are rendered both by the desktop build and inside the web page, and the two must
// produce the very same samples. The standard library's sin and exp are not required to round
// alike everywhere, so the two functions here use only addition, multiplication, division and
// exact operations (floor, round, ldexp), which IEEE 754 makes identical on every host.
#include <cmath>
#include <cstdint>

namespace mt::sfx {

inline constexpr double kPi = 3.14159265358979323846;

// sin(2 pi cycles): the argument counts whole turns, which is how the oscillators keep phase.
inline double SinCycles(double cycles) {
    // Reduce to a quarter turn either side of zero: r in [-0.5, 0.5), then fold to [-0.25, 0.25].
    double r = cycles - std::round(cycles);
    if (r > 0.25) r = 0.5 - r;
    if (r < -0.25) r = -0.5 - r;
    const double x = 2.0 * kPi * r;  // |x| <= pi / 2
    const double x2 = x * x;
    // Taylor series to x^21; the first dropped term is below 3e-16 on this range.
    double sum = 1.0 / 51090942171709440000.0;           // 1 / 21!
    sum = sum * x2 * -1.0 + 1.0 / 121645100408832000.0;  // 1 / 19!
    sum = sum * x2 * -1.0 + 1.0 / 355687428096000.0;     // 1 / 17!
    sum = sum * x2 * -1.0 + 1.0 / 1307674368000.0;       // 1 / 15!
    sum = sum * x2 * -1.0 + 1.0 / 6227020800.0;          // 1 / 13!
    sum = sum * x2 * -1.0 + 1.0 / 39916800.0;            // 1 / 11!
    sum = sum * x2 * -1.0 + 1.0 / 362880.0;              // 1 / 9!
    sum = sum * x2 * -1.0 + 1.0 / 5040.0;                // 1 / 7!
    sum = sum * x2 * -1.0 + 1.0 / 120.0;                 // 1 / 5!
    sum = sum * x2 * -1.0 + 1.0 / 6.0;                   // 1 / 3!
    sum = sum * x2 * -1.0 + 1.0;
    return sum * x;
}

// e^x, for the envelopes and the filter coefficients.
inline double Exp(double x) {
    if (x < -700.0) return 0.0;
    if (x > 700.0) x = 700.0;
    constexpr double kLn2Hi = 6.93147180369123816490e-01;  // ln 2 split so that k * kLn2Hi
    constexpr double kLn2Lo = 1.90821492927058770002e-10;  // is exact for |k| < 2^11
    const double k = std::round(x / 0.69314718055994530942);
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;  // |r| <= ln 2 / 2
    // Taylor series to r^14; the first dropped term is below 1e-19 on this range.
    double sum = 1.0;
    for (int n = 14; n >= 1; --n) sum = 1.0 + sum * r / n;
    return std::ldexp(sum, static_cast<int>(k));
}

// A tiny xorshift generator for noise: seeded per sound, so every run hisses alike.
class NoiseSource {
public:
    explicit NoiseSource(std::uint32_t seed) : state(seed == 0 ? 0x9E3779B9u : seed) {}

    // The next value, uniform in [-1, 1).
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state >> 8) * (2.0 / 16777216.0) - 1.0;
    }

private:
    std::uint32_t state;
};

// A one-pole low-pass filter: y += a (x - y). A high-pass is the input minus the low-pass.
class OnePole {
public:
    // Sets the corner frequency; at or above Nyquist the filter passes everything.
    void SetCutoff(double cutoffHz, double sampleRate) {
        const double ratio = cutoffHz / sampleRate;
        coefficient = ratio >= 0.5 ? 1.0 : 1.0 - Exp(-2.0 * kPi * ratio);
    }

    double LowPass(double input) {
        output += coefficient * (input - output);
        return output;
    }

    double HighPass(double input) { return input - LowPass(input); }

private:
    double coefficient = 1.0;
    double output = 0.0;
};

// A raised-cosine ramp from 0 at 0 to 1 at 1, flat outside: the edges of every note.
inline double SmoothStep(double x) {
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    return 0.5 - 0.5 * SinCycles(0.25 + 0.5 * x);
}

// The loudness of a note at time t (seconds from the note's start): a smooth attack, an
// exponential decay with time constant `decay` (0: none), and a smooth release over the last
// `release` seconds so that the note ends at exactly zero at `duration`.
struct Envelope {
    double attack = 0.003;
    double decay = 0.0;
    double release = 0.01;
    double duration = 0.1;

    double At(double t) const {
        if (t < 0.0 || t >= duration) return 0.0;
        double level = attack > 0.0 ? SmoothStep(t / attack) : 1.0;
        if (decay > 0.0 && t > attack) level *= Exp(-(t - attack) / decay);
        if (release > 0.0) level *= SmoothStep((duration - t) / release);
        return level;
    }
};

}  // namespace mt::sfx
