// The stored values the game reads at start-up, as a damaged or hand-edited save would hold
// them: the game starts on them, builds both boards, restores the progress, plays, and (on a
// second launch) starts again on what it saved, without a crash, undefined behaviour, or
// running away with memory or time.
//
// Input: a day byte (the clock's offset from 2026-12-22), an actions byte (bits: 1 the daily
// board instead of play, 2 pause and resume, 4 back home, 8 complete the level, 16 coins fly,
// 32 launch again on what was saved, 64 reset the level), then (key, value) pairs: a key byte (one of the game's
// keys, an index byte for the numbered ones) and a value biased to the edges. With MT_FUZZ_STRICT=1 in the environment a failure the engine caught and
// logged also stops the run (the game carries on past those by design, so they are reported
// for a look rather than treated as faults).
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "bootstrap/game.h"
#include "game/shipped_documents.h"
#include "platform/utc_time.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/harness.h"

namespace mt::fuzz {
namespace {

// Every key the game keeps; the numbered ones take an index from the input.
constexpr const char* kPlainKeys[] = {"lvl", "stageAt", "scoreMem", "coins", "dcLevelNum", "LastLogin",
                                      "dcScore", "retryDC", "restarts", "rewads", "rated", "soundOff",
                                      "dmIsOn", "update"};
constexpr const char* kNumberedKeys[] = {"S", "L", "D", "dcHigh_"};

std::string Key(Bytes& in) {
    const std::uint8_t pick = in.Byte();
    constexpr std::size_t plain = std::size(kPlainKeys);
    if (pick % 32 < plain) return kPlainKeys[pick % 32 % plain];
    // S<i> up to a few past the last stage, L<i>/D<i> over a 10x10 board, dcHigh_<n> over the ten
    // daily levels and a few beyond.
    const char* prefix = kNumberedKeys[pick % 4];
    const std::uint8_t index = in.Byte();
    const int limit = prefix[0] == 'S' ? 12 : prefix[0] == 'd' ? 14 : 104;
    return prefix + std::to_string(index % limit);
}

int Value(Bytes& in) {
    switch (in.Byte() % 12) {
        case 0: return INT_MIN;
        case 1: return INT_MAX;
        case 2: return -1;
        case 3: return 0;
        case 4: return 1;
        case 5: return static_cast<std::int8_t>(in.Byte());
        case 6: return static_cast<std::int16_t>(in.Word());
        case 7: return static_cast<int>(in.Quad());
        case 8: return INT_MAX - in.Byte();
        case 9: return INT_MIN + in.Byte();
        case 10: return 1 << (in.Byte() % 31);      // a block number, or far past one
        default: return in.Byte() % 16;             // small: flags, levels, stages
    }
}

bool IsStrict() {
    static const bool isStrict = [] {
        const char* v = std::getenv("MT_FUZZ_STRICT");
        return v != nullptr && v[0] == '1';
    }();
    return isStrict;
}

// One launch: start, a second of frames, the chosen taps and keys, a little more. Returns the store as
// the game left it.
std::map<std::string, int> Launch(const std::map<std::string, int>& stored, int day, std::uint8_t actions) {
    testing::Harness h;
    h.clock.SetUtcMillis(ParseIsoUtc("2026-12-22T08:00:00Z").value_or(0) + std::int64_t{day} * 86'400'000);
    for (const auto& [key, value] : stored) h.prefs.SetInt(key, value);
    std::string failures;
    {
        GameOptions options;
        options.levelDocument = std::string(ShippedLevelDocument());
        options.dailyDocument = std::string(ShippedDailyDocument());
        Game game(h.engine, options);
        h.RunSeconds(1);
        // The daily board (shown from level 10 on) or the play button.
        const bool isDaily = (actions & 1) != 0;
        SceneObject* target = isDaily ? FindByTargetCode(h.engine, 0.27, 2) : FindByTargetCode(h.engine, 8);
        if (target) h.Tap(TapPoint(*target));
        h.RunSeconds(0.5);
        // The developer keys: complete the level (its stages pay out), let the coins fly.
        if ((actions & 8) != 0) h.PressKey(Key::K);
        if ((actions & 16) != 0) h.PressKey(Key::R);
        if ((actions & 24) != 0) h.RunSeconds(1);
        // Reset the level: a tap asks, the second resets.
        if ((actions & 64) != 0) {
            for (int i = 0; i < 2; ++i) {
                if (SceneObject* reset = FindByTargetCode(h.engine, 9)) h.Tap(TapPoint(*reset));
                h.Step(3);
            }
            h.RunSeconds(1.5);
        }
        if ((actions & 2) != 0) {
            game.OnPause();
            h.Step();
            game.OnResume();
            h.Step();
        }
        if ((actions & 4) != 0) h.PressKey(Key::Escape);  // back home
        h.Step();
        failures = FailureLines(h.engine.Log().Lines());
    }
    if (IsStrict()) Check(failures.empty(), "the game logged a failure: " + failures);
    return h.prefs.All();
}

}  // namespace
}  // namespace mt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mt::fuzz;
    Bytes in(data, size);
    const int day = in.Byte();
    const std::uint8_t actions = in.Byte();
    std::map<std::string, int> stored;
    while (!in.IsEmpty()) {
        std::string key = Key(in);
        stored[std::move(key)] = Value(in);
    }
    const std::map<std::string, int> saved = Launch(stored, day, actions);
    // The next launch starts on what this one saved.
    if ((actions & 32) != 0) Launch(saved, day, actions & ~32);
    return 0;
}
