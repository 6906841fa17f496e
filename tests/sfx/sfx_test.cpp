// The game's synthesised sound effects and the WAV files made from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "synth.h"
#include "synth_blocks.h"
#include "wav.h"

namespace mt {
namespace {

// Checks the WAV encoder byte by byte, the synthesiser's building blocks against known values, and
// the finished sounds by measuring them. Peak, Rms and ZeroCrossingRate reduce samples to loudness
// and a rough pitch, and the later tests compare these figures with limits, between sounds or
// between parts of one sound. No reference audio is kept, so a sound may be retuned while its
// measurements stay within those limits. SignatureOf and PitchAtEdges read their samples as being
// at kRate.
constexpr int kRate = 44100;
// -1 dBFS: the loudest sample any sound may reach.
constexpr int kPeakLimit = 29204;

using Samples = std::vector<std::int16_t>;

// Works in int, because -32768 has no positive 16-bit counterpart; it gives a peak of 32768. No
// samples give 0.
int Peak(const Samples& samples) {
    int peak = 0;
    for (const std::int16_t value : samples) peak = std::max(peak, std::abs(int{value}));
    return peak;
}

// `last` is cut to the sample count, and an empty range gives 0 instead of a division by zero.
// Samples 3 and -4 give sqrt((9 + 16) / 2), about 3.54.
double Rms(const Samples& samples, std::size_t first, std::size_t last) {
    double sum = 0.0;
    last = std::min(last, samples.size());
    for (std::size_t n = first; n < last; ++n) sum += static_cast<double>(samples[n]) * samples[n];
    return last > first ? std::sqrt(sum / static_cast<double>(last - first)) : 0.0;
}

// Sign changes per second in [first, last).
double ZeroCrossingRate(const Samples& samples, std::size_t first, std::size_t last, int rate) {
    last = std::min(last, samples.size());
    int crossings = 0;
    for (std::size_t n = first + 1; n < last; ++n) {
        // Zero counts as positive, so 5, 0, -5 is one crossing and 5, 0, 5 none. A steady tone
        // crosses twice a cycle, so 440 Hz reads as about 880.
        if ((samples[n - 1] < 0) != (samples[n] < 0)) ++crossings;
    }
    return last > first ? crossings * static_cast<double>(rate) / static_cast<double>(last - first)
                        : 0.0;
}

// ---------------------------------------------------------------------------------------------
// WAV encoding

std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // Lowest byte first: 0x44, 0xAC, 0, 0 gives 68 + 172 × 256 = 44100. at() throws past the end,
    // so a short header fails the test.
    return std::uint32_t{bytes.at(at)} | std::uint32_t{bytes.at(at + 1)} << 8 |
           std::uint32_t{bytes.at(at + 2)} << 16 | std::uint32_t{bytes.at(at + 3)} << 24;
}

TEST(WavTest, HeaderAndSamplesByteByByte) {
    // Zero, both signs and both ends of the 16-bit range. Two's complement with the low byte first
    // turns -32768 into 00 80.
    const Samples samples = {0, 1, -1, 32767, -32768};
    const std::vector<std::uint8_t> bytes = EncodeWav(samples, 22050);
    // clang-format off
    const std::vector<std::uint8_t> expected = {
        'R', 'I', 'F', 'F', 46, 0, 0, 0,  // 36 + 10 data bytes
        'W', 'A', 'V', 'E',
        'f', 'm', 't', ' ', 16, 0, 0, 0,  // PCM format chunk
        1, 0,                             // PCM
        1, 0,                             // mono
        0x22, 0x56, 0, 0,                 // 22050 Hz
        0x44, 0xAC, 0, 0,                 // 44100 bytes per second
        2, 0,                             // bytes per frame
        16, 0,                            // bits per sample
        'd', 'a', 't', 'a', 10, 0, 0, 0,  // 2 bytes per sample
        0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80};
    // clang-format on
    EXPECT_EQ(bytes, expected);
}

// The header is 44 bytes. Its size field at offset 4 leaves out the first 8, hence 36 + 2 × count,
// and offset 40 holds the data bytes alone; no samples still give a full header.
TEST(WavTest, SizesFollowTheSampleCount) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{44100}}) {
        const std::vector<std::uint8_t> bytes = EncodeWav(Samples(count, 7), 44100);
        ASSERT_EQ(bytes.size(), 44 + 2 * count) << count;
        EXPECT_EQ(U32At(bytes, 4), 36 + 2 * count) << count;
        EXPECT_EQ(U32At(bytes, 40), 2 * count) << count;
        EXPECT_EQ(U32At(bytes, 24), 44100u);
    }
}

