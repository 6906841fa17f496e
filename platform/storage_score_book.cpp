/*
 * Holds ranked score lists in memory, one per board name, and copies each changed list to its own
 * storage key, made of the prefix and the board name. The constructor loads and ranks what is
 * stored. Add ranks a new entry, marks the board as pending when the entry was kept, and then
 * calls Flush, which takes a board off the pending set only once its write has succeeded.
 */
#include "platform/storage_score_book.h"

#include <charconv>
#include <system_error>

namespace mt {

namespace {

template <class Int>
bool ParseWhole(std::string_view text, Int& value) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // A false result can still leave value changed: "12x" stores 12 before the end check fails.
    return error == std::errc() && at == end && !text.empty();
}

template <class Int>
void AppendDecimal(std::string& out, Int value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace

std::string StorageScoreBook::Encode(const std::vector<ScoreEntry>& entries) {
    std::string out;
    for (const ScoreEntry& e : entries) {
        if (!out.empty()) out += ',';
        AppendDecimal(out, e.score);
        out += ':';
        AppendDecimal(out, e.reportedAtUtcMillis);
    }
    return out;
}

std::optional<std::vector<ScoreEntry>> StorageScoreBook::Decode(std::string_view text) {
    std::vector<ScoreEntry> entries;
    // Encode writes an empty board as empty text, which the loop would refuse for its missing
    // colon.
    if (text.empty()) return entries;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // Splitting at the first colon leaves "6:7" as the time of "5:6:7", which then fails to
        // parse.
        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        ScoreEntry entry;
        if (!ParseWhole(item.substr(0, colon), entry.score) ||
            !ParseWhole(item.substr(colon + 1), entry.reportedAtUtcMillis)) {
            return std::nullopt;
        }
        entries.push_back(entry);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return entries;
}

StorageScoreBook::StorageScoreBook(KeyValueStorage& storage, std::string prefix, LogFunction log)
    : storage_(storage), prefix_(std::move(prefix)), log_(std::move(log)) {
    const auto entries = storage_.ReadAll(prefix_);
    if (!entries) {
        isFailing_ = true;
        if (log_) log_("leaderboards cannot be read here; this run keeps them in memory only");
        return;
    }
    bool hasDropped = false;
    for (const auto& [key, text] : *entries) {
        // A key equal to the prefix is skipped too, since it would give a board with an empty
        // name.
        if (key.size() <= prefix_.size() || key.compare(0, prefix_.size(), prefix_) != 0) continue;
        const auto decoded = Decode(text);
        if (!decoded) {
            hasDropped = true;
            continue;
        }
        // Ranked again: the stored order and length are not trusted.
        std::vector<ScoreEntry> board;
        for (const ScoreEntry& e : *decoded) AddRanked(board, e);
        boards_[key.substr(prefix_.size())] = std::move(board);
    }
    if (hasDropped && log_) log_("leaderboards: an unreadable board was dropped");
}

bool StorageScoreBook::Add(const std::string& board, ScoreEntry entry) {
    const bool isKept = AddRanked(boards_[board], entry);
    if (isKept) pending_.insert(board);
    // Runs even when the entry was not kept, which gives boards left over from a refused write
    // another try.
    Flush();
    return isKept;
}

std::vector<ScoreEntry> StorageScoreBook::Best(const std::string& board) const {
    const auto it = boards_.find(board);
    return it == boards_.end() ? std::vector<ScoreEntry>{} : it->second;
}

void StorageScoreBook::Flush() {
    for (auto it = pending_.begin(); it != pending_.end();) {
        const auto board = boards_.find(*it);
        const std::string text = board == boards_.end() ? std::string() : Encode(board->second);
        if (!storage_.Write(prefix_ + *it, text)) {
            if (!isFailing_ && log_) log_("leaderboards cannot be saved here; keeping them in memory");
            isFailing_ = true;
            // Boards already written have left the set; this one and those after it stay pending.
            return;
        }
        it = pending_.erase(it);
    }
    isFailing_ = false;
}

}  // namespace mt
