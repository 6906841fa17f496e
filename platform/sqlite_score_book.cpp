#include "platform/sqlite_score_book.h"

#include <sqlite3.h>

#include <set>
#include <utility>

#include "platform/sqlite_support.h"

namespace mt {
namespace {

using sqlite_support::BeginWrite;
using sqlite_support::Describe;
using sqlite_support::FinishWrite;
using sqlite_support::PlainFileName;
using sqlite_support::ReasonOf;
using sqlite_support::Run;
using sqlite_support::UriPath;

// The file's durability settings are the saved progress's (write-ahead log, synchronous=NORMAL):
// a report written survives the game being killed.
constexpr const char* kCountTables =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'leaderboard_scores'";
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS leaderboard_scores("
    "board TEXT NOT NULL, score INTEGER NOT NULL, reported_at INTEGER NOT NULL)";
// Best first; rowid is the order of reporting among equal scores of the same millisecond.
constexpr const char* kSelect =
    "SELECT board, score, reported_at FROM leaderboard_scores "
    "ORDER BY board, score DESC, reported_at ASC, rowid ASC";
constexpr const char* kInsert =
    "INSERT INTO leaderboard_scores(board, score, reported_at) VALUES(?1, ?2, ?3)";
// Only rows that are scores are ranked: a row of the board that is not one (edited by hand, never
// read) goes with the trim instead of taking a real score's place.
constexpr const char* kTrim =
    "DELETE FROM leaderboard_scores WHERE board = ?1 AND rowid NOT IN ("
    "SELECT rowid FROM leaderboard_scores WHERE board = ?1 "
    "AND typeof(score) = 'integer' AND typeof(reported_at) = 'integer' "
    "ORDER BY score DESC, reported_at ASC, rowid ASC LIMIT ?2)";
// The table is ours when it has our three columns with our types (a table of this name with
// other types would turn the scores written into it into something else).
constexpr const char* kCountOurColumns =
    "SELECT count(*) = 3 AND (SELECT count(*) FROM pragma_table_info('leaderboard_scores')) = 3 "
    "FROM pragma_table_info('leaderboard_scores') WHERE "
    "(name = 'board' AND type = 'TEXT') OR (name = 'score' AND type = 'INTEGER') OR "
    "(name = 'reported_at' AND type = 'INTEGER')";

}  // namespace

SqliteScoreBook::SqliteScoreBook(std::string path, LogFunction log)
    : path_(std::move(path)), log_(std::move(log)) {
    Open();
}

SqliteScoreBook::~SqliteScoreBook() {
    Flush();
    if (IsPersistent() && !pending_.empty()) {
        Log("Leaderboards '" + path_ + "': closing with " + std::to_string(pending_.size()) +
            (pending_.size() == 1 ? " score" : " scores") + " not saved.");
    }
    Close();
}

void SqliteScoreBook::Open() {
    const std::string fileName = PlainFileName(path_);
    int code = sqlite3_open_v2(fileName.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                               nullptr);
    if (code != SQLITE_OK) {
        RunInMemory(Describe(db_, code));
        return;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMillis);
    // SQLite opens a file it may not write read-only without saying so. What can be read is
    // still shown.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        RunInMemoryFromTheFile(ReasonOf(SQLITE_READONLY));
        return;
    }
    // Reading the schema reads the file's header: a file that is not a database, or one another
    // program holds locked, is found here, before anything is written. So is a table of this
    // name that is not ours.
    std::string tableCount;
    code = Run(db_, kCountTables, &tableCount);
    if (code != SQLITE_OK) {
        // On a full disk a write-ahead-log file cannot be read through this connection, as its
        // shared memory file cannot grow; it can still be read as a read-only one is.
        if (sqlite_support::IsDiskFailure(code)) {
            RunInMemoryFromTheFile(Describe(db_, code));
        } else {
            RunInMemory(Describe(db_, code));
        }
        return;
    }
    std::string error;
    if (tableCount == "1") {
        std::string isOurs;
        code = Run(db_, kCountOurColumns, &isOurs);
        if (code != SQLITE_OK || isOurs != "1") {
            RunInMemory(code != SQLITE_OK ? Describe(db_, code) : "it holds a leaderboard table of another shape");
            return;
        }
    }
    if (tableCount == "1" && !LoadRows(error)) {
        boards_.clear();
        RunInMemory(error);
        return;
    }
    // A full disk fails here, on a file that was read all the same: its scores are shown, as
    // from a read-only file, and this run's scores are kept in memory.
    code = sqlite_support::SetUpForWriting(db_, kSchema);
    if (code != SQLITE_OK) {
        RunInMemory(Describe(db_, code));
        return;
    }
    if (!PrepareStatements(error)) {
        boards_.clear();
        RunInMemory(error);
    }
}

bool SqliteScoreBook::LoadReadOnly(std::string& error) {
    const bool isLoaded = sqlite_support::LoadReadOnly(
        db_, path_, kCountTables,
        [this](std::string& failure) {
            boards_.clear();
            return LoadRows(failure);
        },
        [this] { Close(); }, error);
    if (!isLoaded) boards_.clear();
    return isLoaded;
}

bool SqliteScoreBook::LoadRows(std::string& error) {
    sqlite3_stmt* select = nullptr;
    int code = sqlite3_prepare_v2(db_, kSelect, -1, &select, nullptr);
    if (code != SQLITE_OK) {
        error = Describe(db_, code);
        sqlite3_finalize(select);
        return false;
    }
    // Rows the game never writes (edited by hand or by another program) are left out.
    int oddRows = 0;
    while ((code = sqlite3_step(select)) == SQLITE_ROW) {
        // The types first: reading a value as text converts it, and its type with it.
        if (sqlite3_column_type(select, 0) != SQLITE_TEXT ||
            sqlite3_column_type(select, 1) != SQLITE_INTEGER ||
            sqlite3_column_type(select, 2) != SQLITE_INTEGER) {
            ++oddRows;
            continue;
        }
        const auto* boardText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        const int boardBytes = sqlite3_column_bytes(select, 0);
        if (boardText == nullptr || boardBytes < 0) {
            ++oddRows;
            continue;
        }
        const ScoreEntry entry{sqlite3_column_int64(select, 1), sqlite3_column_int64(select, 2)};
        // Rows come best first, so each lands at the end of its board; beyond the kept number
        // they are dropped (the file loses them with the board's next report).
        AddRanked(boards_[std::string(boardText, static_cast<std::size_t>(boardBytes))], entry);
    }
    sqlite3_finalize(select);
    if (code != SQLITE_DONE) {
        error = Describe(db_, code);
        return false;
    }
    if (oddRows > 0) {
        Log("Leaderboards '" + path_ + "': " + std::to_string(oddRows) +
            (oddRows == 1 ? " row is" : " rows are") + " not a score and left out.");
    }
    return true;
}

bool SqliteScoreBook::PrepareStatements(std::string& error) {
    int code = sqlite3_prepare_v2(db_, kInsert, -1, &insert_, nullptr);
    if (code == SQLITE_OK) code = sqlite3_prepare_v2(db_, kTrim, -1, &trim_, nullptr);
    if (code != SQLITE_OK) {
        error = Describe(db_, code);
        return false;
    }
    return true;
}

bool SqliteScoreBook::Add(const std::string& board, ScoreEntry entry) {
    if (!AddRanked(boards_[board], entry)) return false;
    if (IsPersistent()) {
        pending_.emplace_back(board, entry);
        Flush();
    }
    return true;
}

std::vector<ScoreEntry> SqliteScoreBook::Best(const std::string& board) const {
    auto it = boards_.find(board);
    return it == boards_.end() ? std::vector<ScoreEntry>{} : it->second;
}

void SqliteScoreBook::Flush() {
    if (!IsPersistent() || pending_.empty()) return;
    std::string error;
    if (!WritePending(error)) {
        if (failingWrites_.Failed(db_)) {
            Log("Leaderboards '" + path_ + "' could not be written (" + error +
                "); keeping the scores and trying again with the next one.");
        }
        return;
    }
    pending_.clear();
    if (failingWrites_.Succeeded(db_, kBusyTimeoutMillis)) {
        Log("Leaderboards '" + path_ + "' are being written again.");
    }
}

bool SqliteScoreBook::WritePending(std::string& error) {
    if (!BeginWrite(db_, error)) return false;
    int code = SQLITE_DONE;
    std::set<std::string> touched;
    for (const auto& [board, entry] : pending_) {
        sqlite3_reset(insert_);
        sqlite3_bind_text64(insert_, 1, board.data(), board.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        sqlite3_bind_int64(insert_, 2, entry.score);
        sqlite3_bind_int64(insert_, 3, entry.reportedAtUtcMillis);
        code = sqlite3_step(insert_);
        if (code != SQLITE_DONE) break;
        touched.insert(board);
    }
    if (code == SQLITE_DONE) {
        for (const std::string& board : touched) {
            sqlite3_reset(trim_);
            sqlite3_bind_text64(trim_, 1, board.data(), board.size(), SQLITE_TRANSIENT,
                                SQLITE_UTF8);
            sqlite3_bind_int64(trim_, 2, static_cast<sqlite3_int64>(kKeptPerBoard));
            code = sqlite3_step(trim_);
            if (code != SQLITE_DONE) break;
        }
    }
    return FinishWrite(db_, code, error, {insert_, trim_});
}

void SqliteScoreBook::RunInMemoryFromTheFile(std::string reason) {
    std::string error;
    if (!LoadReadOnly(error)) reason += " and cannot be read: " + error;
    RunInMemory(reason);
}

void SqliteScoreBook::RunInMemory(const std::string& reason) {
    Close();
    pending_.clear();
    Log("Leaderboards '" + path_ + "' cannot be used: " + reason +
        ". Scores are kept in memory for this run only; the file is left as it is.");
}

void SqliteScoreBook::Close() {
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    sqlite3_finalize(trim_);
    trim_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqliteScoreBook::Log(const std::string& line) const {
    if (log_) log_(line);
}

}  // namespace mt
