// The move search (see move_search.h) and the controller's entry points to it. BeginPF reads
// the board into the controller's BoardModel and runs both stages on it; when nothing is left
// at a quiet moment the level ends (game_over.cpp). The flood's working lists on the controller
// (`allLocations`, `queue`, `neighbours`, `neighbourNumbers`) are kept in the search's own
// arrays while it runs and are left empty.
#include "turn/move_search.h"

#include <cmath>
#include <stdexcept>

#include "game/main_script.h"
#include "turn/game_over.h"

namespace mt {

namespace {

constexpr int kNone = BoardModel::kNone;

// An array seen by the flood's hot loop, every index checked. The bounds are held here, so a
// check is one compare (a vector's `at` loads them again after every store through a
// reference); the throw is kept out of the loop.
[[noreturn, gnu::noinline]] void ThrowIndexOutOfRange() {
    throw std::out_of_range("move search: index out of range");
}

template <class T>
class CheckedSpan {
public:
    template <class Vector>
    explicit CheckedSpan(Vector& values) : data_(values.data()), size_(values.size()) {}
    T& operator[](std::size_t i) const {
        if (i >= size_) ThrowIndexOutOfRange();
        return data_[i];
    }

private:
    T* data_;
    std::size_t size_;
};

// The working part of one area's flood where every cell has a position of its own, with the
// arrays it touches held as checked spans.
struct OwnPositionsFlood {
    using SeenNumber = turn::MoveSearch::SeenNumber;
    CheckedSpan<const BoardModel::Slot> slots;
    CheckedSpan<int> marks;
    CheckedSpan<int> queue;
    CheckedSpan<std::uint8_t> reached;
    CheckedSpan<SeenNumber> seen;
    int area = 0;
    std::size_t queueEnd = 0;
    std::size_t seenCount = 0;
    std::pair<int, int> pair{BoardModel::kNone, BoardModel::kNone};  // [later found, earlier found]

