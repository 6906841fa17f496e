// The desktop's leaderboards as the SQLite file hands them back, the file written by hand or by
// another program: rows of odd types, huge numbers, empty or binary board names, a table of
// another shape. The book opens it without a crash, shows each board's best ten of the rows that
// are scores, ranked, and after a report the file keeps at most ten rows of that board, which
// the next opening shows again.
//
// Input: a schema byte, a report (score and time, 8 bytes each), then rows of three cells (board,
// score, reported_at), each a type byte and its bytes. The report goes to the last board named.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sqlite_score_book.h"
#include "tests/fuzz/fuzz_support.h"

namespace mt::fuzz {
namespace {

constexpr const char* kSchemas[] = {
    // The game's own.
    "CREATE TABLE leaderboard_scores(board TEXT NOT NULL, score INTEGER NOT NULL, reported_at INTEGER NOT NULL)",
    // Written by another program: no types, other affinities, a column more, one missing, none.
    "CREATE TABLE leaderboard_scores(board, score, reported_at)",
    "CREATE TABLE leaderboard_scores(board TEXT, score REAL, reported_at TEXT)",
    "CREATE TABLE leaderboard_scores(note BLOB, reported_at INTEGER, score INTEGER, board TEXT)",
    "CREATE TABLE leaderboard_scores(board TEXT, score INTEGER)",
    "CREATE TABLE other(x)",
};
constexpr const char* kBoards[] = {"merge_trails.level_reached", "merge_trails.daily_1", "", "a"};

// A folder of this process's own for the file, removed at exit.
const std::string& FilePath() {
    static const std::string path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "mt-fuzz-sqlite-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) Fail("cannot make a temporary folder");
        static std::string removeAtExit;
        removeAtExit = folder;
        std::atexit([] { std::filesystem::remove_all(removeAtExit); });
        return folder + "/prefs.sqlite3";
    }();
    return path;
}

void RemoveFile(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((path + suffix).c_str());
}

void Bind(sqlite3_stmt* statement, int column, Bytes& in) {
    switch (in.Byte() % 9) {
        case 0: sqlite3_bind_null(statement, column); break;
        case 1: sqlite3_bind_int64(statement, column, static_cast<std::int8_t>(in.Byte())); break;
        case 2: sqlite3_bind_int64(statement, column, static_cast<std::int64_t>(in.Long())); break;
        case 3: {
            constexpr std::int64_t edges[] = {std::numeric_limits<std::int64_t>::max(),
                                              std::numeric_limits<std::int64_t>::min(), 0, -1};
            sqlite3_bind_int64(statement, column, edges[in.Byte() % 4]);
            break;
        }
        case 4: {
            const std::uint64_t bits = in.Long();
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            sqlite3_bind_double(statement, column, value);
            break;
        }
        case 5: sqlite3_bind_double(statement, column, static_cast<std::int16_t>(in.Word())); break;
        case 6: sqlite3_bind_text(statement, column, kBoards[in.Byte() % 4], -1, SQLITE_TRANSIENT); break;
        case 7: {
            const std::string text = in.Text(12);  // a name, a number written out, any bytes
            sqlite3_bind_text(statement, column, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const std::string bytes = in.Text(8);
            sqlite3_bind_blob(statement, column, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
    }
}

void Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string what = message ? message : "?";
        sqlite3_free(message);
        Fail(std::string(sql) + ": " + what);
    }
}

// The boards as the rows that are scores make them: best ten, ranked, earlier rows first among
// equals; nothing when the rows cannot be read as the game's.
std::map<std::string, std::vector<ScoreEntry>> BoardsOf(sqlite3* db) {
    std::map<std::string, std::vector<ScoreEntry>> boards;
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT board, score, reported_at FROM leaderboard_scores ORDER BY rowid", -1,
                           &select, nullptr) != SQLITE_OK) {
        sqlite3_finalize(select);
        return boards;
    }
    while (sqlite3_step(select) == SQLITE_ROW) {
        if (sqlite3_column_type(select, 0) != SQLITE_TEXT) continue;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        std::string name(text, static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
        auto& board = boards[name];  // every board named, scores or not
        if (sqlite3_column_type(select, 1) != SQLITE_INTEGER || sqlite3_column_type(select, 2) != SQLITE_INTEGER) {
            continue;
        }
        board.push_back({sqlite3_column_int64(select, 1), sqlite3_column_int64(select, 2)});
    }
    sqlite3_finalize(select);
    for (auto& [name, board] : boards) {
        std::stable_sort(board.begin(), board.end(), RanksAbove);
        if (board.size() > ScoreBook::kKeptPerBoard) board.resize(ScoreBook::kKeptPerBoard);
    }
    return boards;
}

int RowsOf(sqlite3* db, const std::string& board) {
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM leaderboard_scores WHERE board = ?1", -1, &count, nullptr);
    sqlite3_bind_text(count, 1, board.data(), static_cast<int>(board.size()), SQLITE_TRANSIENT);
    const int rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1;
    sqlite3_finalize(count);
    return rows;
}

void CheckRanked(const std::vector<ScoreEntry>& board, const std::string& name) {
    Check(board.size() <= ScoreBook::kKeptPerBoard, "board '" + name + "' holds more than ten");
    for (std::size_t i = 1; i < board.size(); ++i) {
        Check(!RanksAbove(board[i], board[i - 1]), "board '" + name + "' is out of rank");
    }
}

}  // namespace
}  // namespace mt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mt;
    using namespace mt::fuzz;
    Bytes in(data, size);
    const std::string& path = FilePath();
    RemoveFile(path);

    const std::size_t schema = in.Byte() % std::size(kSchemas);
    const ScoreEntry report{static_cast<long long>(in.Long()), static_cast<std::int64_t>(in.Long())};
    std::map<std::string, std::vector<ScoreEntry>> expected;
    std::optional<std::string> reportBoard;
    {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Fail("cannot create " + path);
        Exec(db, "PRAGMA journal_mode=OFF");
        Exec(db, "PRAGMA synchronous=OFF");
        Exec(db, kSchemas[schema]);
        sqlite3_stmt* insert = nullptr;
        // At most 40 rows: enough for full boards, little enough to stay quick.
        if (schema <= 3 && sqlite3_prepare_v2(db, "INSERT INTO leaderboard_scores(board, score, reported_at) VALUES(?1, ?2, ?3)",
                                              -1, &insert, nullptr) == SQLITE_OK) {
            Exec(db, "BEGIN");
            for (int row = 0; row < 40 && !in.IsEmpty(); ++row) {
                for (int column = 1; column <= 3; ++column) Bind(insert, column, in);
                sqlite3_step(insert);  // a NULL into the game's own table is refused: no row
                sqlite3_reset(insert);
                sqlite3_clear_bindings(insert);
            }
            Exec(db, "COMMIT");
        }
        sqlite3_finalize(insert);
        // Only the game's own table is read; a table of its name in any other shape is somebody
        // else's: the book opens empty, keeps the run's scores in memory and leaves the file.
        if (schema == 0) expected = BoardsOf(db);
        sqlite3_close(db);
    }
    if (!expected.empty()) reportBoard = std::prev(expected.end())->first;

    std::vector<ScoreEntry> afterReport;
    bool isPersistent = false;
    bool isKept = false;
    {
        SqliteScoreBook book(path, nullptr);
        isPersistent = book.IsPersistent();
        Check(schema == 0 || schema == 5 || !isPersistent, "a leaderboard table of another shape is written to");
        for (const auto& [name, board] : expected) {
            const std::vector<ScoreEntry> best = book.Best(name);
            CheckRanked(best, name);
            Check(best == board, "board '" + name + "' opened with other scores than the file holds");
        }
        const std::string board = reportBoard.value_or(kBoards[0]);
        isKept = book.Add(board, report);
        afterReport = book.Best(board);
        CheckRanked(afterReport, board);
        reportBoard = board;
    }
    if (!isPersistent) return 0;
    // A report that made its board trims the board's rows in the file.
    if (isKept) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        const int rows = RowsOf(db, *reportBoard);
        sqlite3_close(db);
        Check(rows >= 0 && rows <= static_cast<int>(ScoreBook::kKeptPerBoard),
              "the file holds " + std::to_string(rows) + " rows of the board just reported to");
    }
    SqliteScoreBook reopened(path, nullptr);
    Check(reopened.Best(*reportBoard) == afterReport, "board '" + *reportBoard + "' reads back differently");
    return 0;
}