TEST(WavTest, RefusesARateThatIsNotPositive) {
    EXPECT_TRUE(EncodeWav({1, 2, 3}, 0).empty());
    EXPECT_TRUE(EncodeWav({1, 2, 3}, -44100).empty());
    EXPECT_FALSE(
        WriteWav(std::filesystem::temp_directory_path() / "mt_sfx_bad_rate.wav", {1, 2, 3}, 0));
}

class WavFileTest : public ::testing::Test {
protected:
    // The test's name keeps tests run at the same time apart, and the first removal clears what a
    // run without its TearDown left.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("mt_sfx_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path dir;
};

TEST_F(WavFileTest, WritesTheEncodedBytesAndReplacesAnOlderFile) {
    const std::filesystem::path path = dir / "coin_earn.wav";
    const Samples longer(1000, -5);
    ASSERT_TRUE(WriteWav(path, longer, kRate));
    const Samples samples = Synthesize("coin_earn.wav");
    // The second write to this path must replace the first: appended bytes would break the
    // comparison of the whole file.
    ASSERT_TRUE(WriteWav(path, samples, kRate));
    EXPECT_EQ(ReadAll(path), EncodeWav(samples, kRate));
}

TEST_F(WavFileTest, FailsWhenTheFileCannotBeCreated) {
    EXPECT_FALSE(WriteWav(dir / "missing_folder" / "a.wav", {1, 2}, kRate));
    EXPECT_FALSE(WriteWav(dir, {1, 2}, kRate));  // a folder is in the way
}

// ---------------------------------------------------------------------------------------------
// Building blocks

TEST(SynthBlocksTest, SineAndExpMatchTheStandardLibrary) {
    // Steps through three turns each way. The sine's error is absolute because it passes through
    // zero; Exp's is relative because its results run from e^-40 to e^10.
    for (double cycles = -3.0; cycles <= 3.0; cycles += 0.001) {
        ASSERT_NEAR(sfx::SinCycles(cycles), std::sin(2.0 * sfx::kPi * cycles), 1e-13) << cycles;
    }
    for (double x = -40.0; x <= 10.0; x += 0.01) {
        ASSERT_NEAR(sfx::Exp(x) / std::exp(x), 1.0, 1e-13) << x;
    }
    // e^-800 lies below the smallest double, so the result is exactly 0.
    EXPECT_EQ(sfx::Exp(-800.0), 0.0);
    EXPECT_EQ(sfx::Exp(0.0), 1.0);
}

TEST(SynthBlocksTest, OnePolePassesLowsOrHighs) {
    sfx::OnePole lowPass;
    sfx::OnePole highPass;
    lowPass.SetCutoff(1000.0, kRate);
    highPass.SetCutoff(1000.0, kRate);
    double lowOut = 0.0;
    double highOut = 0.0;
    // 2000 samples are 45 ms, against a time constant of about 0.16 ms at 1000 Hz, so both outputs
    // have settled.
    for (int n = 0; n < 2000; ++n) {
        lowOut = lowPass.LowPass(1.0);
        highOut = highPass.HighPass(1.0);
    }
    EXPECT_NEAR(lowOut, 1.0, 1e-9);   // steady input passes the low-pass
    EXPECT_NEAR(highOut, 0.0, 1e-9);  // and is blocked by the high-pass

    // A signal at half the sample rate is mostly removed by the low-pass.
    double loudest = 0.0;
    for (int n = 0; n < 2000; ++n) {
        const double out = lowPass.LowPass(n % 2 == 0 ? 1.0 : -1.0);
        // The filter still holds 1.0 from the steady input, so the first half is left out while it
        // settles.
        if (n > 1000) loudest = std::max(loudest, std::abs(out));
    }
    EXPECT_LT(loudest, 0.1);

    sfx::OnePole open;
    open.SetCutoff(30000.0, kRate);  // above half the rate: passes everything at once
    // Compared exactly on the first sample: no trace of the filter's starting state may remain.
    EXPECT_EQ(open.LowPass(0.75), 0.75);
}

