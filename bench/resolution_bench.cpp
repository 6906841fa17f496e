// The turn engine under load: spawning at its worst (every one of the 20 placements rejected)
// and the frames of the busiest resolution a turn can hold (14 paths, each with combos).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "game/block_script.h"
#include "bootstrap/game.h"
#include "game/main_script.h"
#include "game/shipped_documents.h"
#include "tests/support/harness.h"

namespace mt::testing {
namespace {

// A 10 x 10 board played as level number 6 (past the tutorial: turns spawn).
struct Board {
    explicit Board(const std::vector<std::string>& rows) {
        h.prefs.SetInt("update", 8);
        h.prefs.SetInt("lvl", 6);
        std::string doc = "#0|40|100000000\n";
        for (const std::string& row : rows) doc += row + " \n";
        GameOptions options;
        options.levelDocument = doc + "\n";
        options.dailyDocument = std::string(ShippedDailyDocument());
        game = std::make_unique<Game>(h.engine, options);
        h.RunSeconds(0.5);
        MainScript& m = game->Main();
        m.scene.playButton->SetActive(false);
        m.gameScreen = GameScreen::AtPlay;
        m.initialise = false;
    }
    MainScript& Main() { return game->Main(); }
    Cell* At(std::size_t i) { return Main().allBlocks.at(i); }

