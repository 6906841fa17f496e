// The move search: can the player still draw a path? Two free blocks of one number that touch,
// or that both touch one connected area of free empty cells, make a path. The search records
// one such pair for the idle hint, and when nothing is left at a quiet moment the level is lost
// (tutorial level 2 is built again instead).
//
// The search runs at every finger lift, at every end of turn and for every spawn placement
// tried, so it is kept cheap: the board is read once into flat arrays (one entry per cell and
// a small grid of cell indices over the board's grid positions), and the first stage and the
// floods of the second stage run on those. The grid and each cell's blockScript are kept from
// one search to the next and checked at every search (SearchBoard, RememberedBlock); the
// numbers and free flags are read anew. The order in which cells are looked at, and so the
// hint pair, is the one a plain walk over the position lists gives: neighbours of (x, y) in the
// order (x - 1, y), (x, y - 1), (x, y + 1), (x + 1, y); empty areas in board order of their
// first free empty cell; breadth first inside an area.
//
// Lists kept on the controller: `allLocationsStatic` (every cell's grid position, aligned with
// `allBlocks`) and `allSpaces` (the free empty cells no examined area reached, in board order).
// The flood's working sets `allLocations`, `queue`, `neighbours` and `neighbourNumbers` are
// kept in the flat arrays while a search runs and are left empty.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/number_text.h"
#include "game/block_script.h"
#include "game/level_reader.h"
#include "game/main_script.h"
#include "progress/daily_challenge.h"
#include "scene/addresses.h"

namespace mt {

namespace {

constexpr int kNone = -1;
// Grid positions further out than this are not read as integers (such a cell touches nothing).
constexpr float kPositionLimit = 1048576.0f;
constexpr long long kIntegerLimit = 1048576;
// Up to this many positions across, a row (column) of the search grid spans the positions
// directly; a wider spread, never seen on a board of at most 10 x 10, is packed.
constexpr long long kMaxDirectSpan = 64;

enum class CellKind : std::uint8_t {
    Wall,   // not free (on a committed path), or a number below 0
    Space,  // free and empty
    Block,  // free and numbered
};

// A grid position read as integers, truncated toward zero.
struct GridPoint {
    int x = 0;
    int y = 0;
    bool isValid = false;     // inside the readable range
    bool isIntegral = false;  // the position is exactly (x, y): a neighbour can find it
};

// Reads `position` into `point` (written in place: the search reads every cell's position).
[[gnu::always_inline]] inline void ReadGridPoint(Vec2 position, GridPoint& point) {
    point.isValid = std::fabs(position.x) < kPositionLimit && std::fabs(position.y) < kPositionLimit;
    point.x = point.isValid ? static_cast<int>(position.x) : 0;
    point.y = point.isValid ? static_cast<int>(position.y) : 0;
    point.isIntegral =
        point.isValid && static_cast<float>(point.x) == position.x && static_cast<float>(point.y) == position.y;
}

GridPoint ReadGridPoint(Vec2 position) {
    GridPoint point;
    ReadGridPoint(position, point);
    return point;
}

// The four neighbour offsets, in the order the search visits them.
constexpr int kNeighbourDx[4] = {-1, 0, 0, 1};
constexpr int kNeighbourDy[4] = {0, -1, 1, 0};

// An array seen by the search's hot loops, every index checked. The bounds are held here, so a
// check is one compare (a vector's `at` loads them again after every store through a
// reference).
// The throw is one shared call, kept out of the loops that index.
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

// One axis of the search grid: grid coordinates to slot coordinates. Coordinates one apart get
// slots one apart, and there is an unused slot before and after every run of consecutive
// coordinates, so the slots next to a slot always hold exactly the positions next to it.
class AxisMap {
public:
    // `lowest` and `highest` bound the coordinates; `values` (filled only when the spread is
    // wider than kMaxDirectSpan) holds them all.
    static bool IsDirect(int lowest, int highest) {
        return static_cast<long long>(highest) - lowest < kMaxDirectSpan;
    }
    void BuildDirect(int lowest, int highest) {
        isDirect_ = true;
        lowest_ = lowest;
        highest_ = highest;
        span_ = highest - lowest + 3;
    }
    bool IsDirect() const { return isDirect_; }
    void BuildPacked(std::vector<int>& values) {
        isDirect_ = false;
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        values_ = values;
        slots_.assign(values_.size(), 1);
        for (std::size_t k = 1; k < values_.size(); ++k) {
            const bool isNext = static_cast<long long>(values_[k]) - values_[k - 1] == 1;
            slots_[k] = slots_[k - 1] + (isNext ? 1 : 2);
        }
        span_ = slots_.empty() ? 2 : slots_.back() + 2;
    }
    // The slot of a coordinate, or kNone when no position has it.
    int SlotOf(int value) const {
        if (isDirect_) {
            return value >= lowest_ && value <= highest_ ? value - lowest_ + 1 : kNone;
        }
        const auto it = std::lower_bound(values_.begin(), values_.end(), value);
        if (it == values_.end() || *it != value) return kNone;
        return slots_.at(static_cast<std::size_t>(it - values_.begin()));
    }
    // Slots along the axis, the unused ones at both ends included.
    int Span() const { return span_; }

private:
    bool isDirect_ = true;
    int lowest_ = 0;
    int highest_ = -1;
    int span_ = 2;
    std::vector<int> values_;
    std::vector<int> slots_;
};

// A cell's blockScript, remembered from one search to the next so that a search does not look
// through the components of a hundred cells. It is used only for the very object it was found
// on (the same address and serial, so not a later object at the same address); components are
// only ever added and live as long as their object, so it is still there and still the object's
// first blockScript. Any other cell is looked up again.
class RememberedBlock {
public:
    // The blockScript of `cell` (throws, as BlockOf does, for a cell without one).
    const blockScript& Of(Cell* cell) {
        if (cell && cell == cell_ && cell->Serial() == serial_) return *block_;
        return Find(cell);
    }

private:
    // The first component of exactly the type blockScript, remembered; anything else is left
    // to BlockOf.
    const blockScript& Find(Cell* cell) {
        *this = RememberedBlock{};
        if (cell) {
            for (const auto& component : cell->Components()) {
                if (component && component->TypeKey() == ComponentKeyOf<blockScript>()) {
                    cell_ = cell;
                    serial_ = cell->Serial();
                    block_ = static_cast<const blockScript*>(component.get());
                    return *block_;
                }
            }
        }
        return BlockOf(cell);
    }