TEST(SynthBlocksTest, EnvelopeRisesSmoothlyAndEndsAtZero) {
    // With no decay the level stays at 1 from 0.01 s to 0.08 s, where the release starts. At
    // 0.0999 s a straight fade would still be at 0.0001 / 0.02 = 0.005, so the bound of 1e-4
    // requires one that flattens out at the end.
    const sfx::Envelope envelope{.attack = 0.01, .decay = 0.0, .release = 0.02, .duration = 0.1};
    EXPECT_EQ(envelope.At(0.0), 0.0);
    EXPECT_EQ(envelope.At(-0.001), 0.0);
    EXPECT_NEAR(envelope.At(0.005), 0.5, 1e-12);
    EXPECT_NEAR(envelope.At(0.05), 1.0, 1e-12);
    EXPECT_LT(envelope.At(0.0999), 1e-4);
    EXPECT_EQ(envelope.At(0.1), 0.0);
    double previous = 0.0;
    for (double t = 0.0; t <= 0.01; t += 0.0005) {
        EXPECT_GE(envelope.At(t), previous) << t;
        previous = envelope.At(t);
    }
    // Decay alone: after one decay time of 0.05 s the level is 1/e, about 0.37.
    const sfx::Envelope decaying{.attack = 0.0, .decay = 0.05, .release = 0.0, .duration = 1.0};
    EXPECT_NEAR(decaying.At(0.05), std::exp(-1.0), 1e-12);
}

