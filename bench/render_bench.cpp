// The cost of drawing one frame with the Cairo painter at phone size (540 x 960): the home
// screen, and a 10 x 10 board with every block number on it. The target is under 4 ms a frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bootstrap/game.h"
#include "game/main_script.h"
#include "game/shipped_documents.h"
#include "render/cairo/cairo_painter.h"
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

}  // namespace
}  // namespace mt::testing