    const Cell* cell_ = nullptr;  // null: nothing remembered
    std::uint64_t serial_ = 0;
    const blockScript* block_ = nullptr;
};

// The board as the search sees it: one entry per cell, and a grid of slots over the cells'
// grid positions. A cell whose grid position is exactly a pair of integers sits in the slot of
// that position (cells sharing one position, only on a malformed board, are chained in board
// order); every cell with a readable position has a centre slot, whose four neighbour slots
// are the positions next to it.
//
// Cells move only while a board is built, so the layout, everything that follows from the
// positions alone (grid points, the slot grid, which cell heads which slot, the chains), is
// kept from one search to the next. It is built again when a cell's position differs from the
// one it was built from, or the number of cells changed. What the cells hold, their numbers
// and whether they are free, is read at every search.
class SearchBoard {
public:
    struct CellInfo {
        GridPoint point;
        int centre = kNone;      // slot of the truncated grid position
        int head = kNone;        // the slot this cell is the first cell of, else kNone
        int nextInSlot = kNone;  // the next cell in board order at the same position
        int number = 0;
        CellKind kind = CellKind::Wall;
    };
    // A slot shows the first cell at its position: its number and kind are that cell's.
    struct Slot {
        int cell = kNone;  // the first cell in board order at this position
        int count = 0;     // cells at this position
        int number = 0;
        CellKind kind = CellKind::Wall;
    };
    // A slot's mark before any area: open (a free cell is there) or never to be looked at.
    static constexpr int kOpen = 0;
    static constexpr int kClosed = std::numeric_limits<int>::max();

    void Read(MainScript& main) {
        ReadCells(main);
        if (!hasLayout_) BuildLayout();
        WriteSlots();
    }

    int CellCount() const { return static_cast<int>(cells_.size()); }
    const CellInfo& CellAt(int cell) const { return cells_.at(static_cast<std::size_t>(cell)); }
    int SlotCount() const { return static_cast<int>(slots_.size()); }
    const Slot& SlotAt(int slot) const { return slots_.at(static_cast<std::size_t>(slot)); }
    const std::vector<Slot>& Slots() const { return slots_; }
    // The steps from a slot to its neighbour slots, in visiting order.
    const std::array<int, 4>& Offsets() const { return offsets_; }
    // Per slot: kOpen where a free cell sits (the first one there), kClosed elsewhere.
    const std::vector<int>& Marks() const { return marks_; }
    // No two cells share a grid position (every board the game builds).
    bool IsRegular() const { return isRegular_; }

