#pragma once
// An engine with an in-memory store, a fixed clock (2026-12-22 08:00 UTC) and a seeded random
// source, driven frame by frame at 60 frames a second, as a player's phone would.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/view_transform.h"
#include "platform/memory_pref_store.h"
#include "platform/recording_leaderboard_service.h"
#include "platform/recording_sound_pool.h"
#include "platform/scripted_app_host.h"
#include "platform/manual_clock.h"
#include "platform/seeded_random.h"

namespace mt::testing {

inline constexpr double kFrame = 1.0 / 60.0;

// The engine and its services, without GoogleTest (benchmarks use it too).
struct Harness {
    explicit Harness(std::uint32_t seed = 1);
    MemoryPrefStore prefs;
    RecordingSoundPool sound;
    RecordingLeaderboardService leaderboard;
    ScriptedAppHost app;
    ManualClock clock;
    SeededRandom random;
    Engine engine;

    void Step(int frames = 1);
    // Whole frames covering `seconds` (rounded up, as the simulator's `run` does).
    void RunSeconds(double seconds);

    // Where an object's origin is drawn (a board's view may enlarge it): where a finger finds it.
    static Vec2 DrawnAt(const SceneObject& object) {
        const Vec3 p = object.Position();
        return DrawnPointOf(object, {p.x, p.y});
    }
    // Touch 0 at a point of the picture, in world units; each takes one frame.
    void TouchDown(Vec2 world);
    void TouchMove(Vec2 world);
    void TouchUp(Vec2 world);
    void TouchUp();
    void Tap(Vec2 world);
    // One frame in which the key went down.
    void PressKey(Key key);

private:
    Vec2 ScreenOf(Vec2 world) const { return engine.MainCamera().WorldToScreen(world); }
    Vec2 lastTouch_{};
};

}  // namespace mt::testing
