#include "synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>

#include "scene/addresses.h"
#include "synth_blocks.h"

namespace mt {
namespace {

using sfx::Envelope;
using sfx::Exp;
using sfx::NoiseSource;
using sfx::OnePole;
using sfx::SinCycles;

constexpr int kMinSampleRate = 8000;
constexpr int kMaxSampleRate = 192000;
// Partials above this share of the sample rate are left out rather than folded back down.
constexpr double kHighestPartial = 0.45;

// One sine component of a tone: its pitch as a multiple of the tone's, its level, and how much
// longer (above 1) or shorter its decay is than the tone's.
struct Partial {
    double ratio = 1.0;
    double gain = 1.0;
    double decayScale = 1.0;
};

const std::vector<Partial> kPure = {{1.0, 1.0, 1.0}};
// A band-limited triangle: odd harmonics falling off with the square of their number.
const std::vector<Partial> kTriangle = {
    {1.0, 1.0, 1.0}, {3.0, -1.0 / 9.0, 1.0}, {5.0, 1.0 / 25.0, 1.0}, {7.0, -1.0 / 49.0, 1.0}};
// A small bell: inharmonic partials that die away faster than the fundamental.
const std::vector<Partial> kBell = {
    {1.0, 1.0, 1.0}, {2.76, 0.35, 0.5}, {5.4, 0.12, 0.3}, {8.93, 0.05, 0.2}};

// A pitched note. The pitch moves in a straight line from freqStart to freqEnd over the first
// `glide` seconds (0: over the whole note).
struct Tone {
    double start = 0.0;
    double duration = 0.1;
    double freqStart = 440.0;
    double freqEnd = 440.0;
    double glide = 0.0;
    double amplitude = 1.0;
    double attack = 0.003;
    double decay = 0.0;
    double release = 0.01;
    double vibratoRate = 0.0;   // Hz
    double vibratoDepth = 0.0;  // share of the pitch
    double tremoloRate = 0.0;   // Hz
    double tremoloDepth = 0.0;  // share of the loudness
    std::vector<Partial> partials = kPure;
};

// A burst of filtered noise. The corners of the low-pass and the high-pass (0: none) move in a
// straight line from their start to their end value over the burst.
struct NoiseBurst {
    double start = 0.0;
    double duration = 0.05;
    double amplitude = 1.0;
    double attack = 0.002;
    double decay = 0.0;
    double release = 0.01;
    double lowPassStart = 20000.0;
    double lowPassEnd = 20000.0;
    double highPassStart = 0.0;
    double highPassEnd = 0.0;
    std::uint32_t seed = 1;
};

// A sound: its notes and noises, and the peak level the mix is scaled to.
struct Recipe {
    double peakDb = -3.0;
    std::vector<Tone> tones = {};
    std::vector<NoiseBurst> noises = {};
};

constexpr double kC5 = 523.25, kD5 = 587.33, kE5 = 659.26, kG5 = 783.99, kA5 = 880.0;
constexpr double kB5 = 987.77, kC6 = 1046.50, kD6 = 1174.66, kE6 = 1318.51, kG6 = 1567.98;
constexpr double kA6 = 1760.0, kB6 = 1975.53, kC7 = 2093.0, kD7 = 2349.32, kE7 = 2637.02;
constexpr double kG7 = 3135.96;

// A soft, short click: a quick falling blip over a tick of noise.
Recipe ButtonClick() {
    return {.peakDb = -6.0,
            .tones = {{.duration = 0.06,
                       .freqStart = 1500.0,
                       .freqEnd = 1000.0,
                       .glide = 0.02,
                       .attack = 0.0015,
                       .decay = 0.012,
                       .release = 0.015,
                       .partials = {{1.0, 1.0, 1.0}, {2.0, 0.15, 0.5}}}},
            .noises = {{.duration = 0.02,
                        .amplitude = 0.5,
                        .attack = 0.001,
                        .decay = 0.004,
                        .release = 0.008,
                        .lowPassStart = 5000.0,
                        .lowPassEnd = 3000.0,
                        .highPassStart = 900.0,
                        .highPassEnd = 900.0,
                        .seed = 11}}};
}

// The back button: like the click, lower, duller and quieter.
Recipe BackClick() {
    return {.peakDb = -8.0,
            .tones = {{.duration = 0.07,
                       .freqStart = 850.0,
                       .freqEnd = 560.0,
                       .glide = 0.025,
                       .attack = 0.002,
                       .decay = 0.015,
                       .release = 0.02}},
            .noises = {{.duration = 0.025,
                        .amplitude = 0.35,
                        .attack = 0.0015,
                        .decay = 0.005,
                        .release = 0.01,
                        .lowPassStart = 2200.0,
                        .lowPassEnd = 1500.0,
                        .highPassStart = 300.0,
                        .highPassEnd = 300.0,
                        .seed = 12}}};
}

// A path starts: a short upward blip.
Recipe PathStart() {
    return {.peakDb = -5.0,
            .tones = {{.duration = 0.12,
                       .freqStart = 600.0,
                       .freqEnd = 900.0,
                       .glide = 0.04,
                       .attack = 0.004,
                       .decay = 0.05,
                       .release = 0.035,
                       .partials = kTriangle}}};
}

// A path is given up: two soft falling steps.
Recipe PathCancelled() {
    return {.peakDb = -5.0,
            .tones = {{.duration = 0.11,
                       .freqStart = kD5,
                       .freqEnd = 554.37,
                       .attack = 0.004,
                       .decay = 0.06,
                       .release = 0.03,
                       .partials = kTriangle},
                      {.start = 0.1,
                       .duration = 0.16,
                       .freqStart = 440.0,
                       .freqEnd = 392.0,
                       .attack = 0.006,
                       .decay = 0.07,
                       .release = 0.05,
                       .partials = kTriangle}}};
}

// The board is reset: a whoosh of noise that opens up and fades away.
Recipe ResetWhoosh() {
    return {.peakDb = -4.0,
            .noises = {{.duration = 0.45,
                        .attack = 0.16,
                        .decay = 0.12,
                        .release = 0.15,
                        .lowPassStart = 300.0,
                        .lowPassEnd = 4000.0,
                        .highPassStart = 120.0,
                        .highPassEnd = 600.0,
                        .seed = 4}}};
}

// A combo is scored: a shimmering, high G major chord, its notes entering one after another.
Recipe GoldShimmer() {
    Recipe recipe{.peakDb = -4.0};
    const double notes[] = {kG6, kB6, kD7, kG7};
    double start = 0.0;
    for (const double note : notes) {
        recipe.tones.push_back({.start = start,
                                .duration = 0.7 - start,
                                .freqStart = note,
                                .freqEnd = note,
                                .amplitude = 0.8,
                                .attack = 0.01,
                                .decay = 0.22,
                                .release = 0.15,
                                .vibratoRate = 7.0,
                                .vibratoDepth = 0.003,
                                .tremoloRate = 13.0,
                                .tremoloDepth = 0.35,
                                .partials = {{1.0, 1.0, 1.0}, {2.0, 0.12, 0.5}}});
        start += 0.05;
    }
    recipe.noises.push_back({.duration = 0.5,
                             .amplitude = 0.12,
                             .attack = 0.02,
                             .decay = 0.15,
                             .release = 0.15,
                             .lowPassStart = 12000.0,
                             .lowPassEnd = 9000.0,
                             .highPassStart = 6000.0,
                             .highPassEnd = 6000.0,
                             .seed = 5});
    return recipe;
}

// No move is left: a slow, wavering fall of an octave over a quiet voice an octave below.
Recipe LevelFail() {
    Recipe recipe{.peakDb = -4.0};
    for (const double voice : {1.0, 0.5}) {
        recipe.tones.push_back({.duration = 0.7,
                                .freqStart = 392.0 * voice,
                                .freqEnd = 196.0 * voice,
                                .amplitude = voice == 1.0 ? 1.0 : 0.35,
                                .attack = 0.012,
                                .decay = 0.45,
                                .release = 0.2,
                                .vibratoRate = 5.5,
                                .vibratoDepth = 0.012,
                                .partials = kTriangle});
    }
    return recipe;
}

// A stage target is reached: a rising C major arpeggio that rings out.
Recipe LevelWin() {
    Recipe recipe{.peakDb = -3.0};
    const double notes[] = {kC5, kE5, kG5, kC6};
    double start = 0.0;
    for (const double note : notes) {
        const bool isLast = note == kC6;
        recipe.tones.push_back({.start = start,
                                .duration = isLast ? 0.6 : 0.45,
                                .freqStart = note,
                                .freqEnd = note,
                                .attack = 0.005,
                                .decay = isLast ? 0.28 : 0.16,
                                .release = 0.12,
                                .partials = {{1.0, 1.0, 1.0}, {2.0, 0.3, 0.6}, {3.0, 0.1, 0.4}}});
        start += 0.09;
    }
    return recipe;
}

// Play is started from the home screen: a bright fifth upwards.
Recipe GameStart() {
    const std::vector<Partial> bright = {
        {1.0, 1.0, 1.0}, {2.0, 0.5, 0.8}, {3.0, 0.28, 0.6}, {4.0, 0.14, 0.5}, {5.0, 0.07, 0.4}};
    return {.peakDb = -3.0,
            .tones = {{.duration = 0.12,
                       .freqStart = kG5,
                       .freqEnd = kG5,
                       .attack = 0.003,
                       .decay = 0.08,
                       .release = 0.04,
                       .partials = bright},
                      {.start = 0.08,
                       .duration = 0.32,
                       .freqStart = 1120.0,
                       .freqEnd = kD6,
                       .glide = 0.03,
                       .attack = 0.004,
                       .decay = 0.14,
                       .release = 0.12,
                       .vibratoRate = 6.0,
                       .vibratoDepth = 0.004,
                       .partials = bright}},
            .noises = {{.start = 0.08,
                        .duration = 0.05,
                        .amplitude = 0.15,
                        .attack = 0.002,
                        .decay = 0.01,
                        .release = 0.02,
                        .highPassStart = 5000.0,
                        .highPassEnd = 5000.0,
                        .seed = 8}}};
}

// A menu page slides: a short, airy swish rising in pitch.
Recipe MenuSwipe() {
    return {.peakDb = -6.0,
            .noises = {{.duration = 0.22,
                        .attack = 0.07,
                        .decay = 0.08,
                        .release = 0.09,
                        .lowPassStart = 1500.0,
                        .lowPassEnd = 7000.0,
                        .highPassStart = 700.0,
                        .highPassEnd = 2500.0,
                        .seed = 9}}};
}

// Each step of the path being drawn: a short, soft chime that slides up a third. It plays on
// every step, so it is quiet and quickly gone.
Recipe PathStep() {
    return {.peakDb = -9.0,
            .tones = {{.duration = 0.16,
                       .freqStart = kC6,
                       .freqEnd = kE6,
                       .glide = 0.025,
                       .attack = 0.003,
                       .decay = 0.05,
                       .release = 0.05,
                       .partials = {{1.0, 1.0, 1.0}, {2.0, 0.2, 0.5}}}}};
}

// A block's points are scored: a quick run of high pings over a glitter of noise.
Recipe CompleteSparkle() {
    Recipe recipe{.peakDb = -4.0};
    const double notes[] = {kE6, kA6, kG6, kC7, kD7, kE7};
    double start = 0.0;
    for (const double note : notes) {
        recipe.tones.push_back({.start = start,
                                .duration = 0.18,
                                .freqStart = note,
                                .freqEnd = note,
                                .amplitude = 0.7,
                                .attack = 0.002,
                                .decay = 0.05,
                                .release = 0.06,
                                .partials = {{1.0, 1.0, 1.0}, {2.0, 0.2, 0.5}}});
        start += 0.045;
    }
    recipe.noises.push_back({.duration = 0.4,
                             .amplitude = 0.2,
                             .attack = 0.01,
                             .decay = 0.12,
                             .release = 0.12,
                             .highPassStart = 7000.0,
                             .highPassEnd = 9000.0,
                             .seed = 111});
    return recipe;
}

// The hint: two gentle bell strokes, the second a fifth higher.
Recipe HintChime() {
    return {.peakDb = -5.0,
            .tones = {{.duration = 0.42,
                       .freqStart = kA5,
                       .freqEnd = kA5,
                       .attack = 0.003,
                       .decay = 0.16,
                       .release = 0.12,
                       .partials = kBell},
                      {.start = 0.15,
                       .duration = 0.45,
                       .freqStart = kE6,
                       .freqEnd = kE6,
                       .attack = 0.003,
                       .decay = 0.18,
                       .release = 0.15,
                       .partials = kBell}}};
}

// Coins arrive: the classic two-note ding, a fourth up.
Recipe CoinDing() {
    const std::vector<Partial> metal = {{1.0, 1.0, 1.0}, {3.0, 0.25, 0.5}, {5.0, 0.08, 0.3}};
    return {.peakDb = -4.0,
            .tones = {{.duration = 0.085,
                       .freqStart = kB5,
                       .freqEnd = kB5,
                       .attack = 0.0015,
                       .decay = 0.1,
                       .release = 0.02,
                       .partials = metal},
                      {.start = 0.07,
                       .duration = 0.3,
                       .freqStart = kE6,
                       .freqEnd = kE6,
                       .attack = 0.0015,
                       .decay = 0.11,
                       .release = 0.1,
                       .partials = metal}}};
}

// Too few coins: the chest rattles, a few dull knocks of wood on wood.
Recipe ChestRattle() {
    Recipe recipe{.peakDb = -4.0};
    const double times[] = {0.0, 0.065, 0.12, 0.2, 0.25};
    const double levels[] = {1.0, 0.7, 0.9, 0.55, 0.8};
    const double bodies[] = {180.0, 205.0, 170.0, 195.0, 160.0};
    for (std::size_t knock = 0; knock < std::size(times); ++knock) {
        recipe.noises.push_back({.start = times[knock],
                                 .duration = 0.045,
                                 .amplitude = 5.0 * levels[knock],
                                 .attack = 0.001,
                                 .decay = 0.01,
                                 .release = 0.02,
                                 .lowPassStart = 1400.0,
                                 .lowPassEnd = 900.0,
                                 .highPassStart = 150.0,
                                 .highPassEnd = 150.0,
                                 .seed = 1400u + static_cast<std::uint32_t>(knock)});
        recipe.tones.push_back({.start = times[knock],
                                .duration = 0.05,
                                .freqStart = bodies[knock],
                                .freqEnd = bodies[knock] * 0.8,
                                .amplitude = 0.5 * levels[knock],
                                .attack = 0.001,
                                .decay = 0.015,
                                .release = 0.02});
    }
    return recipe;
}

// The recipe of each sound, by the game's sound index (the file names are the game's table).
using MakeRecipe = Recipe (*)();
constexpr std::array<MakeRecipe, sound::kCount> kRecipes = {
    ButtonClick,      // sound::kButton
    BackClick,        // sound::kBack
    PathStart,        // sound::kPathStart
    PathCancelled,    // sound::kPathCancelled
    ResetWhoosh,      // sound::kReset
    GoldShimmer,      // sound::kComboScored
    LevelFail,        // sound::kLevelFail
    LevelWin,         // sound::kLevelWin
    GameStart,        // sound::kGameStart
    MenuSwipe,        // sound::kMenuSwipe
    PathStep,         // sound::kPathStep
    CompleteSparkle,  // sound::kBlockScored
    HintChime,        // sound::kHint
    CoinDing,         // sound::kCoinEarn
    ChestRattle,      // sound::kChestRattle
};

// The sample range [first, last) a part starting at `start` and lasting `duration` covers.
struct Span {
    std::size_t first;
    std::size_t last;
};

Span SpanOf(double start, double duration, double rate, std::size_t size) {
    const auto first = static_cast<std::size_t>(std::ceil(start * rate));
    const auto last = static_cast<std::size_t>(std::ceil((start + duration) * rate));
    return {std::min(first, size), std::min(last, size)};
}

void RenderTone(const Tone& tone, double rate, std::vector<double>& mix) {
    std::vector<double> phases(tone.partials.size(), 0.0);
    std::vector<Envelope> envelopes;
    for (const Partial& partial : tone.partials) {
        envelopes.push_back({.attack = tone.attack,
                             .decay = tone.decay * partial.decayScale,
                             .release = tone.release,
                             .duration = tone.duration});
    }
    const double glide = tone.glide > 0.0 ? tone.glide : tone.duration;
    const Span span = SpanOf(tone.start, tone.duration, rate, mix.size());
    for (std::size_t n = span.first; n < span.last; ++n) {
        const double t = static_cast<double>(n) / rate - tone.start;
        const double progress = std::min(t / glide, 1.0);
        double freq = tone.freqStart + (tone.freqEnd - tone.freqStart) * progress;
        if (tone.vibratoDepth > 0.0)
            freq *= 1.0 + tone.vibratoDepth * SinCycles(tone.vibratoRate * t);
        double level = tone.amplitude;
        if (tone.tremoloDepth > 0.0) {
            level *= 1.0 - tone.tremoloDepth * (0.5 - 0.5 * SinCycles(0.25 + tone.tremoloRate * t));
        }
        double sum = 0.0;
        for (std::size_t p = 0; p < tone.partials.size(); ++p) {
            const Partial& partial = tone.partials[p];
            const double partialFreq = freq * partial.ratio;
            if (partialFreq < kHighestPartial * rate) {
                sum += partial.gain * envelopes[p].At(t) * SinCycles(phases[p]);
            }
            phases[p] += partialFreq / rate;
            phases[p] -= std::floor(phases[p]);
        }
        mix[n] += level * sum;
    }
}

void RenderNoise(const NoiseBurst& burst, double rate, std::vector<double>& mix) {
    // Two one-pole sections of each kind for a steeper slope.
    OnePole lowPass[2];
    OnePole highPass[2];
    NoiseSource noise(burst.seed);
    const Envelope envelope{.attack = burst.attack,
                            .decay = burst.decay,
                            .release = burst.release,
                            .duration = burst.duration};
    const Span span = SpanOf(burst.start, burst.duration, rate, mix.size());
    for (std::size_t n = span.first; n < span.last; ++n) {
        const double t = static_cast<double>(n) / rate - burst.start;
        const double progress = std::min(t / burst.duration, 1.0);
        const double lowCorner =
            burst.lowPassStart + (burst.lowPassEnd - burst.lowPassStart) * progress;
        const double highCorner =
            burst.highPassStart + (burst.highPassEnd - burst.highPassStart) * progress;
        double value = noise.Next();
        for (OnePole& filter : lowPass) {
            filter.SetCutoff(lowCorner, rate);
            value = filter.LowPass(value);
        }
        if (highCorner > 0.0) {
            for (OnePole& filter : highPass) {
                filter.SetCutoff(highCorner, rate);
                value = filter.HighPass(value);
            }
        }
        mix[n] += burst.amplitude * envelope.At(t) * value;
    }
}

std::vector<std::int16_t> Render(const Recipe& recipe, int sampleRate) {
    const auto rate = static_cast<double>(sampleRate);
    double end = 0.0;
    for (const Tone& tone : recipe.tones) end = std::max(end, tone.start + tone.duration);
    for (const NoiseBurst& burst : recipe.noises) end = std::max(end, burst.start + burst.duration);
    std::vector<double> mix(static_cast<std::size_t>(std::ceil(end * rate)), 0.0);
    for (const Tone& tone : recipe.tones) RenderTone(tone, rate, mix);
    for (const NoiseBurst& burst : recipe.noises) RenderNoise(burst, rate, mix);

    double peak = 0.0;
    for (const double value : mix) peak = std::max(peak, std::abs(value));
    std::vector<std::int16_t> samples(mix.size(), 0);
    if (peak <= 0.0) return samples;
    const double target = Exp(recipe.peakDb / 20.0 * 2.30258509299404568402);  // 10^(dB / 20)
    const double scale = target * 32767.0 / peak;
    for (std::size_t n = 0; n < mix.size(); ++n) {
        const double value = std::clamp(std::round(mix[n] * scale), -32767.0, 32767.0);
        samples[n] = static_cast<std::int16_t>(value);
    }
    return samples;
}

}  // namespace

const std::vector<std::string>& SoundFileNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const char* name : sound::kFiles) list.emplace_back(name);
        return list;
    }();
    return names;
}

std::vector<std::int16_t> Synthesize(std::string_view fileName, int sampleRate) {
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) return {};
    for (std::size_t i = 0; i < sound::kFiles.size(); ++i) {
        if (fileName == sound::kFiles[i]) return Render(kRecipes[i](), sampleRate);
    }
    return {};
}

}  // namespace mt