    // The first free block next to the centre slot whose number is `number` (at least 1),
    // neighbours in visiting order; kNone when there is none.
    int EqualNeighbour(int centre, int number) const {
        const std::size_t c = static_cast<std::size_t>(centre);
        const std::size_t w = static_cast<std::size_t>(width_);
        // Every centre has a slot on each side inside the grid.
        const bool isLeft = pairNumbers_.at(c - 1) == number;
        const bool isBelow = pairNumbers_.at(c - w) == number;
        const bool isAbove = pairNumbers_.at(c + w) == number;
        const bool isRight = pairNumbers_.at(c + 1) == number;
        if (!(isLeft | isBelow | isAbove | isRight)) return kNone;
        const std::size_t at = isLeft ? c - 1 : isBelow ? c - w : isAbove ? c + w : c + 1;
        return slots_.at(at).cell;
    }

    // Whether the first stage can find anything: false when no two free blocks heading their
    // slots are equal neighbours and every free block with a centre heads its slot (a block off
    // the whole-number grid or behind another cell at its position is left to the first stage).
    // Looking at each pair of neighbour slots once, to the right and above, covers every pair.
    bool HasAdjacentCandidates() const {
        if (blockCount_ < 2) return false;
        if (hasLooseBlock_) return true;
        const CheckedSpan<const int> numbers(pairNumbers_);
        const std::size_t w = static_cast<std::size_t>(width_);
        // The last row of slots holds no cell, so it is left out and the slots to the right and
        // above stay inside the grid (the slot after a row's last one, the next row's first,
        // holds no cell either).
        const std::size_t last = pairNumbers_.size() > w ? pairNumbers_.size() - w : 0;
        for (std::size_t s = 0; s < last; ++s) {
            const int number = numbers[s];
            if (number != 0 && (number == numbers[s + 1] || number == numbers[s + w])) return true;
        }
        return false;
    }

    // The four neighbour slots of a centre slot, in visiting order.
    std::array<int, 4> NeighboursOf(int centre) const {
        return {centre + offsets_[0], centre + offsets_[1], centre + offsets_[2],
                centre + offsets_[3]};
    }
    // The four neighbour slots of any grid point (kNone where no cell can be).
    std::array<int, 4> NeighboursOf(const GridPoint& point) const {
        std::array<int, 4> slots{kNone, kNone, kNone, kNone};
        if (!point.isValid) return slots;
        for (std::size_t n = 0; n < 4; ++n) {
            const long long x = static_cast<long long>(point.x) + kNeighbourDx[n];
            const long long y = static_cast<long long>(point.y) + kNeighbourDy[n];
            if (std::llabs(x) < kIntegerLimit && std::llabs(y) < kIntegerLimit) {
                slots[n] = SlotAt(static_cast<int>(x), static_cast<int>(y));
            }
        }
        return slots;
    }
    // The free empty cells in board order.
    const std::vector<int>& Spaces() const { return spaces_; }

private:
    // Every cell's number, kind and grid position (also into allLocationsStatic); a position
    // other than the one the layout was built from drops the layout.
    void ReadCells(MainScript& main) {
        const std::size_t count = main.allBlocks.size();
        if (count != positions_.size()) {
            hasLayout_ = false;
            positions_.resize(count);
        }
        cells_.resize(count);
        blocks_.resize(count);
        spaces_.clear();
        main.allLocationsStatic.clear();
        main.allLocationsStatic.reserve(count);
        const CheckedSpan<RememberedBlock> blocks(blocks_);
        const CheckedSpan<Vec2> positions(positions_);
        const CheckedSpan<CellInfo> cells(cells_);
        const float offsetX = 0.5f * static_cast<float>(main.gridOffsetX);
        const float offsetY = 0.5f * static_cast<float>(main.gridOffsetY);
        std::size_t blockCount = 0;
        for (std::size_t i = 0; i < count; ++i) {
            Cell* cell = main.allBlocks[i];
            const blockScript& block = blocks[i].Of(cell);
            const Vec3& local = cell->transform.localPosition;
            const Vec2 position{local.x + offsetX, local.y + offsetY};
            main.allLocationsStatic.push_back(position);
            // Equal positions read as the same grid point (also 0 and -0; NaN never compares
            // equal, so such a board is laid out at every search).
            if (!(position == positions[i])) {
                positions[i] = position;
                hasLayout_ = false;
            }
            CellInfo& info = cells[i];
            info.number = block.number;
            info.kind = !block.isFree ? CellKind::Wall
                        : block.number == 0 ? CellKind::Space
                        : block.number >= 1 ? CellKind::Block
                                            : CellKind::Wall;
            if (info.kind == CellKind::Space) spaces_.push_back(static_cast<int>(i));
            blockCount += info.kind == CellKind::Block ? 1 : 0;
        }
        blockCount_ = blockCount;
    }

