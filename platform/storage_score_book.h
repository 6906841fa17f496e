#pragma once
// The player's leaderboards in a KeyValueStorage (the web build's localStorage): one value per
// board under a prefix of the book's own, its kept reports best first as "score:millis" joined
// by commas ("mt.lb.level" = "5120:1714060800000,4096:1714060000000").
//
// Every board is read when the book opens. A value that does not read back as such a list is
// dropped whole (that board starts empty) and said once through the log callback; a readable
// list is ranked again and cut to kKeptPerBoard, so a hand-edited value cannot break a board.
// A report that makes its board's best writes the whole board at once; when the storage
// refuses, the book says so once and keeps the scores in memory, writing them with the next
// report.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/function.h"
#include "platform/key_value_storage.h"
#include "platform/score_book.h"

namespace mt {

class StorageScoreBook : public ScoreBook {
public:
    using LogFunction = Function<void(const std::string&)>;

    StorageScoreBook(KeyValueStorage& storage, std::string prefix, LogFunction log);

    bool Add(const std::string& board, ScoreEntry entry) override;
    std::vector<ScoreEntry> Best(const std::string& board) const override;

    bool HasPendingWrites() const { return !pending_.empty(); }

    // The stored text of a board, and back; nothing when the text is not a valid list.
    static std::string Encode(const std::vector<ScoreEntry>& entries);
    static std::optional<std::vector<ScoreEntry>> Decode(std::string_view text);

private:
    void Flush();

    KeyValueStorage& storage_;
    std::string prefix_;
    LogFunction log_;
    std::map<std::string, std::vector<ScoreEntry>> boards_;
    std::set<std::string> pending_;  // boards changed and not yet stored
    bool isFailing_ = false;
};

}  // namespace mt
