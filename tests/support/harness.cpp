/*
 * Turns touches, keys and spans of time into engine ticks: each input is handed over just before
 * one frame runs.
 */
#include "tests/support/harness.h"

#include <cmath>

#include "platform/utc_time.h"

namespace mt::testing {

// The engine is declared after the services, so they are built before it and destroyed after it.
Harness::Harness(std::uint32_t seed)
    : engine(Services{prefs, sound, leaderboard, app, clock, random}) {
    random.Seed(seed);
    clock.SetUtcMillis(ParseIsoUtc("2026-12-22T08:00:00Z").value_or(0));
    leaderboard.SetClock(&clock);
}

void Harness::Step(int frames) {
    for (int i = 0; i < frames; ++i) engine.Tick(kFrame);
}

void Harness::RunSeconds(double seconds) {
    // The 1e-9 absorbs division error that would add a frame: 0.5 s gives 30 frames, 0.51 s gives
    // 31.
    Step(static_cast<int>(std::ceil(seconds / kFrame - 1e-9)));
}

void Harness::TouchDown(Vec2 world) {
    lastTouch_ = world;
    engine.GetInput().PointerDown(0, ScreenOf(world));
    Step();
}

void Harness::TouchMove(Vec2 world) {
    lastTouch_ = world;
    engine.GetInput().PointerMove(0, ScreenOf(world));
    Step();
}

void Harness::TouchUp(Vec2 world) {
    lastTouch_ = world;
    engine.GetInput().PointerUp(0, ScreenOf(world));
    Step();
}

void Harness::TouchUp() { TouchUp(lastTouch_); }

// Takes two frames, so press and release fall in separate ticks.
void Harness::Tap(Vec2 world) {
    TouchDown(world);
    TouchUp(world);
}

void Harness::PressKey(Key key) {
    engine.GetInput().KeyDown(key);
    Step();
}

}  // namespace mt::testing
