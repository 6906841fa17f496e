// The cost of drawing one frame with the Cairo painter at phone size (540 x 960): the home
// screen, and a 10 x 10 board with every block number on it. The target is under 4 ms a frame.
// And the check an idle frame makes instead of painting.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bootstrap/game.h"
#include "game/main_script.h"
#include "game/shipped_documents.h"
#include "render/cairo/cairo_painter.h"
#include "render/repaint.h"
#include "render/scene_renderer.h"
#include "tests/support/harness.h"
#include "tests/support/test_levels.h"

namespace mt::testing {
namespace {

struct LoadedGame {
    Harness harness;
    std::unique_ptr<Game> game;
    explicit LoadedGame(std::string levels) {
        GameOptions options;
        options.levelDocument = std::move(levels);
        game = std::make_unique<Game>(harness.engine, options);
        harness.RunSeconds(1.0);
    }
};

void RenderFrames(benchmark::State& state, LoadedGame& loaded) {
    CairoCanvas canvas(540, 960);
    RenderScene(loaded.harness.engine, canvas.GetPainter(), 540, 960);  // warms the text cache
    for (auto _ : state) {
        RenderScene(loaded.harness.engine, canvas.GetPainter(), 540, 960);
        benchmark::DoNotOptimize(canvas.Pixels());
    }
}

void BM_RenderHomeScreen(benchmark::State& state) {
    LoadedGame loaded{std::string(ShippedLevelDocument())};
    RenderFrames(state, loaded);
}
BENCHMARK(BM_RenderHomeScreen)->Unit(benchmark::kMillisecond);

void BM_RenderPlayScreenFullBoard(benchmark::State& state) {
    LoadedGame loaded(FullBoardDocument());
    loaded.game->Main().PlayBegins();
    loaded.harness.RunSeconds(1.0);
    RenderFrames(state, loaded);
}
BENCHMARK(BM_RenderPlayScreenFullBoard)->Unit(benchmark::kMillisecond);

// The first frame of a screen: a new canvas, every string new to its text cache.
void BM_RenderPlayScreenColdText(benchmark::State& state) {
    LoadedGame loaded(FullBoardDocument());
    loaded.game->Main().PlayBegins();
    loaded.harness.RunSeconds(1.0);
    for (auto _ : state) {
        CairoCanvas canvas(540, 960);
        RenderScene(loaded.harness.engine, canvas.GetPainter(), 540, 960);
        benchmark::DoNotOptimize(canvas.Pixels());
    }
}
BENCHMARK(BM_RenderPlayScreenColdText)->Unit(benchmark::kMillisecond);

// What an idle frame costs: the check that the picture is the one painted last (the walk
// recorded and set beside the frame before), which then paints nothing. The full board is the
// busiest still picture.
void BM_IdleFrameCheckFullBoard(benchmark::State& state) {
    LoadedGame loaded(FullBoardDocument());
    loaded.game->Main().PlayBegins();
    loaded.harness.RunSeconds(1.0);
    CairoCanvas canvas(540, 960);
    Repainter repainter;
    repainter.Render(loaded.harness.engine, canvas.GetPainter(), 540, 960);
    for (auto _ : state) {
        benchmark::DoNotOptimize(repainter.Render(loaded.harness.engine, canvas.GetPainter(), 540, 960));
    }
    if (repainter.PaintedFrames() != 1) state.SkipWithError("the still board was painted again");
}
BENCHMARK(BM_IdleFrameCheckFullBoard)->Unit(benchmark::kMicrosecond);

void BM_IdleFrameCheckHomeScreen(benchmark::State& state) {
    LoadedGame loaded{std::string(ShippedLevelDocument())};
    CairoCanvas canvas(540, 960);
    RenderScene(loaded.harness.engine, canvas.GetPainter(), 540, 960);  // warms the text cache
    for (auto _ : state) {
        benchmark::DoNotOptimize(FrameFingerprint(loaded.harness.engine, canvas.GetPainter(), 540, 960));
    }
}
BENCHMARK(BM_IdleFrameCheckHomeScreen)->Unit(benchmark::kMicrosecond);

// A frame where one block moves on a full board: painted whole, and painted only in the boxes
// where the picture changed.
void MovingBlockFrames(benchmark::State& state, bool isBoxed) {
    LoadedGame loaded(FullBoardDocument());
    loaded.game->Main().PlayBegins();
    loaded.harness.RunSeconds(1.0);
    CairoCanvas canvas(540, 960);
    Repainter repainter;
    repainter.SetWholeShare(isBoxed ? 0.6 : -1);
    repainter.Render(loaded.harness.engine, canvas.GetPainter(), 540, 960);
    SceneObject& block = *loaded.game->Main().allBlocks.at(0);
    const Vec3 home = block.transform.localPosition;
    int frame = 0;
    for (auto _ : state) {
        block.transform.localPosition = {home.x + 0.02f * static_cast<float>(++frame % 8), home.y, home.z};
        repainter.Render(loaded.harness.engine, canvas.GetPainter(), 540, 960);
        benchmark::DoNotOptimize(canvas.Pixels());
    }
    block.transform.localPosition = home;
}
void BM_MovingBlockWhole(benchmark::State& state) { MovingBlockFrames(state, false); }
BENCHMARK(BM_MovingBlockWhole)->Unit(benchmark::kMillisecond);
void BM_MovingBlockBoxed(benchmark::State& state) { MovingBlockFrames(state, true); }
BENCHMARK(BM_MovingBlockBoxed)->Unit(benchmark::kMillisecond);

// The rest of an idle frame: the game's own step (timers, routines, the 60 Hz logic), which goes
// on whether or not anything is painted.
void BM_IdleFrameStepFullBoard(benchmark::State& state) {
    LoadedGame loaded(FullBoardDocument());
    loaded.game->Main().PlayBegins();
    loaded.harness.RunSeconds(1.0);
    for (auto _ : state) loaded.harness.Step();
}
BENCHMARK(BM_IdleFrameStepFullBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mt::testing
