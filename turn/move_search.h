#pragma once
// The move search over a board read into a BoardModel: can the player still draw a path? Two
// free blocks of one number that touch, or that both touch one connected area of free empty
// cells, make a path. The search records one such pair for the idle hint.
//
// The order in which cells are looked at, and so the hint pair, is that of a plain walk over
// the controller's position lists: neighbours of (x, y) in the order (x - 1, y), (x, y - 1),
// (x, y + 1), (x + 1, y); the first stage looks at the cells in board order; the second floods
// the empty areas in board order of their first free empty cell, breadth first inside an area,
// each numbered cell counted once per area (once per cell at its position, where cells share
// one).
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "game/board_model.h"
#include "turn/small_buffer.h"

namespace mt {

class MainScript;

namespace turn {

// Starts a search on the controller: no hint pair, no legal move, the idle-hint counter at 0,
// the position lists empty and the grid offsets read from the first cell.
void StartSearch(MainScript& main);

// One search's working arrays over one board, and its stages. A search is Run on the board as
// last read; the spawn attempts run one after the other with the same MoveSearch.
class MoveSearch {
public:
    MoveSearch(MainScript& main, const BoardModel& board) : main_(main), board_(board) {}

    // Both stages. Writes `allLocationsStatic` (every cell's grid position), `shakeTiles` and
    // `isLegalMove` when a pair is found, and `allSpaces` (the free empty cells no examined
    // area reached, in board order); leaves the flood's working lists empty. Ends nothing: a
    // board without a move only leaves `isLegalMove` as it was.
    void Run();

    // Makes the arrays ready for a search of the board as it is now.
    void Begin();
    // The first stage: two equal free blocks side by side. Records [neighbour, cell].
    bool FindAdjacentPair();
    // The second stage: one area after the other until a pair turns up. Records [later found,
    // earlier found].
    bool FindAreaPair();
    // Floods one area: the start cell (kNone: none) leaves the free empty cells to examine,
    // and `startNeighbours` are looked at first.
    bool FloodArea(int startCell, const std::array<int, 4>& startNeighbours);
    // The first free empty cell in board order that the search has not reached and that is
    // exactly at `position` (kNone: none).
    int FirstUnreachedSpaceAt(Vec2 position) const;
    // `allSpaces`: the free empty cells the search has not reached, in board order.
    void WriteUnreachedSpaces() const;

    // A block an area met first of its number.
    struct SeenNumber {
        int number;
        int cell;
    };

private:

    bool FloodOwnPositions(int startCell, int startCentre);
    int NextAreaStart();
    void StartArea(int startCell);
    bool Take(int slot);
    void Reach(int slot);
    bool MeetBlock(const BoardModel::Slot& slot);
    bool Expand(const std::array<int, 4>& neighbourSlots);
    void Record(int first, int second);

    MainScript& main_;
    const BoardModel& board_;
    // Room, on the search itself, for a board of up to kLocalCells cells and kLocalSlots slots
    // (a 10 x 10 board has 100 and 144): a search of such a board allocates nothing.
    static constexpr std::size_t kLocalCells = 128;
    static constexpr std::size_t kLocalSlots = 256;
    // Per cell: an area reached it (or started at it).
    SmallBuffer<std::uint8_t, kLocalCells> reached_;
    // Per slot: the last area that handled it (0: none; walls, and slots without cells, are
    // never entered). Where cells share positions, `handledCount_` says how many of the cells
    // there that area handled.
    SmallBuffer<int, kLocalSlots> handledBy_;
    std::vector<int> handledCount_;
    // The current area's queue of slots. A slot is queued at most once per cell at its
    // position (and its start once more), so it never holds more than the slots and cells.
    SmallBuffer<int, kLocalSlots + kLocalCells> queue_;
    std::size_t queueEnd_ = 0;
    // The first block of each number the current area met.
    SmallBuffer<SeenNumber, kLocalCells> seen_;
    std::size_t seenCount_ = 0;
    std::size_t nextStart_ = 0;  // in the board's free empty cells
    int area_ = 0;
};

}  // namespace turn
}  // namespace mt
