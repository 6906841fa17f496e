// The move search on full-size (10 x 10) boards: the game's BeginPF against a plain rendering of
// the same search that walks the position lists with linear scans (kept here as the measure).
// Before anything is timed, both must give the same answer and the same hint pair on every
// board timed and on a few thousand random boards.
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

namespace mt::testing {
namespace {

// ---- The plain search: lists of positions, scanned front to back --------------------------

struct PlainSearch {
    MainScript& m;
    bool isLegalMove = false;
    std::vector<Cell*> shakeTiles;
    std::vector<Vec2> allSpaces, allLocationsStatic, allLocations, queue;
    std::vector<Cell*> neighbours;
    std::vector<int> neighbourNumbers;

    static std::ptrdiff_t IndexOf(const std::vector<Vec2>& list, Vec2 p) {
        auto it = std::find(list.begin(), list.end(), p);
        return it == list.end() ? -1 : it - list.begin();
    }
    static bool Remove(std::vector<Vec2>& list, Vec2 p) {
        auto it = std::find(list.begin(), list.end(), p);
        if (it == list.end()) return false;
        list.erase(it);
        return true;
    }
    blockScript& CellAt(std::ptrdiff_t j) { return BlockOf(m.allBlocks.at(static_cast<std::size_t>(j))); }

    void Begin() {
        shakeTiles.clear();
        isLegalMove = false;
        allSpaces.clear();
        allLocationsStatic.clear();
        const Vec3 first = m.allBlocks.at(0)->transform.localPosition;
        const int offX = std::fmod(first.x, 1.0f) != 0 ? 1 : 0;
        const int offY = std::fmod(first.y, 1.0f) != 0 ? 1 : 0;
        for (Cell* cell : m.allBlocks) {
            const Vec3 l = cell->transform.localPosition;
            const Vec2 p{l.x + 0.5f * offX, l.y + 0.5f * offY};
            blockScript& b = BlockOf(cell);
            if (b.number == 0 && b.isFree) allSpaces.push_back(p);
            allLocationsStatic.push_back(p);
        }
        queue.clear();
        allLocations.clear();
        neighbours.clear();
        neighbourNumbers.clear();
        TestNeighbours();
        if (!isLegalMove) PathFinding();
    }

    void TestNeighbours() {
        for (std::size_t i = 0; i < allLocationsStatic.size() && !isLegalMove; ++i) {
            blockScript& cell = CellAt(static_cast<std::ptrdiff_t>(i));
            const int v = cell.isFree ? cell.number : 0;
            const int x = static_cast<int>(allLocationsStatic[i].x);
            const int y = static_cast<int>(allLocationsStatic[i].y);
            for (int dx = -1; dx <= 1 && !isLegalMove; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    if ((dx == 0) == (dy == 0)) continue;
                    const Vec2 p{static_cast<float>(x + dx), static_cast<float>(y + dy)};
                    const std::ptrdiff_t j = IndexOf(allLocationsStatic, p);
                    if (j < 0) continue;
                    blockScript& other = CellAt(j);
                    if (v >= 1 && other.number == v && other.isFree) {
                        shakeTiles.push_back(m.allBlocks.at(static_cast<std::size_t>(j)));
                        shakeTiles.push_back(m.allBlocks.at(i));
                        isLegalMove = true;
                        break;
                    }
                }
            }
        }
    }

    void PathFinding() {
        while (!isLegalMove) {
            allLocations.clear();
            neighbourNumbers.clear();
            neighbours.clear();
            queue.clear();
            allLocations = allLocationsStatic;
            if (allSpaces.empty()) return;
            FindNeighbours(allSpaces[0]);
        }
    }

    void FindNeighbours(Vec2 start) {
        Vec2 node = start;
        Remove(allSpaces, start);
        for (;;) {
            const int x = static_cast<int>(node.x);
            const int y = static_cast<int>(node.y);
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    if ((dx == 0) == (dy == 0)) continue;
                    const Vec2 p{static_cast<float>(x + dx), static_cast<float>(y + dy)};
                    if (IndexOf(allLocations, p) < 0) continue;
                    const std::ptrdiff_t j = IndexOf(allLocationsStatic, p);
                    blockScript& cell = CellAt(j);
                    if (!cell.isFree) continue;
                    if (cell.number >= 1) {
                        auto it = std::find(neighbourNumbers.begin(), neighbourNumbers.end(), cell.number);
                        if (it != neighbourNumbers.end()) {
                            shakeTiles.push_back(m.allBlocks.at(static_cast<std::size_t>(j)));
                            shakeTiles.push_back(neighbours.at(static_cast<std::size_t>(it - neighbourNumbers.begin())));
                            isLegalMove = true;
                            return;
                        }
                        neighbourNumbers.push_back(cell.number);
                        neighbours.push_back(m.allBlocks.at(static_cast<std::size_t>(j)));
                        Remove(allLocations, p);
                    } else if (cell.number == 0) {
                        queue.push_back(p);
                        Remove(allSpaces, p);
                        Remove(allLocations, p);
                    }
                }
            }
            if (queue.empty()) return;
            node = queue.front();
            queue.erase(queue.begin());
        }
    }
};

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

std::vector<Cell*> ReferencePair(BoardHarness& board, bool* isLegal) {
    PlainSearch plain{board.Main(), false, {}, {}, {}, {}, {}, {}, {}};
    plain.Begin();
    *isLegal = plain.isLegalMove;
    return plain.shakeTiles;
}

void CheckSame(BoardHarness& board, const char* what) {
    bool isLegal = false;
    const std::vector<Cell*> expected = ReferencePair(board, &isLegal);
    board.Main().BeginPF();
    if (board.Main().isLegalMove != isLegal || board.Main().shakeTiles != expected) {
        std::fprintf(stderr, "%s: BeginPF differs from the plain search (legal %d vs %d)\n", what,
                     board.Main().isLegalMove, isLegal);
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
        const unsigned density = rng() % 101;
        const unsigned kinds = 1 + rng() % 6;
        const unsigned walls = rng() % 20;
        std::vector<int> numbers(100, 0);
        std::vector<bool> isFree(100, true);
        for (std::size_t i = 0; i < 100; ++i) {
            if (rng() % 100 < density) numbers[i] = 2 << (rng() % kinds);
            if (rng() % 100 < walls) isFree[i] = false;
        }
        board.Set(numbers, isFree);
        CheckSame(board, "random board");
        legal += board.Main().isLegalMove ? 1 : 0;
    }
    // Malformed layouts the game never builds: cells sharing a position, cells far away, cells
    // off the whole-number grid. The answers must still agree.
    std::vector<Vec3> home;
    for (Cell* cell : board.Main().allBlocks) home.push_back(cell->transform.localPosition);
    for (int round = 0; round < 1000; ++round) {
        std::vector<int> numbers(100, 0);
        std::vector<bool> isFree(100, true);
        for (std::size_t i = 0; i < 100; ++i) {
            if (rng() % 100 < 45) numbers[i] = 2 << (rng() % 4);
            if (rng() % 100 < 5) isFree[i] = false;
        }
        board.Set(numbers, isFree);
        for (int k = 0; k < 4; ++k) {
            Cell* cell = board.Main().allBlocks.at(1 + rng() % 99);
            switch (rng() % 3) {
                case 0: cell->transform.localPosition = board.Main().allBlocks.at(rng() % 100)->transform.localPosition; break;
                case 1: cell->transform.localPosition.x += 1000.0f * static_cast<float>(1 + rng() % 3); break;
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

BENCHMARK(BM_BeginPF)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PlainSearch)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ReadCellsOnly)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace mt::testing