    // One neighbour slot: an open free empty cell joins the queue, an open free block is met;
    // true when it is the second block of its number.
    [[gnu::always_inline]] bool Visit(int slot) {
        const BoardModel::Slot& visited = slots[static_cast<std::size_t>(slot)];
        if (visited.kind == BoardModel::Kind::Wall) return false;
        int& mark = marks[static_cast<std::size_t>(slot)];
        if (mark == area) return false;
        mark = area;
        if (visited.kind == BoardModel::Kind::Space) {
            queue[queueEnd++] = slot;
            reached[static_cast<std::size_t>(visited.cell)] = 1;
            return false;
        }
        for (std::size_t k = 0; k < seenCount; ++k) {
            if (seen[k].number == visited.blockNumber) {
                pair = {visited.cell, seen[k].cell};
                return true;
            }
        }
        seen[seenCount++] = {visited.blockNumber, visited.cell};
        return false;
    }
};

// Whether the remainder of `value` divided by 1 is not 0 (as fmod gives it: NaN for an infinite
// or NaN value, which is not 0 either), without the library call.
bool HasFraction(float value) { return std::isinf(value) || value != std::trunc(value); }

void ClearWorkingSets(MainScript& main) {
    main.queue.clear();
    main.allLocations.clear();
    main.neighbours.clear();
    main.neighbourNumbers.clear();
}

}  // namespace

void turn::StartSearch(MainScript& main) {
    main.shakeTiles.clear();
    main.helpShakeTimer = 0;
    main.isLegalMove = false;
    main.allSpaces.clear();
    main.allLocationsStatic.clear();
    if (!main.allBlocks.empty() && main.allBlocks.front()) {
        const Vec3& first = main.allBlocks.front()->transform.localPosition;
        main.gridOffsetX = HasFraction(first.x) ? 1 : 0;
        main.gridOffsetY = HasFraction(first.y) ? 1 : 0;
    }
}

namespace turn {

void MoveSearch::Run() {
    Begin();
    main_.allLocationsStatic.assign(board_.Positions().begin(), board_.Positions().end());
    ClearWorkingSets(main_);
    if (!FindAdjacentPair()) FindAreaPair();
    WriteUnreachedSpaces();
}

void MoveSearch::Begin() {
    const std::size_t cellCount = static_cast<std::size_t>(board_.CellCount());
    const std::size_t slotCount = static_cast<std::size_t>(board_.SlotCount());
    reached_.Assign(cellCount, 0);
    handledBy_.Assign(slotCount, 0);
    if (board_.HasSharedPositions()) handledCount_.assign(slotCount, 0);
    queue_.Resize(slotCount + cellCount);
    seen_.Resize(cellCount);
    queueEnd_ = 0;
    seenCount_ = 0;
    nextStart_ = 0;
    area_ = 0;
}

bool MoveSearch::FindAdjacentPair() {
    if (!board_.MayHaveEqualNeighbours()) return false;
    const int count = board_.CellCount();
    for (int i = 0; i < count; ++i) {
        const BoardModel::CellState& cell = board_.CellAt(i);
        if (cell.kind != BoardModel::Kind::Block || cell.centre == kNone) continue;
        for (int n : board_.NeighbourSlots(cell.centre)) {
            const BoardModel::Slot& slot = board_.SlotAt(n);
            if (slot.blockNumber == cell.number) {
                Record(slot.cell, i);
                return true;
            }
        }
    }
    return false;
}

bool MoveSearch::FindAreaPair() {
    for (int start = NextAreaStart(); start != kNone; start = NextAreaStart()) {
        const int centre = board_.CellAt(start).centre;
        const bool isFound = centre == kNone ? FloodArea(start, {kNone, kNone, kNone, kNone})
                             : board_.HasSharedPositions() ? FloodArea(start, board_.NeighbourSlots(centre))
                                                           : FloodOwnPositions(start, centre);
        if (isFound) return true;
    }
    return false;
}

bool MoveSearch::FloodArea(int startCell, const std::array<int, 4>& startNeighbours) {
    StartArea(startCell);
    if (Expand(startNeighbours)) return true;
    for (std::size_t head = 0; head < queueEnd_; ++head) {
        if (Expand(board_.NeighbourSlots(queue_.at(head)))) return true;
    }
    return false;
}

// FloodArea from a start cell's centre slot, on a board where every cell has a position of its
// own: each slot is one cell, taken once per area (its mark raised to the area). The start's
// centre first, then the queued slots: all centre slots, so their neighbour slots lie inside the
// grid.
bool MoveSearch::FloodOwnPositions(int startCell, int startCentre) {
    StartArea(startCell);
    OwnPositionsFlood flood{CheckedSpan<const BoardModel::Slot>(board_.Slots()),
                            CheckedSpan<int>(handledBy_),
                            CheckedSpan<int>(queue_),
                            CheckedSpan<std::uint8_t>(reached_),
                            CheckedSpan<SeenNumber>(seen_),
                            area_};
    const int w = board_.Width();
    bool isFound = false;
    // The four neighbours are written out one by one, in visiting order, so that each has its
    // own branches to predict.
    for (std::size_t next = 0; next <= flood.queueEnd && !isFound; ++next) {
        const int centre = next == 0 ? startCentre : flood.queue[next - 1];
        isFound = flood.Visit(centre - 1) || flood.Visit(centre - w) || flood.Visit(centre + w) ||
                  flood.Visit(centre + 1);
    }
    queueEnd_ = flood.queueEnd;
    seenCount_ = flood.seenCount;
    if (isFound) Record(flood.pair.first, flood.pair.second);
    return isFound;
}

int MoveSearch::FirstUnreachedSpaceAt(Vec2 position) const {
    for (int cell : board_.Spaces()) {
        if (reached_.at(static_cast<std::size_t>(cell)) == 0 &&
            board_.Positions().at(static_cast<std::size_t>(cell)) == position) {
            return cell;
        }
    }
    return kNone;
}

void MoveSearch::WriteUnreachedSpaces() const {
    main_.allSpaces.clear();
    for (int cell : board_.Spaces()) {
        if (reached_.at(static_cast<std::size_t>(cell)) == 0) {
            main_.allSpaces.push_back(board_.Positions().at(static_cast<std::size_t>(cell)));
        }
    }
}

// The first free empty cell in board order that no area reached.
int MoveSearch::NextAreaStart() {
    const std::vector<int>& spaces = board_.Spaces();
    while (nextStart_ < spaces.size() && reached_.at(static_cast<std::size_t>(spaces[nextStart_])) != 0) {
        ++nextStart_;
    }
    return nextStart_ < spaces.size() ? spaces[nextStart_] : kNone;
}

void MoveSearch::StartArea(int startCell) {
    ++area_;
    seenCount_ = 0;
    queueEnd_ = 0;
    if (startCell != kNone) reached_.at(static_cast<std::size_t>(startCell)) = 1;
}

// Takes the slot for this area: false when the area has already handled every cell there, or
// the slot is never entered. (The start cell's own slot is not taken when its area starts: a
// neighbour may queue it once more, and expanding it again finds nothing new.)
bool MoveSearch::Take(int slot) {
    if (board_.SlotAt(slot).kind == BoardModel::Kind::Wall) return false;
    const std::size_t at = static_cast<std::size_t>(slot);
    int& handledBy = handledBy_.at(at);
    if (!board_.HasSharedPositions()) {
        if (handledBy == area_) return false;
        handledBy = area_;
        return true;
    }
    int& handled = handledCount_.at(at);
    if (handledBy != area_) {
        handledBy = area_;
        handled = 0;
    }
    if (handled >= board_.SlotAt(slot).count) return false;
    handled += 1;
    return true;
}

// The first free empty cell at the slot's position that no area reached yet is reached.
void MoveSearch::Reach(int slot) {
    for (int cell = board_.SlotAt(slot).cell; cell != kNone; cell = board_.CellAt(cell).nextAtPosition) {
        std::uint8_t& isReached = reached_.at(static_cast<std::size_t>(cell));
        if (board_.CellAt(cell).kind == BoardModel::Kind::Space && isReached == 0) {
            isReached = 1;
            return;
        }
    }
}

// A free block the area came to: the second one of a number makes the pair.
bool MoveSearch::MeetBlock(const BoardModel::Slot& slot) {
    for (std::size_t k = 0; k < seenCount_; ++k) {
        const SeenNumber& seen = seen_.at(k);
        if (seen.number == slot.blockNumber) {
            Record(slot.cell, seen.cell);
            return true;
        }
    }
    seen_.at(seenCount_++) = {slot.blockNumber, slot.cell};
    return false;
}

bool MoveSearch::Expand(const std::array<int, 4>& neighbourSlots) {
    for (int n : neighbourSlots) {
        if (n == kNone || !Take(n)) continue;
        const BoardModel::Slot& slot = board_.SlotAt(n);
        if (slot.kind == BoardModel::Kind::Space) {
            queue_.at(queueEnd_++) = n;
            Reach(n);
        } else if (MeetBlock(slot)) {  // a free block (walls are never taken)
            return true;
        }
    }
    return false;
}

void MoveSearch::Record(int first, int second) {
    main_.shakeTiles.push_back(main_.allBlocks.at(static_cast<std::size_t>(first)));
    main_.shakeTiles.push_back(main_.allBlocks.at(static_cast<std::size_t>(second)));
    main_.isLegalMove = true;
}

}  // namespace turn

void MainScript::BeginPF() {
    turn::StartSearch(*this);
    boardModel.Read(*this);
    turn::MoveSearch(*this, boardModel).Run();
    turn::EndWithoutMoves(*this);
}

// The stages on their own (BeginPF runs them together): each reads the board afresh.
void MainScript::TestNeighbours() {
    boardModel.Read(*this);
    turn::MoveSearch search(*this, boardModel);
    search.Begin();
    allLocationsStatic.assign(boardModel.Positions().begin(), boardModel.Positions().end());
    search.FindAdjacentPair();
}

void MainScript::PathFinding() {
    boardModel.Read(*this);
    turn::MoveSearch search(*this, boardModel);
    search.Begin();
    allLocationsStatic.assign(boardModel.Positions().begin(), boardModel.Positions().end());
    ClearWorkingSets(*this);
    if (!isLegalMove) search.FindAreaPair();
    search.WriteUnreachedSpaces();
    turn::EndWithoutMoves(*this);
}

void MainScript::FindNeighbours(Vec2 nodePos) {
    boardModel.Read(*this);
    turn::MoveSearch search(*this, boardModel);
    search.Begin();
    allLocationsStatic.assign(boardModel.Positions().begin(), boardModel.Positions().end());
    ClearWorkingSets(*this);
    // The start leaves the free empty cells to examine: the first one exactly at nodePos.
    search.FloodArea(search.FirstUnreachedSpaceAt(nodePos), boardModel.NeighbourSlotsOf(nodePos));
    search.WriteUnreachedSpaces();
}

}  // namespace mt