TEST(SynthBlocksTest, NoiseIsRepeatableAndFillsItsRange) {
    sfx::NoiseSource first(42);
    sfx::NoiseSource second(42);
    sfx::NoiseSource other(43);
    double sum = 0.0;
    double lowest = 1.0;
    double highest = -1.0;
    int sameAsOther = 0;
    constexpr int kCount = 100000;
    for (int n = 0; n < kCount; ++n) {
        const double value = first.Next();
        ASSERT_EQ(value, second.Next());
        if (value == other.Next()) ++sameAsOther;
        ASSERT_GE(value, -1.0);
        ASSERT_LT(value, 1.0);
        sum += value;
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_LT(sameAsOther, 10);
    // The mean of 100,000 even draws from -1 to 1 strays by about 0.0018, so 0.01 leaves over five
    // times that.
    EXPECT_NEAR(sum / kCount, 0.0, 0.01);
    EXPECT_LT(lowest, -0.99);
    EXPECT_GT(highest, 0.99);
    EXPECT_NE(sfx::NoiseSource(0).Next(), 0.0);  // a zero seed does not stick at zero
}

// ---------------------------------------------------------------------------------------------
// The sounds

TEST(SoundTableTest, NamesTheFifteenFilesInSoundIndexOrder) {
    const std::vector<std::string> expected = {"button_gen.wav",
                                               "button_back.wav",
                                               "shape_draw_start.wav",
                                               "PathCancelled.wav",
                                               "reset_puzzle.wav",
                                               "medal_gold.wav",
                                               "level_fail.wav",
                                               "level_win.wav",
                                               "game_start_main_menu_button.wav",
                                               "menu_swipe.wav",
                                               "shape_draw_square_highlight.wav",
                                               "shape_draw_complete.wav",
                                               "hint_use.wav",
                                               "coin_earn.wav",
                                               "chest_rattle.wav"};
    EXPECT_EQ(SoundFileNames(), expected);
}

// Names match exactly, down to case, extension and trailing space. Rates run from 8000 to 192000
// with both ends included, so 7999 and 192001 sit one step outside.
TEST(SoundTableTest, UnknownNamesAndUnusableRatesGiveNothing) {
    for (const char* name : {"", "nope.wav", "BUTTON_GEN.WAV", "button_gen", "button_gen.wav "}) {
        EXPECT_TRUE(Synthesize(name).empty()) << '"' << name << '"';
    }
    for (const int rate : {0, -44100, 7999, 192001}) {
        EXPECT_TRUE(Synthesize("button_gen.wav", rate).empty()) << rate;
    }
    EXPECT_FALSE(Synthesize("button_gen.wav", 8000).empty());
    EXPECT_FALSE(Synthesize("button_gen.wav", 192000).empty());
}

// Every sound rendered once per rate and shared by the tests below.
class SoundTest : public ::testing::TestWithParam<int> {
protected:
    // The static map outlives each test, so a sound is synthesised once per rate within a run.
    // References into a std::map stay valid as entries are added, so a caller may hold one while
    // rendering others.
    static const Samples& Render(const std::string& name, int rate) {
        static std::map<std::pair<std::string, int>, Samples> cache;
        auto [it, isNew] = cache.try_emplace({name, rate});
        if (isNew) it->second = Synthesize(name, rate);
        return it->second;
    }
};

TEST_P(SoundTest, IsShortAudibleAndBelowFullScale) {
    const int rate = GetParam();
    for (const std::string& name : SoundFileNames()) {
        const Samples& samples = Render(name, rate);
        ASSERT_FALSE(samples.empty()) << name;
        EXPECT_LT(samples.size(), static_cast<std::size_t>(rate)) << name << " lasts a second";
        const int peak = Peak(samples);
        EXPECT_LE(peak, kPeakLimit) << name;
        // 3277 is a tenth of 32767, which is -20 dB, and the 29204 above is 32767 × 10^(-1/20).
        // The peak alone would accept one loud click in silence, so the Rms has to reach 300 too.
        EXPECT_GE(peak, 3277) << name << " peaks below -20 dBFS";
        EXPECT_GE(Rms(samples, 0, samples.size()), 300.0) << name << " is nearly silent";
    }
}

TEST_P(SoundTest, StartsAndEndsAtSilence) {
    const int rate = GetParam();
    // The first and last tenth of a millisecond stay within 2% of full scale: no click.
    const std::size_t edge = std::max<std::size_t>(1, static_cast<std::size_t>(rate / 10000));
    for (const std::string& name : SoundFileNames()) {
        const Samples& samples = Render(name, rate);
        ASSERT_GT(samples.size(), 2 * edge) << name;
        // The outermost samples are held to 1% of full scale (327), the whole edge to 2% (655).
        EXPECT_LE(std::abs(samples.front()), 327) << name;
        EXPECT_LE(std::abs(samples.back()), 327) << name;
        const Samples head(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(edge));
        const Samples tail(samples.end() - static_cast<std::ptrdiff_t>(edge), samples.end());
        EXPECT_LE(Peak(head), 655) << name;
        EXPECT_LE(Peak(tail), 655) << name;
        // The last 5 ms are the fade-out: far quieter than the sound itself.
        const std::size_t fade = static_cast<std::size_t>(rate / 200);
        EXPECT_LT(Rms(samples, samples.size() - fade, samples.size()),
                  0.1 * Rms(samples, 0, samples.size()))
            << name;
    }
}

TEST_P(SoundTest, LastsAsLongAtEveryRate) {
    const int rate = GetParam();
    for (const std::string& name : SoundFileNames()) {
        const double seconds = static_cast<double>(Render(name, rate).size()) / rate;
        const double reference = static_cast<double>(Render(name, kRate).size()) / kRate;
        // Lengths are whole samples, so rounding may part the two durations; two samples are
        // allowed, 0.25 ms at 8000 Hz.
        EXPECT_NEAR(seconds, reference, 2.0 / rate) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, SoundTest, ::testing::Values(8000, 22050, 44100, 48000),
                         [](const auto& info) { return std::to_string(info.param) + "Hz"; });

// Calls Synthesize directly, as a cached render would be compared with itself. State carried from
// one render into the next, such as running noise, would show here.
TEST(SoundRenderTest, TwoRendersAreIdentical) {
    for (const std::string& name : SoundFileNames()) {
        EXPECT_EQ(Synthesize(name), Synthesize(name)) << name;
    }
}

// A coarse fingerprint: length, how often the wave changes sign, and when its energy falls.
struct Signature {
    double seconds = 0.0;
    double crossingRate = 0.0;
    double energyCentre = 0.0;  // seconds
};

// The energy centre is the mean sample index weighted by power: equal power at 0 s and at 1 s
// gives 0.5 s. The samples must not all be zero, as the energy is the divisor.
Signature SignatureOf(const Samples& samples) {
    double energy = 0.0;
    double weighted = 0.0;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const double power = static_cast<double>(samples[n]) * samples[n];
        energy += power;
        weighted += power * static_cast<double>(n);
    }
    return {static_cast<double>(samples.size()) / kRate,
            ZeroCrossingRate(samples, 0, samples.size(), kRate), weighted / energy / kRate};
}

TEST(SoundRenderTest, TheFifteenSoundsAreDistinct) {
    const std::vector<std::string>& names = SoundFileNames();
    std::vector<Signature> signatures;
    for (const std::string& name : names) signatures.push_back(SignatureOf(Synthesize(name)));
    for (std::size_t a = 0; a < names.size(); ++a) {
        for (std::size_t b = a + 1; b < names.size(); ++b) {
            const Signature& x = signatures[a];
            const Signature& y = signatures[b];
            // One clear difference is enough. The pitch margin is relative to the higher rate:
            // 1000 and 1200 differ by 200, over 0.15 × 1200 = 180, while 1000 and 1150 do not
            // count as apart.
            const bool isLengthApart = std::abs(x.seconds - y.seconds) > 0.01;
            const bool isPitchApart = std::abs(x.crossingRate - y.crossingRate) >
                                      0.15 * std::max(x.crossingRate, y.crossingRate);
            const bool isShapeApart = std::abs(x.energyCentre - y.energyCentre) > 0.01;
            EXPECT_TRUE(isLengthApart || isPitchApart || isShapeApart)
                << names[a] << " and " << names[b] << " sound alike";
        }
    }
}

// The sign changes per second of the first and the last 10 ms frame that is still loud (within
// 30 dB of the loudest frame): how the pitch moves.
std::pair<double, double> PitchAtEdges(const Samples& samples) {
    // 441 samples. What is left after the last full frame is dropped, so the sound must be at
    // least one frame long for a loudest frame to exist.
    const std::size_t frame = kRate / 100;
    std::vector<double> levels;
    for (std::size_t at = 0; at + frame <= samples.size(); at += frame) {
        levels.push_back(Rms(samples, at, at + frame));
    }
    const double loudest = *std::max_element(levels.begin(), levels.end());
    // These starting values let the loop find the first and last loud frame; the loudest frame
    // passes its own threshold, so both are set. The factor 0.0316 is 10^(-30/20).
    std::size_t first = levels.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] >= loudest * 0.0316) {
            first = std::min(first, i);
            last = i;
        }
    }
    return {ZeroCrossingRate(samples, first * frame, (first + 1) * frame, kRate),
            ZeroCrossingRate(samples, last * frame, (last + 1) * frame, kRate)};
}