    // The layout from `positions_`: grid points, the slot grid, and which cell heads each slot.
    void BuildLayout() {
        const std::size_t count = cells_.size();
        bool hasPoint = false;
        int minX = 0, maxX = 0, minY = 0, maxY = 0;
        for (std::size_t i = 0; i < count; ++i) {
            CellInfo& info = cells_[i];
            ReadGridPoint(positions_[i], info.point);
            info.centre = kNone;
            info.head = kNone;
            info.nextInSlot = kNone;
            if (!info.point.isValid) continue;
            if (!hasPoint) {
                minX = maxX = info.point.x;
                minY = maxY = info.point.y;
                hasPoint = true;
            }
            minX = std::min(minX, info.point.x);
            maxX = std::max(maxX, info.point.x);
            minY = std::min(minY, info.point.y);
            maxY = std::max(maxY, info.point.y);
        }
        BuildAxis(xMap_, minX, maxX, hasPoint, &GridPoint::x);
        BuildAxis(yMap_, minY, maxY, hasPoint, &GridPoint::y);
        width_ = xMap_.Span();
        const std::size_t slotCount = static_cast<std::size_t>(width_) * static_cast<std::size_t>(yMap_.Span());
        // Slots no cell heads keep these for as long as the layout lasts.
        slots_.assign(slotCount, Slot{});
        pairNumbers_.assign(slotCount, 0);
        marks_.assign(slotCount, kClosed);
        offsets_ = {-1, -width_, width_, 1};
        isRegular_ = true;
        const bool isDirect = xMap_.IsDirect() && yMap_.IsDirect();
        for (std::size_t i = 0; i < count; ++i) {
            CellInfo& info = cells_[i];
            if (!info.point.isValid) continue;
            info.centre = isDirect ? (info.point.y - minY + 1) * width_ + (info.point.x - minX + 1)
                                   : SlotAt(info.point.x, info.point.y);
            if (!info.point.isIntegral) continue;
            Slot& slot = slots_.at(static_cast<std::size_t>(info.centre));
            if (slot.count == 0) {
                slot.cell = static_cast<int>(i);
                info.head = info.centre;
            } else {
                isRegular_ = false;
                int last = slot.cell;
                while (cells_.at(static_cast<std::size_t>(last)).nextInSlot != kNone) {
                    last = cells_.at(static_cast<std::size_t>(last)).nextInSlot;
                }
                cells_.at(static_cast<std::size_t>(last)).nextInSlot = static_cast<int>(i);
            }
            slot.count += 1;
        }
        hasLayout_ = true;
    }

    // What this search sees in each slot a cell heads: that cell's number and kind, its number
    // where a free block can pair, and whether the floods may enter.
    void WriteSlots() {
        const CheckedSpan<Slot> slots(slots_);
        const CheckedSpan<int> pairNumbers(pairNumbers_);
        const CheckedSpan<int> marks(marks_);
        bool hasLooseBlock = false;
        for (const CellInfo& info : cells_) {
            if (info.head == kNone) {
                hasLooseBlock |= info.kind == CellKind::Block && info.centre != kNone;
                continue;
            }
            const std::size_t at = static_cast<std::size_t>(info.head);
            Slot& slot = slots[at];
            slot.number = info.number;
            slot.kind = info.kind;
            pairNumbers[at] = info.kind == CellKind::Block ? info.number : 0;
            marks[at] = info.kind == CellKind::Wall ? kClosed : kOpen;
        }
        hasLooseBlock_ = hasLooseBlock;
    }

    void BuildAxis(AxisMap& map, int lowest, int highest, bool hasPoint, int GridPoint::*coordinate) {
        if (!hasPoint) {
            map.BuildDirect(0, -1);
        } else if (AxisMap::IsDirect(lowest, highest)) {
            map.BuildDirect(lowest, highest);
        } else {
            values_.clear();
            for (const CellInfo& info : cells_) {
                if (info.point.isValid) values_.push_back(info.point.*coordinate);
            }
            map.BuildPacked(values_);
        }
    }
    // The slot of the position (x, y), or kNone when no cell has that position's row or column.
    int SlotAt(int x, int y) const {
        const int sx = xMap_.SlotOf(x);
        const int sy = yMap_.SlotOf(y);
        return sx == kNone || sy == kNone ? kNone : sy * width_ + sx;
    }

