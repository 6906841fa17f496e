#pragma once
// Leaderboards kept in memory only: tests, and the desktop book's fallback when its file cannot
// be used.
#include <map>
#include <string>
#include <vector>

#include "platform/score_book.h"

namespace mt {

class MemoryScoreBook : public ScoreBook {
public:
    bool Add(const std::string& board, ScoreEntry entry) override {
        return AddRanked(boards_[board], entry);
    }
    std::vector<ScoreEntry> Best(const std::string& board) const override {
        auto it = boards_.find(board);
        return it == boards_.end() ? std::vector<ScoreEntry>{} : it->second;
    }

private:
    std::map<std::string, std::vector<ScoreEntry>> boards_;
};

}  // namespace mt
