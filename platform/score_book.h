#pragma once
// The player's own leaderboards: for every board, the best scores reported on this device.
//
// A board keeps its best kKeptPerBoard reports, highest score first; of equal scores the one
// reported earlier ranks higher (and of equal scores at the same millisecond, the one reported
// first). A report that does not make the cut is dropped, so a board never grows beyond it.
// Boards are named by the game's settings; a name never heard of is simply a new board.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mt {

struct ScoreEntry {
    long long score = 0;
    std::int64_t reportedAtUtcMillis = 0;  // milliseconds since 1970-01-01T00:00:00Z
    bool operator==(const ScoreEntry&) const = default;
};

class ScoreBook {
public:
    static constexpr std::size_t kKeptPerBoard = 10;

    virtual ~ScoreBook() = default;
    // Adds a report to its board. Returns whether it made the board's best.
    virtual bool Add(const std::string& board, ScoreEntry entry) = 0;
    // The board's kept reports, best first (empty for a board with none).
    virtual std::vector<ScoreEntry> Best(const std::string& board) const = 0;
};

// Whether `a` ranks above `b` on a board: a higher score, or the same score reported earlier.
// Equal entries rank in the order they were reported.
inline bool RanksAbove(const ScoreEntry& a, const ScoreEntry& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.reportedAtUtcMillis < b.reportedAtUtcMillis;
}

// Puts `entry` into a board kept best first, after every entry that ranks above it or equals
// it, and drops what falls beyond kKeptPerBoard. Returns whether the entry stayed.
bool AddRanked(std::vector<ScoreEntry>& board, ScoreEntry entry);

}  // namespace mt