    std::vector<RememberedBlock> blocks_;
    std::vector<CellInfo> cells_;
    std::vector<int> spaces_;
    // The layout, and the positions it was built from.
    bool hasLayout_ = false;
    std::vector<Vec2> positions_;
    std::vector<Slot> slots_;
    std::vector<int> pairNumbers_;  // per slot: the number of a free block there, else 0
    std::vector<int> marks_;
    std::vector<int> values_;
    AxisMap xMap_;
    AxisMap yMap_;
    int width_ = 0;
    std::array<int, 4> offsets_{};
    bool isRegular_ = true;
    // This search: the free blocks, and whether one has a centre slot that it does not head.
    std::size_t blockCount_ = 0;
    bool hasLooseBlock_ = false;
};

// The working arrays of one search: which free empty cells an area has reached, which
// positions the current area has handled, its queue and the numbers it met.
struct SearchState {
    struct SeenNumber {
        int number = 0;
        int cell = 0;
    };

    SearchBoard board;
    std::vector<std::uint8_t> reached;
    // Per slot: the last area that handled it (kClosed: never looked at). On a board with
    // cells sharing positions, `handledCount` says how many of them that area handled.
    std::vector<int> handledBy;
    std::vector<int> handledCount;
    // The current area's queue of slots, `queueEnd` long. A slot is queued at most once for
    // each cell at its position, so it never holds more than the slots and cells together.
    std::vector<int> queue;
    std::size_t queueEnd = 0;
    // The first block of each number the current area met, `seenCount` of them (no more than
    // there are cells).
    std::vector<SeenNumber> seen;
    std::size_t seenCount = 0;
    std::size_t nextSpace = 0;
    int area = 0;

    void Begin(MainScript& main) {
        board.Read(main);
        reached.assign(static_cast<std::size_t>(board.CellCount()), 0);
        handledBy = board.Marks();
        if (!board.IsRegular()) handledCount.assign(handledBy.size(), 0);
        const std::size_t capacity = static_cast<std::size_t>(board.SlotCount() + board.CellCount());
        if (queue.size() < capacity) queue.resize(capacity);
        queueEnd = 0;
        const std::size_t cellCount = static_cast<std::size_t>(board.CellCount());
        if (seen.size() < cellCount) seen.resize(cellCount);
        seenCount = 0;
        nextSpace = 0;
        area = 0;
    }
};

// The working part of one area's flood on a board where no two cells share a position, with
// the arrays it touches held as checked spans. A slot is open to the area while its mark is
// below the area's number (walls and gaps are kClosed), so taking it is raising its mark to the
// area, and each slot is queued at most once per area.
class RegularFlood {
public:
    RegularFlood(const SearchBoard& board, SearchState& state)
        : slots_(board.Slots()),
          marks_(state.handledBy),
          queue_(state.queue),
          seen_(state.seen),
          reached_(state.reached) {}

    // A new area, numbered `area`: nothing queued or met yet.
    void Start(int area) {
        area_ = area;
        queueEnd_ = 0;
        seenCount_ = 0;
        pair_ = {kNone, kNone};
    }

    // Expand for one neighbour slot: an open free empty cell joins the queue, an open free
    // block is met. True when that block is the second of its number (Pair says which).
    [[gnu::always_inline]] bool Visit(int slot) {
        const std::size_t n = static_cast<std::size_t>(slot);
        int& mark = marks_[n];
        if (mark >= area_) return false;
        mark = area_;
        const SearchBoard::Slot& visited = slots_[n];
        if (visited.kind == CellKind::Space) {
            queue_[queueEnd_++] = slot;
            reached_[static_cast<std::size_t>(visited.cell)] = 1;
            return false;
        }
        // A free block (walls are never open).
        for (std::size_t k = 0; k < seenCount_; ++k) {
            if (seen_[k].number == visited.number) {
                pair_ = {visited.cell, seen_[k].cell};
                return true;
            }
        }
        seen_[seenCount_++] = {visited.number, visited.cell};
        return false;
    }

    std::size_t QueueEnd() const { return queueEnd_; }
    int Queued(std::size_t k) const { return queue_[k]; }
    // [later found, earlier found] once Visit found the pair.
    std::pair<int, int> Pair() const { return pair_; }

private:
    CheckedSpan<const SearchBoard::Slot> slots_;
    CheckedSpan<int> marks_;
    CheckedSpan<int> queue_;
    CheckedSpan<SearchState::SeenNumber> seen_;
    CheckedSpan<std::uint8_t> reached_;
    int area_ = 0;
    std::size_t queueEnd_ = 0;
    std::size_t seenCount_ = 0;
    std::pair<int, int> pair_{kNone, kNone};
};

// Runs the stages of one search on its state.
class MoveSearch {
public:
    MoveSearch(MainScript& main, SearchState& state)
        : main_(main), s_(state), board_(state.board), isRegular_(state.board.IsRegular()) {}

