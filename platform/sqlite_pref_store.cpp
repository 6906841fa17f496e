#include "platform/sqlite_pref_store.h"

#include <sqlite3.h>

#include <limits>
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

// Durability: the file runs in write-ahead-log mode with synchronous=NORMAL. A commit then
// writes the frame's pages to the log with write() and returns without fsync; the data is in
// the operating system's cache, which survives the game being killed (SIGKILL, a crash, the
// phone reclaiming the app), so a committed frame is never lost and WAL recovery never replays
// half a frame. Only a power cut or kernel crash can drop the last few frames, and even then
// the file stays consistent. FULL would add an fsync to every frame (sixty a second) for
// protection against power loss that saved progress does not need (sqlite_support's
// SetUpForWriting sets both up, for the leaderboards in the same file too).
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kCountTables =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'";

}  // namespace

SqlitePrefStore::SqlitePrefStore(std::string path, LogFunction log)
    : path_(std::move(path)), log_(std::move(log)) {
    Open();
}

SqlitePrefStore::~SqlitePrefStore() {
    Commit();
    if (IsPersistent() && !pending_.empty()) {
        Log("Saved progress '" + path_ + "': closing with " + std::to_string(pending_.size()) +
            " unsaved changes.");
    }
    Close();
}

void SqlitePrefStore::Open() {
    const std::string fileName = PlainFileName(path_);
    int code = sqlite3_open_v2(fileName.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                               nullptr);
    if (code != SQLITE_OK) {
        RunInMemory(Describe(db_, code));
        return;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMillis);
    // SQLite opens a file it may not write read-only without saying so. What can be read is
    // still loaded.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        RunInMemoryFromTheFile(ReasonOf(SQLITE_READONLY));
        return;
    }
    // Reading the schema reads the file's header: a file that is not a database, or one another
    // program holds locked, is found here, before anything is written. So is a prefs table that
    // is not ours: the rows are read before the file is set up for writing.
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
    if (tableCount == "1" && !LoadRows(error)) {
        values_.clear();
        RunInMemory(error);
        return;
    }
    // A full disk fails here, on a file that was read all the same: the player's progress is
    // shown, as from a read-only file, and this run keeps its changes in memory.
    code = sqlite_support::SetUpForWriting(db_, kSchema);
    if (code != SQLITE_OK) {
        RunInMemory(Describe(db_, code));
        return;
    }
    code = sqlite3_prepare_v2(db_, kUpsert, -1, &upsert_, nullptr);
    if (code != SQLITE_OK) {
        values_.clear();
        RunInMemory(Describe(db_, code));
    }
}

bool SqlitePrefStore::LoadReadOnly(std::string& error) {
    const bool isLoaded = sqlite_support::LoadReadOnly(
        db_, path_, kCountTables,
        [this](std::string& failure) {
            values_.clear();
            return LoadRows(failure);
        },
        [this] { Close(); }, error);
    if (!isLoaded) values_.clear();
    return isLoaded;
}

bool SqlitePrefStore::LoadRows(std::string& error) {
    sqlite3_stmt* select = nullptr;
    int code = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &select, nullptr);
    if (code != SQLITE_OK) {
        error = Describe(db_, code);
        sqlite3_finalize(select);
        return false;
    }
    // Rows the game never writes (edited by hand or by another program) read as 0.
    int oddRows = 0;
    std::string firstOddKey;
    while ((code = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        const int keyBytes = sqlite3_column_bytes(select, 0);
        if (keyText == nullptr || keyBytes < 0) {
            if (oddRows++ == 0) firstOddKey = "(no key)";
            continue;
        }
        std::string key(keyText, static_cast<std::size_t>(keyBytes));
        int value = 0;
        bool isOdd = true;
        if (sqlite3_column_type(select, 1) == SQLITE_INTEGER) {
            const sqlite3_int64 stored = sqlite3_column_int64(select, 1);
            if (stored >= std::numeric_limits<int>::min() &&
                stored <= std::numeric_limits<int>::max()) {
                value = static_cast<int>(stored);
                isOdd = false;
            }
        }
        if (isOdd && oddRows++ == 0) firstOddKey = key;
        values_[std::move(key)] = value;
    }
    sqlite3_finalize(select);
    if (code != SQLITE_DONE) {
        error = Describe(db_, code);
        return false;
    }
    if (oddRows > 0) {
        Log("Saved progress '" + path_ + "': " + std::to_string(oddRows) +
            (oddRows == 1 ? " entry holds" : " entries hold") +
            " no 32-bit integer and reads as 0 (first: '" + firstOddKey + "').");
    }
    return true;
}

int SqlitePrefStore::GetInt(const std::string& key) const noexcept {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void SqlitePrefStore::SetInt(const std::string& key, int value) {
    values_[key] = value;
    if (IsPersistent()) pending_[key] = value;
}

bool SqlitePrefStore::HasKey(const std::string& key) const noexcept {
    return values_.count(key) != 0;
}

std::map<std::string, int> SqlitePrefStore::All() const {
    return values_;
}

void SqlitePrefStore::Commit() {
    if (!IsPersistent() || pending_.empty()) return;
    std::string error;
    if (!WritePending(error)) {
        if (failingWrites_.Failed(db_)) {
            Log("Saved progress '" + path_ + "' could not be written (" + error +
                "); keeping the changes and trying again.");
        }
        return;
    }
    pending_.clear();
    if (failingWrites_.Succeeded(db_, kBusyTimeoutMillis)) {
        Log("Saved progress '" + path_ + "' is being written again.");
    }
}

bool SqlitePrefStore::WritePending(std::string& error) {
    if (!BeginWrite(db_, error)) return false;
    int code = SQLITE_DONE;
    for (const auto& [key, value] : pending_) {
        sqlite3_reset(upsert_);
        sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        sqlite3_bind_int(upsert_, 2, value);
        code = sqlite3_step(upsert_);
        if (code != SQLITE_DONE) break;
    }
    return FinishWrite(db_, code, error, {upsert_});
}

void SqlitePrefStore::RunInMemoryFromTheFile(std::string reason) {
    std::string error;
    if (!LoadReadOnly(error)) reason += " and cannot be read: " + error;
    RunInMemory(reason);
}

void SqlitePrefStore::RunInMemory(const std::string& reason) {
    Close();
    pending_.clear();
    Log("Saved progress '" + path_ + "' cannot be used: " + reason +
        ". Progress is kept in memory for this run only; the file is left as it is.");
}

void SqlitePrefStore::Close() {
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    // sqlite3_close_v2 accepts null; it returns SQLITE_OK once no statement is left open.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqlitePrefStore::Log(const std::string& line) const {
    if (log_) log_(line);
}

}  // namespace mt