TEST(SoundRenderTest, PitchMovesTheWayTheSoundSays) {
    struct Case {
        const char* name;
        bool isRising;
    };
    const Case cases[] = {
        {"shape_draw_start.wav", true}, {"shape_draw_square_highlight.wav", true},
        {"level_win.wav", true},        {"game_start_main_menu_button.wav", true},
        {"coin_earn.wav", true},        {"hint_use.wav", true},
        {"level_fail.wav", false},      {"PathCancelled.wav", false},
        {"button_gen.wav", false},      {"button_back.wav", false},
    };
    for (const Case& item : cases) {
        const auto [startRate, endRate] = PitchAtEdges(Synthesize(item.name));
        // The 10% margin means a sound whose pitch stays level passes as neither rising nor
        // falling.
        if (item.isRising) {
            EXPECT_GT(endRate, startRate * 1.1) << item.name;
        } else {
            EXPECT_LT(endRate, startRate * 0.9) << item.name;
        }
    }
}

TEST(SoundRenderTest, BackIsSofterAndLowerThanTheButtonClick) {
    const Samples click = Synthesize("button_gen.wav");
    const Samples back = Synthesize("button_back.wav");
    EXPECT_LT(Peak(back), Peak(click));
    EXPECT_LT(ZeroCrossingRate(back, 0, back.size(), kRate),
              ZeroCrossingRate(click, 0, click.size(), kRate));
}

TEST(SoundRenderTest, ChestRattleIsSeveralKnocks) {
    const Samples rattle = Synthesize("chest_rattle.wav");
    // Count the 2 ms frames where the level jumps from quiet (below -24 dB of the loudest
    // frame) to loud (above -10 dB).
    const std::size_t frame = kRate / 500;
    std::vector<double> levels;
    for (std::size_t at = 0; at + frame <= rattle.size(); at += frame) {
        levels.push_back(Rms(rattle, at, at + frame));
    }
    const double loudest = *std::max_element(levels.begin(), levels.end());
    int knocks = 0;
    bool isQuiet = true;
    for (const double level : levels) {
        // Two thresholds keep a level that wobbles on its way down from counting twice: relative
        // levels 1.0, 0.2, 0.5, 0.05, 0.4 make two knocks, as 0.5 comes before any quiet frame.
        // Starting quiet lets a knock in the first frame count.
        if (isQuiet && level > loudest * 0.316) {
            ++knocks;
            isQuiet = false;
        } else if (!isQuiet && level < loudest * 0.063) {
            isQuiet = true;
        }
    }
    EXPECT_GE(knocks, 3);
    EXPECT_LE(knocks, 8);
}

}  // namespace
}  // namespace mt