    // The first stage: two equal free blocks side by side. Records [neighbour, cell].
    bool FindAdjacentPair() {
        if (!board_.HasAdjacentCandidates()) return false;
        const int count = board_.CellCount();
        for (int i = 0; i < count; ++i) {
            const SearchBoard::CellInfo& cell = board_.CellAt(i);
            if (cell.kind != CellKind::Block || cell.centre == kNone) continue;
            const int j = board_.EqualNeighbour(cell.centre, cell.number);
            if (j != kNone) {
                Record(j, i);
                return true;
            }
        }
        return false;
    }

    // The second stage: one area after the other, each started at the first free empty cell
    // in board order that no earlier area reached, until a pair turns up.
    bool FindAreaPair() {
        // The arrays keep their size through the search, so one RegularFlood serves every area.
        RegularFlood flood(board_, s_);
        for (int start = NextAreaStart(); start != kNone; start = NextAreaStart()) {
            const int centre = board_.CellAt(start).centre;
            const bool isFound = centre == kNone ? FloodArea(start, {kNone, kNone, kNone, kNone})
                                 : isRegular_    ? FloodRegular(flood, start, centre)
                                                 : FloodArea(start, board_.NeighboursOf(centre));
            if (isFound) return true;
        }
        return false;
    }

    // Floods one area: the start cell (kNone: none) leaves the unreached spaces and the start's
    // neighbour slots are looked at first. Records [later found, earlier found] on the first
    // second block of one number.
    bool FloodArea(int startCell, const std::array<int, 4>& startNeighbours) {
        StartArea(startCell);
        if (Expand(startNeighbours)) return true;
        for (std::size_t head = 0; head < s_.queueEnd; ++head) {
            if (Expand(board_.NeighboursOf(s_.queue.at(head)))) return true;
        }
        return false;
    }

    // The free empty cells no area reached, in board order.
    void WriteUnreachedSpaces() const {
        main_.allSpaces.clear();
        for (int cell : board_.Spaces()) {
            if (s_.reached.at(static_cast<std::size_t>(cell)) == 0) {
                main_.allSpaces.push_back(main_.allLocationsStatic.at(static_cast<std::size_t>(cell)));
            }
        }
    }

private:
    int NextAreaStart() {
        const std::vector<int>& spaces = board_.Spaces();
        while (s_.nextSpace < spaces.size() && s_.reached.at(static_cast<std::size_t>(spaces[s_.nextSpace])) != 0) {
            ++s_.nextSpace;
        }
        return s_.nextSpace < spaces.size() ? spaces[s_.nextSpace] : kNone;
    }

    void StartArea(int startCell) {
        ++s_.area;
        s_.seenCount = 0;
        s_.queueEnd = 0;
        if (startCell != kNone) s_.reached.at(static_cast<std::size_t>(startCell)) = 1;
    }

    void Record(int first, int second) {
        main_.shakeTiles.push_back(main_.allBlocks.at(static_cast<std::size_t>(first)));
        main_.shakeTiles.push_back(main_.allBlocks.at(static_cast<std::size_t>(second)));
        main_.isLegalMove = true;
    }

    // Takes the slot for this area; false when the area already handled every cell there (or
    // there is no free cell there).
    bool Take(int slot) {
        const std::size_t at = static_cast<std::size_t>(slot);
        int& handledBy = s_.handledBy.at(at);
        if (isRegular_) {
            if (handledBy >= s_.area) return false;
            handledBy = s_.area;
            return true;
        }
        if (handledBy == SearchBoard::kClosed) return false;
        int& handled = s_.handledCount.at(at);
        if (handledBy != s_.area) {
            handledBy = s_.area;
            handled = 0;
        }
        if (handled >= board_.SlotAt(slot).count) return false;
        handled += 1;
        return true;
    }

    // The first free empty cell at the slot's position that no area reached yet is reached.
    void Reach(int slot) {
        for (int cell = board_.SlotAt(slot).cell; cell != kNone; cell = board_.CellAt(cell).nextInSlot) {
            std::uint8_t& isReached = s_.reached.at(static_cast<std::size_t>(cell));
            if (board_.CellAt(cell).kind == CellKind::Space && isReached == 0) {
                isReached = 1;
                return;
            }
        }
    }

