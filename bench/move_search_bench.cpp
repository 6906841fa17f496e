// The move search on full-size (10 x 10) boards: the game's BeginPF against a plain rendering of
// the same search that walks the position lists with linear scans (PlainSearch, the measure).
// Before anything is timed, both must give the same answer, the same hint pair and the same
// position lists on every board timed and on a few thousand random and malformed boards.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "game/block_script.h"
#include "bootstrap/game.h"
#include "game/main_script.h"
#include "tests/support/harness.h"
#include "tests/turn/plain_move_search.h"
#include "game/board_model.h"

namespace mt::testing {
namespace {

// ---- Boards --------------------------------------------------------------------------------

// A 10 x 10 level board, every cell empty and free; the search only computes (as while
// spawning), so a board without a move does not end the level.
struct BoardHarness {
    Harness h;
    Game game;

    static std::string Document() {
        std::string doc = "#0|40|300\n";
        for (int r = 0; r < 10; ++r) {
            for (int c = 0; c < 10; ++c) doc += "0 ";
            doc += "\n";
        }
        return doc + "\n";
    }
    BoardHarness() : game(h.engine, GameOptions{Document(), Document(), {}}) {
        h.RunSeconds(0.5);
        if (game.Main().allBlocks.size() != 100) {
            std::fprintf(stderr, "expected a 10 x 10 board, got %zu cells\n", game.Main().allBlocks.size());
            std::abort();
        }
        game.Main().spawnSpaceSearching = true;
    }
    MainScript& Main() { return game.Main(); }
    void Set(const std::vector<int>& numbers, const std::vector<bool>& isFree) {
        for (std::size_t i = 0; i < 100; ++i) {
            blockScript& b = BlockOf(Main().allBlocks.at(i));
            b.number = numbers.at(i);
            b.isFree = isFree.at(i);
        }
    }
};

enum class Kind { Empty, FullNoMove, MidGame };

void Fill(BoardHarness& board, Kind kind) {
    std::vector<int> numbers(100, 0);
    std::vector<bool> isFree(100, true);
    if (kind != Kind::Empty) {
        // No two equal numbers side by side: each cell takes the smallest number that differs
        // from its left and upper neighbours.
        for (std::size_t i = 0; i < 100; ++i) {
            for (int n = 2;; n *= 2) {
                if (!(i % 10 > 0 && numbers[i - 1] == n) && !(i >= 10 && numbers[i - 10] == n)) {
                    numbers[i] = n;
                    break;
                }
            }
        }
    }
    if (kind == Kind::MidGame) {
        // About 40 empty cells in several areas, and a committed path of five cells: the first
        // stage finds nothing, the floods find the pair.
        std::mt19937 rng(7);
        for (std::size_t i = 0; i < 100; ++i) {
            if (rng() % 100 < 40) numbers[i] = 0;
        }
        for (std::size_t i : {52, 53, 54, 64, 74}) isFree[i] = false;
    }
    board.Set(numbers, isFree);
}

// BeginPF and the plain search agree on the answer, the hint pair and the position lists kept.
void CheckSame(BoardHarness& board, const char* what) {
    PlainSearch plain{board.Main(), false, {}, {}, {}, {}, {}, {}, {}};
    plain.Begin();
    MainScript& m = board.Main();
    m.BeginPF();
    if (m.isLegalMove != plain.isLegalMove || m.shakeTiles != plain.shakeTiles ||
        m.allSpaces != plain.allSpaces || m.allLocationsStatic != plain.allLocationsStatic) {
        std::fprintf(stderr, "%s: BeginPF differs from the plain search (legal %d vs %d)\n", what,
                     m.isLegalMove, plain.isLegalMove);
        std::abort();
    }
}

// A few thousand random boards of every density, with committed path cells.
void CheckRandomBoards() {
    static bool isChecked = false;
    if (isChecked) return;
    isChecked = true;
    BoardHarness board;
    std::mt19937 rng(12345);
    int legal = 0;
    for (int round = 0; round < 3000; ++round) {
        const RandomBoardCells cells = RandomBoard(rng);
        board.Set(cells.numbers, cells.isFree);
        CheckSame(board, "random board");
        legal += board.Main().isLegalMove ? 1 : 0;
    }
    // Malformed layouts the game never builds: cells sharing a position, cells far away (past
    // whole-number reach each on a column of its own: the plain search would pair two there),
    // cells off the whole-number grid, numbers that are not powers of two or below 0. The
    // answers must still agree.
    std::vector<Vec3> home;
    for (Cell* cell : board.Main().allBlocks) home.push_back(cell->transform.localPosition);
    const int oddNumbers[] = {3, 5, 6, 7, -2, -1, 12};
    for (int round = 0; round < 1000; ++round) {
        std::vector<int> numbers(100, 0);
        std::vector<bool> isFree(100, true);
        for (std::size_t i = 0; i < 100; ++i) {
            if (rng() % 100 < 45) numbers[i] = rng() % 8 == 0 ? oddNumbers[rng() % 7] : 2 << (rng() % 4);
            if (rng() % 100 < 5) isFree[i] = false;
        }
        board.Set(numbers, isFree);
        for (int k = 0; k < 4; ++k) {
            Cell* cell = board.Main().allBlocks.at(1 + rng() % 99);
            switch (rng() % 4) {
                case 0: cell->transform.localPosition = board.Main().allBlocks.at(rng() % 100)->transform.localPosition; break;
                case 1: cell->transform.localPosition.x += 1000.0f * static_cast<float>(1 + rng() % 3); break;
                case 2: cell->transform.localPosition.x = 2.0e6f + 16.0f * static_cast<float>(k); break;
                default: cell->transform.localPosition.y += 0.25f; break;
            }
        }
        CheckSame(board, "malformed board");
        for (std::size_t i = 0; i < 100; ++i) board.Main().allBlocks[i]->transform.localPosition = home[i];
    }
    if (legal == 0 || legal == 3000) {
        std::fprintf(stderr, "random boards: %d of 3000 legal, the check sees only one answer\n", legal);
        std::abort();
    }
}

const char* NameOf(Kind kind) {
    switch (kind) {
        case Kind::Empty: return "empty";
        case Kind::FullNoMove: return "full, no move";
        case Kind::MidGame: return "mid-game";
    }
    return "";
}

void Prepare(BoardHarness& board, Kind kind) {
    CheckRandomBoards();
    Fill(board, kind);
    CheckSame(board, NameOf(kind));
}

void BM_BeginPF(benchmark::State& state) {
    const Kind kind = static_cast<Kind>(state.range(0));
    BoardHarness board;
    Prepare(board, kind);
    for (auto _ : state) {
        board.Main().BeginPF();
        benchmark::DoNotOptimize(board.Main().isLegalMove);
    }
    state.SetLabel(NameOf(kind));
    state.counters["legal"] = board.Main().isLegalMove ? 1 : 0;
}

void BM_PlainSearch(benchmark::State& state) {
    const Kind kind = static_cast<Kind>(state.range(0));
    BoardHarness board;
    Prepare(board, kind);
    PlainSearch plain{board.Main(), false, {}, {}, {}, {}, {}, {}, {}};
    for (auto _ : state) {
        plain.Begin();
        benchmark::DoNotOptimize(plain.isLegalMove);
    }
    state.SetLabel(NameOf(kind));
    state.counters["legal"] = plain.isLegalMove ? 1 : 0;
}

// The floor under any search: only reading each cell's number and position through the
// engine's component list, nothing else.
void BM_ReadCellsOnly(benchmark::State& state) {
    BoardHarness board;
    for (auto _ : state) {
        int sum = 0;
        for (Cell* cell : board.Main().allBlocks) {
            for (const auto& component : cell->Components()) {
                if (component->TypeKey() == ComponentKeyOf<blockScript>()) {
                    sum += static_cast<const blockScript&>(*component).number;
                    break;
                }
            }
            sum += static_cast<int>(cell->transform.localPosition.x);
        }
        benchmark::DoNotOptimize(sum);
    }
}

// Reading the board into the turn engine's board model alone (what BeginPF does before it
// searches): the floor above plus the grid.
void BM_BoardModelRead(benchmark::State& state) {
    BoardHarness board;
    Fill(board, Kind::MidGame);
    BoardModel model;
    for (auto _ : state) {
        model.Read(board.Main());
        benchmark::DoNotOptimize(model.SlotCount());
    }
}

BENCHMARK(BM_BeginPF)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PlainSearch)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ReadCellsOnly)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_BoardModelRead)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace mt::testing
