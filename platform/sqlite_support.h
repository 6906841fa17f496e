#pragma once
// What the desktop's SQLite stores share: readable reasons for SQLite's result codes, running a
// statement to its end, opening and closing a write transaction, keeping track of failing writes,
// and the two spellings of a save file's name.
#include <functional>
#include <initializer_list>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace mt::sqlite_support {

// What a result code means for the player's file ("it is read-only", "the disk is full" ...).
std::string ReasonOf(int code);
// The reason, with SQLite's own message for the connection when it says more.
std::string Describe(sqlite3* db, int code);
// True for what a full or failing disk answers: SQLITE_FULL, SQLITE_IOERR and its kinds.
bool IsDiskFailure(int code);
// Runs one statement without parameters to the end. `firstValue`, when given, receives the
// first column of the first row as text.
int Run(sqlite3* db, const char* sql, std::string* firstValue = nullptr);
// Sets a save file up for the store's writes, once what it holds has been read: the
// write-ahead log with synchronous=NORMAL, and the store's table (`schema` creates it when it is
// missing). Returns SQLite's result code.
int SetUpForWriting(sqlite3* db, const char* schema);
// Opens a write transaction, taking the file's write lock at once. False, with the reason in
// `error`, when it cannot.
bool BeginWrite(sqlite3* db, std::string& error);
// Ends a write transaction whose steps left `code` (SQLITE_DONE or SQLITE_OK when they all
// went through): commits it, or rolls it back and puts the reason in `error`. The statements
// the writes used are reset and their bindings cleared either way. True when committed.
bool FinishWrite(sqlite3* db, int code, std::string& error, std::initializer_list<sqlite3_stmt*> statements);
// Loads a save file this run may only read, through `db` (open read-only on `path`). `load`
// reads the rows (starting from nothing each time) when `countTableSql`, which counts the
// store's table, finds it; a file without the table holds nothing yet. A write-ahead-log file
// cannot be read through a read-only connection when its shared memory file is missing and the
// folder is read-only too, so on failure `close` ends the connection and the file is read once
// more as a file nobody changes (what it holds is only shown, never written back). False, with
// the first reason in `error`, when neither read works.
bool LoadReadOnly(sqlite3*& db, const std::string& path, const char* countTableSql,
                  const std::function<bool(std::string& error)>& load, const std::function<void()>& close,
                  std::string& error);
// A store's run of failed writes. The first failure of a run is the one to log, and from then on
// retries do not wait for another program's lock (they come every frame); the first write that
// goes through ends the run, logged too, and puts the lock wait back.
class FailingWrites {
public:
    // After a write that failed: true when it starts a run.
    bool Failed(sqlite3* db);
    // After a write that went through: true when it ends a run.
    bool Succeeded(sqlite3* db, int busyTimeoutMillis);

private:
    bool isFailing_ = false;
};
// SQLite reads names beginning with "file:" as URIs; a save file's name is only ever a name.
std::string PlainFileName(const std::string& path);
// The path as the path part of a file: URI, with everything but letters, digits and "/-._~"
// percent-encoded.
std::string UriPath(const std::string& path);

}  // namespace mt::sqlite_support