    // A free block the area came to: the second one of a number makes the pair.
    bool MeetBlock(const SearchBoard::Slot& slot) {
        for (std::size_t k = 0; k < s_.seenCount; ++k) {
            const SearchState::SeenNumber& seen = s_.seen.at(k);
            if (seen.number == slot.number) {
                Record(slot.cell, seen.cell);
                return true;
            }
        }
        s_.seen.at(s_.seenCount++) = {slot.number, slot.cell};
        return false;
    }

    bool Expand(const std::array<int, 4>& neighbourSlots) {
        for (int n : neighbourSlots) {
            if (n == kNone || !Take(n)) continue;
            const SearchBoard::Slot& slot = board_.SlotAt(n);
            if (slot.kind == CellKind::Space) {
                s_.queue.at(s_.queueEnd++) = n;
                if (isRegular_) {
                    s_.reached.at(static_cast<std::size_t>(slot.cell)) = 1;
                } else {
                    Reach(n);
                }
                continue;
            }
            // A free block (walls are never taken).
            if (MeetBlock(slot)) return true;
        }
        return false;
    }

    // FloodArea from a start cell's centre slot, on a board where no two cells share a
    // position: the flood's hot loop (see RegularFlood).
    bool FloodRegular(RegularFlood& flood, int startCell, int startCentre) {
        StartArea(startCell);
        flood.Start(s_.area);
        const std::array<int, 4>& offsets = board_.Offsets();
        // The start's centre first, then the queued slots: all centre slots, so their
        // neighbour slots lie inside the grid. The four neighbours are written out one by one,
        // in visiting order, so that each has its own branches to predict.
        bool isFound = false;
        for (std::size_t next = 0; next <= flood.QueueEnd() && !isFound; ++next) {
            const int centre = next == 0 ? startCentre : flood.Queued(next - 1);
            isFound = flood.Visit(centre + offsets[0]) || flood.Visit(centre + offsets[1]) ||
                      flood.Visit(centre + offsets[2]) || flood.Visit(centre + offsets[3]);
        }
        if (isFound) Record(flood.Pair().first, flood.Pair().second);
        s_.queueEnd = flood.QueueEnd();
        return isFound;
    }