    Harness h;
    std::unique_ptr<Game> game;
};

// Rows of ten cells with `empty` empty cells (at most 50) on squares of one colour of a
// checkerboard, so no two touch, the rest numbers that never pair up: no placement of 2s
// leaves a path, and the search rejects every one.
std::vector<std::string> CrowdedRows(int empty) {
    std::vector<std::string> rows;
    const int stride = std::max(1, 50 / std::max(empty, 1));
    int square = 0;  // squares of the empty colour seen so far
    int placed = 0;
    for (int r = 0; r < 10; ++r) {
        std::string row;
        for (int c = 0; c < 10; ++c) {
            bool isEmpty = false;
            if ((r + c) % 2 == 0) {
                isEmpty = square % stride == 0 && placed < empty;
                if (isEmpty) ++placed;
                ++square;
            }
            // 8, 16, 32, ... by a pattern in which no two neighbours match.
            row += isEmpty ? "0" : std::to_string(8 << ((r + 2 * c) % 7));
            if (c < 9) row += " ";
        }
        rows.push_back(row);
    }
    return rows;
}

void BM_FindSafeSpawnsTwentyFailedAttempts(benchmark::State& state) {
    const int empty = static_cast<int>(state.range(0));
    Board board(CrowdedRows(empty));
    MainScript& m = board.Main();
    std::vector<blockScript*> emptyCells;
    for (Cell* cell : m.allBlocks) {
        if (BlockOf(cell).number == 0) emptyCells.push_back(&BlockOf(cell));
    }
    const int filled = static_cast<int>(m.allBlocks.size() - emptyCells.size());
    m.completedPaths.assign(1, {m.allBlocks.at(0)});  // a turn resolved: no top-up stop
    m.isLegalMove = false;                             // every placement rejected
    m.spawnSpaceSearching = true;
    for (auto _ : state) {
        m.noOfBases = 3;
        m.fillCount = filled;
        m.FindSafeSpawns();
        // Back to the board before the spawn (a write per empty cell, measured with it).
        for (blockScript* block : emptyCells) block->number = 0;
    }
    state.counters["emptyCells"] = static_cast<double>(emptyCells.size());
}
BENCHMARK(BM_FindSafeSpawnsTwentyFailedAttempts)->Arg(3)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// Fourteen paths, two per row in rows 0 to 6: 2 -> 2 (first merge) -> 4 -> 8, two combos each,
// 28 combos in the turn (past the last caption).
constexpr int kPaths = 14;
const char* const kPathRow = "2 2 4 8 0 2 2 4 8 0";

struct BusyTurn : Board {
    BusyTurn() : Board(Rows()) {}
    static std::vector<std::string> Rows() {
        std::vector<std::string> rows(7, kPathRow);
        rows.push_back("0 0 0 0 0 0 0 0 0 0");
        rows.push_back("0 0 0 0 0 0 0 0 0 0");
        rows.push_back("0 0 0 0 0 0 0 0 0 0");
        return rows;
    }
    // The board as drawn: every path committed, as the finger leaves it.
    void Commit() {
        MainScript& m = Main();
        for (std::size_t i = 0; i < m.allBlocks.size(); ++i) {
            blockScript& b = BlockOf(m.allBlocks[i]);
            const int column = static_cast<int>(i % 10);
            const int number = i < 70 ? std::vector<int>{2, 2, 4, 8, 0, 2, 2, 4, 8, 0}.at(static_cast<std::size_t>(column)) : 0;
            if (number > 0) {
                b.SetNumber(number);
            } else if (b.number != 0) {
                b.number = 0;
                b.numText->SetText("");
                m.ResetBlockColour(m.allBlocks[i]);
            }
            b.isFree = true;
            b.isPathEnd = false;
            b.isPathStart = false;
        }
        m.completedPaths.clear();
        m.startBlocks.clear();
        for (auto& slot : m.allComboPaths) slot.clear();
        for (int p = 0; p < kPaths; ++p) {
            const std::size_t first = static_cast<std::size_t>(p / 2 * 10 + p % 2 * 5);
            Cell* a = At(first);
            Cell* b = At(first + 1);
            Cell* c = At(first + 2);
            Cell* d = At(first + 3);
            m.completedPaths.push_back({a, b});
            m.allComboPaths.at(static_cast<std::size_t>(p)) = {{c}, {d}};
            m.startBlocks.push_back(a);
            for (Cell* cell : {a, b, c, d}) BlockOf(cell).isFree = false;
            BlockOf(a).isPathStart = true;
            BlockOf(d).isPathEnd = true;
        }
        m.scores = 0;
        m.isLegalMove = true;
        m.movingFinished = false;
        m.movingComplete = false;
    }
};

// Resolves the committed turn inside the next frame, where the finger's lift would.
void ResolveInNextFrame(MainScript& m) {
    m.GetEngine().TweenCore().Wait(0).OnComplete([&m] { m.BlocksMove(); });
}

// The frame in which the turn resolves: fourteen movers and their sequences are built and
// start (the movers' components start on the frame after, measured with the later frames).
void BM_BusiestResolutionLiftFrame(benchmark::State& state) {
    BusyTurn turn;
    MainScript& m = turn.Main();
    for (auto _ : state) {
        state.PauseTiming();
        turn.Commit();
        ResolveInNextFrame(m);
        state.ResumeTiming();
        turn.h.engine.Tick(kFrame);
        state.PauseTiming();
        // Take the movers away (their sequences go with them) before the next commit.
        for (SceneObject* mover : m.tempMovers) turn.h.engine.Destroy(mover);
        m.tempMovers.clear();
        turn.h.engine.Tick(kFrame);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BusiestResolutionLiftFrame)->Unit(benchmark::kMicrosecond);

// For comparison: a frame of the same play screen with nothing moving.
void BM_IdlePlayFrame(benchmark::State& state) {
    BusyTurn turn;
    for (auto _ : state) turn.h.engine.Tick(kFrame);
}
BENCHMARK(BM_IdlePlayFrame)->Unit(benchmark::kMicrosecond);

// BlocksMove alone, without the frame around it.
void BM_BlocksMoveCall(benchmark::State& state) {
    BusyTurn turn;
    MainScript& m = turn.Main();
    for (auto _ : state) {
        state.PauseTiming();
        turn.Commit();
        state.ResumeTiming();
        m.BlocksMove();
        state.PauseTiming();
        for (SceneObject* mover : m.tempMovers) turn.h.engine.Destroy(mover);
        m.tempMovers.clear();
        turn.h.engine.Tick(kFrame);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BlocksMoveCall)->Unit(benchmark::kMicrosecond);

// Every later frame of the same resolution, combos, landings and the end of turn included.
// Besides the time of an average frame: the median of the frames in which something happened
// (a combo or a landing changed the points), and the slowest frame seen.
void BM_BusiestResolutionFrame(benchmark::State& state) {
    BusyTurn turn;
    MainScript& m = turn.Main();
    turn.Commit();
    ResolveInNextFrame(m);
    turn.h.engine.Tick(kFrame);
    double slowest = 0;
    std::vector<double> eventFrames;
    long frames = 0;
    for (auto _ : state) {
        const int scoresBefore = m.scores;
        const auto begin = std::chrono::steady_clock::now();
        turn.h.engine.Tick(kFrame);
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
        slowest = std::max(slowest, us);
        if (m.scores != scoresBefore) eventFrames.push_back(us);
        ++frames;
        if (m.movingFinished) {
            state.PauseTiming();
            turn.Commit();
            ResolveInNextFrame(m);
            turn.h.engine.Tick(kFrame);
            state.ResumeTiming();
        }
    }
    if (!eventFrames.empty()) {
        auto middle = eventFrames.begin() + static_cast<std::ptrdiff_t>(eventFrames.size() / 2);
        std::nth_element(eventFrames.begin(), middle, eventFrames.end());
        state.counters["eventFrameMedianUs"] = *middle;
    }
    state.counters["slowestFrameUs"] = slowest;
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_BusiestResolutionFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mt::testing
