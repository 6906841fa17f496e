// The move search (see move_search.h) and the controller's entry points to it. BeginPF reads
// the board into the controller's BoardModel and runs both stages on it; when nothing is left
// at a quiet moment the level ends (game_over.cpp). The flood's working lists on the controller
// (`allLocations`, `queue`, `neighbours`, `neighbourNumbers`) are kept in the search's own
// arrays while it runs and are left empty.
#include "turn/move_search.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "game/main_script.h"
#include "turn/game_over.h"

namespace mt {

namespace {

using turn::BoardModel;
constexpr int kNone = BoardModel::kNone;
// A slot's mark before any area: open (the first cell there is free), or never to be entered.
constexpr int kOpen = 0;
constexpr int kClosed = std::numeric_limits<int>::max();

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
        main.gridOffsetX = std::fmod(first.x, 1.0f) != 0 ? 1 : 0;
        main.gridOffsetY = std::fmod(first.y, 1.0f) != 0 ? 1 : 0;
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
    reached_.assign(cellCount, 0);
    handledBy_.resize(slotCount);
    for (std::size_t s = 0; s < slotCount; ++s) {
        handledBy_[s] = board_.SlotAt(static_cast<int>(s)).kind == BoardModel::Kind::Wall ? kClosed : kOpen;
    }
    if (board_.HasSharedPositions()) handledCount_.assign(slotCount, 0);
    if (queue_.size() < slotCount + cellCount) queue_.resize(slotCount + cellCount);
    if (seen_.size() < cellCount) seen_.resize(cellCount);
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
    const CheckedSpan<const BoardModel::Slot> slots(board_.Slots());
    const CheckedSpan<int> marks(handledBy_);
    const CheckedSpan<int> queue(queue_);
    const CheckedSpan<std::uint8_t> reached(reached_);
    const CheckedSpan<SeenNumber> seen(seen_);
    const int area = area_;
    std::size_t queueEnd = 0;
    std::size_t seenCount = 0;
    std::pair<int, int> pair{kNone, kNone};
    // One neighbour slot: an open free empty cell joins the queue, an open free block is met;
    // true when it is the second block of its number.
    const auto visit = [&](int slot) {
        int& mark = marks[static_cast<std::size_t>(slot)];
        if (mark >= area) return false;
        mark = area;
        const BoardModel::Slot& visited = slots[static_cast<std::size_t>(slot)];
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
    };
    const int w = board_.Width();
    bool isFound = false;
    for (std::size_t next = 0; next <= queueEnd && !isFound; ++next) {
        const int centre = next == 0 ? startCentre : queue[next - 1];
        isFound = visit(centre - 1) || visit(centre - w) || visit(centre + w) || visit(centre + 1);
    }
    queueEnd_ = queueEnd;
    seenCount_ = seenCount;
    if (isFound) Record(pair.first, pair.second);
    return isFound;
}

int MoveSearch::FirstUnreachedSpaceAt(Vec2 position) const {
    const int count = board_.CellCount();
    for (int i = 0; i < count; ++i) {
        if (board_.CellAt(i).kind == BoardModel::Kind::Space && reached_.at(static_cast<std::size_t>(i)) == 0 &&
            board_.Positions().at(static_cast<std::size_t>(i)) == position) {
            return i;
        }
    }
    return kNone;
}

void MoveSearch::WriteUnreachedSpaces() const {
    main_.allSpaces.clear();
    const int count = board_.CellCount();
    for (int i = 0; i < count; ++i) {
        if (board_.CellAt(i).kind == BoardModel::Kind::Space && reached_.at(static_cast<std::size_t>(i)) == 0) {
            main_.allSpaces.push_back(board_.Positions().at(static_cast<std::size_t>(i)));
        }
    }
}

// The first free empty cell in board order that no area reached.
int MoveSearch::NextAreaStart() {
    const int count = board_.CellCount();
    while (nextStart_ < count && (board_.CellAt(nextStart_).kind != BoardModel::Kind::Space ||
                                  reached_.at(static_cast<std::size_t>(nextStart_)) != 0)) {
        ++nextStart_;
    }
    return nextStart_ < count ? nextStart_ : kNone;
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
    const std::size_t at = static_cast<std::size_t>(slot);
    int& handledBy = handledBy_.at(at);
    if (!board_.HasSharedPositions()) {
        if (handledBy >= area_) return false;
        handledBy = area_;
        return true;
    }
    if (handledBy == kClosed) return false;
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