    MainScript& main_;
    SearchState& s_;
    const SearchBoard& board_;
    // No two cells share a position: a slot is one cell, handled once per area.
    bool isRegular_;
};

// The state of searches, kept from one search to the next so that its arrays are not
// allocated again.
SearchState& State() {
    static thread_local SearchState state;
    return state;
}

// The search BeginPF is running: its stages work on the board it read. Null outside BeginPF,
// where each stage reads the board itself.
thread_local MoveSearch* activeSearch = nullptr;

class ActiveSearchScope {
public:
    explicit ActiveSearchScope(MoveSearch& search) : previous_(activeSearch) { activeSearch = &search; }
    ~ActiveSearchScope() { activeSearch = previous_; }
    ActiveSearchScope(const ActiveSearchScope&) = delete;
    ActiveSearchScope& operator=(const ActiveSearchScope&) = delete;

private:
    MoveSearch* previous_;
};

void ClearWorkingSets(MainScript& main) {
    main.queue.clear();
    main.allLocations.clear();
    main.neighbours.clear();
    main.neighbourNumbers.clear();
}

void StartSearch(MainScript& main) {
    main.shakeTiles.clear();
    main.helpShakeTimer = 0;
    main.isLegalMove = false;
    main.allSpaces.clear();
    main.allLocationsStatic.clear();
    if (!main.allBlocks.empty()) {
        const Vec3& first = main.allBlocks.front()->transform.localPosition;
        main.gridOffsetX = std::fmod(first.x, 1.0f) != 0 ? 1 : 0;
        main.gridOffsetY = std::fmod(first.y, 1.0f) != 0 ? 1 : 0;
    }
}

TextLabel* GameOverLabel(const MainScript& main) {
    return main.scene.gameOverText ? main.scene.gameOverText->GetComponentInChildren<TextLabel>() : nullptr;
}

// The game-over text comes in: fade to 1 in 0.2 s, scale to 1 in 0.5 s.
void ShowGameOverText(MainScript& main) {
    if (TextLabel* label = GameOverLabel(main)) main.Tween().Fade(*label, 1, 0.2);
    if (main.scene.gameOverText) main.Tween().Scale(*main.scene.gameOverText, 1, 0.5);
}

void ShowIcon(MainScript& main, SceneObject* icon, double fadeSeconds, double scaleSeconds) {
    if (!icon) return;
    if (auto* sprite = icon->GetComponent<SpriteRenderer>()) main.Tween().Fade(*sprite, 0.75f, fadeSeconds);
    main.Tween().Scale(*icon, 0.45f, scaleSeconds);
}

}  // namespace

void MainScript::BeginPF() {
    StartSearch(*this);
    SearchState& state = State();
    state.Begin(*this);
    ClearWorkingSets(*this);
    MoveSearch search(*this, state);
    ActiveSearchScope scope(search);
    TestNeighbours();
    if (!isLegalMove) {
        PathFinding();
    } else {
        search.WriteUnreachedSpaces();
    }
}

void MainScript::TestNeighbours() {
    if (activeSearch) {
        activeSearch->FindAdjacentPair();
        return;
    }
    SearchState& state = State();
    state.Begin(*this);
    MoveSearch(*this, state).FindAdjacentPair();
}

void MainScript::PathFinding() {
    {
        std::optional<MoveSearch> own;
        MoveSearch* search = activeSearch;
        if (!search) {
            State().Begin(*this);
            search = &own.emplace(*this, State());
        }
        if (!isLegalMove) search->FindAreaPair();
        search->WriteUnreachedSpaces();
    }
    if (isLegalMove || spawnSpaceSearching) return;
    // Nothing left to draw, and nobody is drawing or spawning: the level is over.
    if (levelNumber == 2) {
        if (basesCompleted == 0 && levelManager) {
            GetEngine().StartRoutine(levelManager->NextLevel(2), levelManager);
        }
        if (TextLabel* label = GameOverLabel(*this)) label->SetText("One swipe\n<size=75%>Try again");
        ShowGameOverText(*this);
    } else if (basesCompleted == 0) {
        if (TextLabel* label = GameOverLabel(*this)) label->SetText("Game Over!\n<size=70%>No moves left");
        YouLost();
    }
}

void MainScript::FindNeighbours(Vec2 nodePos) {
    std::optional<MoveSearch> own;
    MoveSearch* search = activeSearch;
    if (!search) {
        State().Begin(*this);
        search = &own.emplace(*this, State());
    }
    SearchState& state = State();
    // The start leaves the unreached spaces: the first free empty cell exactly at nodePos.
    int startCell = kNone;
    for (int cell : state.board.Spaces()) {
        if (state.reached.at(static_cast<std::size_t>(cell)) == 0 &&
            allLocationsStatic.at(static_cast<std::size_t>(cell)) == nodePos) {
            startCell = cell;
            break;
        }
    }
    search->FloodArea(startCell, state.board.NeighboursOf(ReadGridPoint(nodePos)));
    search->WriteUnreachedSpaces();
}

void MainScript::YouLost() {
    hasLost = true;
    if (onDailyChallenge) {
        Services& services = GetEngine().GetServices();
        const float hours = DailyChallenge::TimeTillNewDC(services.clock.NowUtcMillis());
        const int k = services.random.Range(0, static_cast<int>(congratTexts.size()));
        const std::string headline =
            k >= 0 && static_cast<std::size_t>(k) < congratTexts.size() ? congratTexts[static_cast<std::size_t>(k)] : "";
        if (TextLabel* label = GameOverLabel(*this)) {
            label->SetText(headline + "\n<size=70%>New level in " + OneDecimalText(hours) + " hours");
        }
        if (Prefs().GetInt("retryDC") == 0) {
            CoinsFly();
            Prefs().SetInt("retryDC", 1);
        }
        if (scene.retryDailyButton) Tween().Scale(*scene.retryDailyButton, 0.45f, 0.5);
    } else {
        ShowIcon(*this, scene.allIcons.at(icon_slot::kReset), 0.2, 0.6);
        SceneObject* offer = scene.allIcons.at(icon_slot::kContinueOffer);
        ShowIcon(*this, offer, 0.2, 0.2);
        if (offer) {
            // The continue offer pulses until a continue is granted or play ends.
            Tween()
                .PunchScale(*offer, {0.05f, 0.05f, 0}, 1.6, 0, 0)
                .SetLoops(-1, LoopType::Yoyo)
                .SetDelay(0.25)
                .SetId(tween_id::kRewardAd);
        }
    }
    ShowGameOverText(*this);
    ButtonPressedSound(sound::kLevelFail);
}

void MainScript::HelpShakeTiles() {
    if (shakeTiles.size() < 2) return;
    for (std::size_t i = 0; i < 2; ++i) {
        if (Cell* cell = shakeTiles[i]) Tween().PunchScale(*cell, {0.14f, 0.14f, 0}, 0.4, 5, 0);
    }
    ButtonPressedSound(sound::kHint);
}

}  // namespace mt
