// The cost of one engine frame on a busy screen: 200 objects, 1,000 live tweens.
#include <benchmark/benchmark.h>

#include "tests/support/harness.h"

namespace mt::testing {
namespace {

void BM_FrameWith1000TweensAnd200Objects(benchmark::State& state) {
    Harness h;
    std::vector<SceneObject*> objects;
    auto& board = h.engine.CreateObject("board");
    auto& grid = board.AddComponent<GridLayout>();
    grid.columns = 10;
    for (int i = 0; i < 200; ++i) {
        auto& o = h.engine.CreateObject("cell" + std::to_string(i), &board);
        o.AddComponent<SpriteRenderer>();
        o.AddComponent<BoxCollider2D>();
        // The shift cycles through eleven powers of two: i = 0 gives 2, i = 10 gives 2048, and i =
        // 11 starts again at 2, so label lengths run from one to four digits.
        o.AddComponent<TextLabel>().SetText(std::to_string(2 << (i % 11)));
        objects.push_back(&o);
    }
    // Five looping tweens per object, of the kinds the game uses most.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SceneObject& o = *objects[i];
        auto& tw = h.engine.Tween();
        // The duration grows by a millisecond per object, from 0.6 to 0.799, so the scale tweens
        // drift apart instead of all turning round in the same frame.
        tw.Scale(o, 0.9f, 0.6 + 0.001 * i).SetLoops(-1, LoopType::Yoyo);
        tw.Fade(*o.GetComponent<SpriteRenderer>(), 0.5f, 0.7).SetLoops(-1, LoopType::Yoyo);
        tw.ColorTo(*o.GetComponent<TextLabel>(), {1, 0, 0, 1}, 0.8).SetLoops(-1, LoopType::Yoyo);
        tw.PunchScale(o, {0.1f, 0.1f, 0}, 0.3, 5, 0).SetLoops(-1);
        tw.Rotate(o, {0, 0, 10}, 0.5).SetLoops(-1, LoopType::Yoyo);
    }
    // One step before the timed loop keeps first-frame work out of the measurement.
    h.Step();
    for (auto _ : state) {
        h.engine.Tick(kFrame);
    }
    // Read after the last frame: 200 objects times five tweens gives 1,000 while all still run.
    state.counters["tweens"] = h.engine.TweenCore().ActiveCount();
}
BENCHMARK(BM_FrameWith1000TweensAnd200Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mt::testing
