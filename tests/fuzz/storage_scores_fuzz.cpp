// The web build's leaderboards as localStorage hands them back: every board's text decodes
// without a crash, what decodes encodes back to the same entries, and the book opened on the
// storage keeps each board ranked and at most ten long, through new reports and a reopening.
//
// Input: lines "key=value" (the first '=' splits) put into the storage as they are; keys under
// the book's prefix are boards, others are left alone. A line starting with '+' is a report
// instead: "+board=score:millis" (board not empty).
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage_score_book.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/memory_storage.h"

namespace mt::fuzz {
namespace {

constexpr std::string_view kPrefix = "mt.lb.";

void CheckBoard(const std::vector<ScoreEntry>& board, const std::string& name) {
    Check(board.size() <= ScoreBook::kKeptPerBoard, "board " + name + " holds more than ten");
    for (std::size_t i = 1; i < board.size(); ++i) {
        Check(!RanksAbove(board[i], board[i - 1]), "board " + name + " is out of rank");
    }
}

// What a board should show after these entries arrive in this order: the best ten, earlier
// reports first among equals.
std::vector<ScoreEntry> Ranked(std::vector<ScoreEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(), RanksAbove);
    if (entries.size() > ScoreBook::kKeptPerBoard) entries.resize(ScoreBook::kKeptPerBoard);
    return entries;
}

}  // namespace
}  // namespace mt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mt;
    using namespace mt::fuzz;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    MemoryStorage storage;
    std::vector<std::pair<std::string, std::string>> reports;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (!line.empty() && line[0] == '+') {
            // The game names every board; a report to no name is not one it makes.
            if (equals == 1) continue;
            reports.emplace_back(line.substr(1, equals - 1), line.substr(equals + 1));
        } else {
            storage.items[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
        }
    }

    // Each stored text alone.
    std::map<std::string, std::vector<ScoreEntry>> expected;
    for (const auto& [key, text] : storage.items) {
        const auto decoded = StorageScoreBook::Decode(text);
        if (decoded) {
            const auto again = StorageScoreBook::Decode(StorageScoreBook::Encode(*decoded));
            Check(again && *again == *decoded, "a decoded board does not encode back to itself");
        }
        if (key.size() > kPrefix.size() && key.compare(0, kPrefix.size(), kPrefix) == 0) {
            expected[key.substr(kPrefix.size())] = decoded ? Ranked(*decoded) : std::vector<ScoreEntry>{};
        }
    }

    StorageScoreBook book(storage, std::string(kPrefix), nullptr);
    for (const auto& [board, entries] : expected) {
        const std::vector<ScoreEntry> best = book.Best(board);
        CheckBoard(best, board);
        Check(best == entries, "board " + board + " opened with other entries than it holds");
    }
    // New reports (those that read as one entry) go onto their boards.
    for (const auto& [board, text] : reports) {
        const auto entry = StorageScoreBook::Decode(text);
        if (!entry || entry->size() != 1) continue;
        std::vector<ScoreEntry> all = book.Best(board);
        all.push_back(entry->front());
        const bool isKept = book.Add(board, entry->front());
        const std::vector<ScoreEntry> best = book.Best(board);
        CheckBoard(best, board);
        Check(best == Ranked(all), "board " + board + " after a report");
        // Kept when fewer than ten entries rank above it or equal it.
        const auto ahead = std::count_if(all.begin(), all.end() - 1,
                                         [&](const ScoreEntry& e) { return !RanksAbove(entry->front(), e); });
        Check(isKept == (ahead < static_cast<long>(ScoreBook::kKeptPerBoard)), "board " + board + ": kept or not");
        expected[board] = best;
    }
    // The next launch sees the boards as they were left (for every board written to).
    StorageScoreBook reopened(storage, std::string(kPrefix), nullptr);
    for (const auto& [board, _] : reports) {
        if (!book.Best(board).empty()) {
            Check(reopened.Best(board) == book.Best(board), "board " + board + " reads back differently");
        }
    }
    return 0;
}
