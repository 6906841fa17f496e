#include "platform/score_book.h"

#include <algorithm>

namespace mt {

bool AddRanked(std::vector<ScoreEntry>& board, ScoreEntry entry) {
    // The first entry the new one ranks above: everything before it stays above the new one.
    const auto at = std::find_if(board.begin(), board.end(),
                                 [&](const ScoreEntry& kept) { return RanksAbove(entry, kept); });
    const auto rank = static_cast<std::size_t>(at - board.begin());
    if (rank >= ScoreBook::kKeptPerBoard) return false;
    board.insert(at, entry);
    if (board.size() > ScoreBook::kKeptPerBoard) board.resize(ScoreBook::kKeptPerBoard);
    return true;
}

}  // namespace mt
