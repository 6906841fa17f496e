/*
 * Decides whether a move is left by first looking for two equal free numbers side by side, then
 * flooding one area of free empty cells at a time until two equal numbers border the same area.
 * Begin runs both steps after rebuilding the grid positions and clearing the last answer, so the
 * same object can search again once the board has changed. The board is only read; the answer
 * stays in isLegalMove and shakeTiles. RandomBoard makes the numbers and held cells for such a
 * board, without placing them on one.
 */
#pragma once
// The move search written plainly, as lists of grid positions scanned front to back: the
// reference the game's search must agree with (answer and hint pair) on every board, and the
// measure its speed is compared against (bench/move_search_bench.cpp).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "game/block_script.h"
#include "game/main_script.h"

namespace mt::testing {

struct PlainSearch {
    MainScript& m;
    bool isLegalMove = false;
    std::vector<Cell*> shakeTiles;
    // allLocationsStatic keeps the order of allBlocks, so an index into it also names a cell.
    // allLocations is the copy a flood strikes cells from, so its indices name nothing.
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
        // IndexOf compares floats exactly and the scans cast to int, so positions must be whole: a
        // first x of -1.5 gives offX 1 and the position -1. The first cell decides the shift for
        // the whole board, which must not be empty.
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
            // A held cell counts as 0, and the v >= 1 test below keeps zeros from pairing.
            const int v = cell.isFree ? cell.number : 0;
            const int x = static_cast<int>(allLocationsStatic[i].x);
            const int y = static_cast<int>(allLocationsStatic[i].y);
            // Looks left, below, above, then right; this order decides which pair is reported when
            // several exist.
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
            // Each area starts from the full list again, since a block may border several areas.
            // The loop ends because every flood takes at least its start out of allSpaces.
            allLocations = allLocationsStatic;
            if (allSpaces.empty()) return;
            FindNeighbours(allSpaces[0]);
        }
    }

    void FindNeighbours(Vec2 start) {
        Vec2 node = start;
        // The start stays in allLocations, so an empty neighbour queues it once more; by then its
        // free neighbours are struck off and the second visit adds nothing.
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
                            // The block just found goes first, the earlier one second: on "2 0 2"
                            // the pair is cells 2 and 0.
                            shakeTiles.push_back(m.allBlocks.at(static_cast<std::size_t>(j)));
                            shakeTiles.push_back(neighbours.at(static_cast<std::size_t>(it - neighbourNumbers.begin())));
                            isLegalMove = true;
                            return;
                        }
                        neighbourNumbers.push_back(cell.number);
                        neighbours.push_back(m.allBlocks.at(static_cast<std::size_t>(j)));
                        // Striking the block off stops it from pairing with itself when the area
                        // touches it on several sides.
                        Remove(allLocations, p);
                    } else if (cell.number == 0) {
                        queue.push_back(p);
                        // Keeps PathFinding from starting another flood in this area.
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

// A random 10 x 10 board of any density, with up to six numbers and some committed path cells:
// what the search and the plain search are compared on.
struct RandomBoardCells {
    std::vector<int> numbers = std::vector<int>(100, 0);
    std::vector<bool> isFree = std::vector<bool>(100, true);
};

inline RandomBoardCells RandomBoard(std::mt19937& rng) {
    const unsigned density = rng() % 101;
    const unsigned kinds = 1 + rng() % 6;
    const unsigned walls = rng() % 20;
    RandomBoardCells board;
    for (std::size_t i = 0; i < 100; ++i) {
        // Density 0 leaves the board empty and 100 fills it; with six kinds the numbers run from 2
        // to 64.
        if (rng() % 100 < density) board.numbers[i] = 2 << (rng() % kinds);
        if (rng() % 100 < walls) board.isFree[i] = false;
    }
    return board;
}

}  // namespace mt::testing
