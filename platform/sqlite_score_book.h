#pragma once
// The desktop's leaderboards: a table of its own, leaderboard_scores(board, score,
// reported_at), in the same SQLite file as the saved progress (through a connection of its
// own; the file runs in write-ahead-log mode, so both connections get along).
//
// Every kept score is read into memory when the book opens; Best never touches the file. A
// report that makes its board's best is written at once, in one transaction with the removal
// of whatever it pushes off the board, so the file holds at most kKeptPerBoard rows a board.
//
// When the file cannot be used (it is not a database, another program holds it locked, it is
// read-only, the disk is full, its folder is missing, the table is not ours) the book says so
// once through the log callback, naming the file and the reason, and keeps this run's scores in
// memory only. It then never writes to the file. The scores of a file that is read-only or on a
// full disk are still shown. A write that fails later (disk full, a lock taken by another
// program) is rolled back and logged once; its reports wait in memory and go with the next
// report, or when the book closes.
//
// The book creates the file but never folders: the caller makes sure the folder exists.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/score_book.h"
#include "platform/sqlite_support.h"

struct sqlite3;
struct sqlite3_stmt;

namespace mt {

class SqliteScoreBook : public ScoreBook {
public:
    using LogFunction = std::function<void(const std::string&)>;

    SqliteScoreBook(std::string path, LogFunction log);
    // Writes what is waiting and closes the file.
    ~SqliteScoreBook() override;
    SqliteScoreBook(const SqliteScoreBook&) = delete;
    SqliteScoreBook& operator=(const SqliteScoreBook&) = delete;

    bool Add(const std::string& board, ScoreEntry entry) override;
    std::vector<ScoreEntry> Best(const std::string& board) const override;

    // False when the file could not be used and the book runs in memory only.
    bool IsPersistent() const { return db_ != nullptr; }
    bool HasPendingWrites() const { return !pending_.empty(); }
    const std::string& Path() const { return path_; }

    // How long a write or the opening read waits for another connection's lock before it gives
    // up, in milliseconds.
    static constexpr int kBusyTimeoutMillis = 250;

private:
    void Open();
    bool LoadRows(std::string& error);
    // Loads a file this run may not write, without writing anything.
    bool LoadReadOnly(std::string& error);
    bool PrepareStatements(std::string& error);
    // Writes every waiting report; logs a failure once until a write succeeds again.
    void Flush();
    bool WritePending(std::string& error);
    // Closes the file for this run and logs why, once.
    void RunInMemory(const std::string& reason);
    // The same for a file this run cannot write, after loading what it holds when it can.
    void RunInMemoryFromTheFile(std::string reason);
    void Log(const std::string& line) const;
    void Close();

    std::string path_;
    LogFunction log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* trim_ = nullptr;
    std::map<std::string, std::vector<ScoreEntry>> boards_;
    std::vector<std::pair<std::string, ScoreEntry>> pending_;  // kept, not yet in the file
    sqlite_support::FailingWrites failingWrites_;
};

}  // namespace mt
