// The cost of drawing one frame with the Cairo painter at phone size (540 x 960): the home
// screen, and a 10 x 10 board with every block number on it. The target is under 4 ms a frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "game/game.h"
#include "game/main_script.h"
#include "game/shipped_documents.h"
#include "render/cairo/cairo_painter.h"
#include "render/scene_renderer.h"
#include "tests/support/harness.h"

namespace mt::testing {
namespace {

// First level: a full 10 x 10 board, blocks 2 ... 2048 and empty cells.
std::string FullBoardDocument() {
    const int numbers[] = {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048};
    std::string doc = "#0|40|300\n";
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 10; ++col) {
            const int n = (row * 10 + col) % 3 == 1 ? 0 : numbers[(row * 7 + col * 3) % 11];
            doc += std::to_string(n) + " ";
        }
        doc += "\n";
    }
    doc += "\n";
    for (int i = 1; i < 12; ++i) {
        doc += '#';
        doc += std::to_string(i);
        doc += "|40|100\n2 0 0 2 \n\n";
    }
    return doc;
}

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
