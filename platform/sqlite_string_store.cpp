/*
 * Keeps strings in a map and copies changes to them into one SQLite table. Opening checks the
 * table's shape, reads its rows into values_, and only then sets the file up for writing. A change
 * goes into values_ first, then its key into pending_, and Flush writes what is pending in one
 * transaction, clearing pending_ only after the commit. A null db_ is the memory-only state: reads
 * and changes still work on values_, and nothing is queued.
 */
#include "platform/sqlite_string_store.h"

#include <sys/stat.h>

#include <sqlite3.h>

#include <utility>

namespace mt {
namespace {

using sqlite_support::Describe;
using sqlite_support::Run;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS online_strings(key TEXT PRIMARY KEY, value TEXT NOT NULL)";
constexpr const char* kCountTables =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'online_strings'";
// Gives 1 only when both columns match by name and type and the table has two columns in all. With
// an extra third column, 2 columns match but 3 are counted, so the result is 0.
constexpr const char* kCountOurColumns =
    "SELECT count(*) = 2 AND (SELECT count(*) FROM pragma_table_info('online_strings')) = 2 "
    "FROM pragma_table_info('online_strings') WHERE "
    "(name = 'key' AND type = 'TEXT') OR (name = 'value' AND type = 'TEXT')";
constexpr const char* kSelect = "SELECT key, value FROM online_strings";
// ON CONFLICT(key) needs the unique index that PRIMARY KEY in kSchema creates; excluded.value is
// the value the insert brought.
constexpr const char* kUpsert =
    "INSERT INTO online_strings(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kDelete = "DELETE FROM online_strings WHERE key = ?1";

// The length comes from the byte count, not the terminator, so text with a zero byte inside is
// kept whole. NULL gives an empty string.
std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const int bytes = sqlite3_column_bytes(statement, column);
    return text && bytes > 0 ? std::string(text, static_cast<std::size_t>(bytes)) : std::string{};
}

}  // namespace

SqliteStringStore::SqliteStringStore(std::string path, LogFunction log)
    : path_(std::move(path)), log_(std::move(log)) {
    Open();
}

SqliteStringStore::~SqliteStringStore() {
    // Last try for changes whose earlier write failed; what is still in pending_ afterwards is
    // lost.
    Flush();
    if (IsPersistent() && !pending_.empty()) {
        Log("Online settings '" + path_ + "': closing with changes not saved.");
    }
    Close();
}

void SqliteStringStore::Open() {
    const std::string fileName = sqlite_support::PlainFileName(path_);
    int code = sqlite3_open_v2(fileName.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        RunInMemory(Describe(db_, code));
        return;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMillis);
    if (sqlite3_db_readonly(db_, "main") == 1) {
        RunInMemory(sqlite_support::ReasonOf(SQLITE_READONLY));
        return;
    }
    // The file now holds the player's token: only its owner may read it (SQLite gives its
    // journal the same permissions).
    if (::chmod(fileName.c_str(), S_IRUSR | S_IWUSR) != 0) {
        Log("Online settings '" + path_ + "': could not make the file private to its owner.");
    }
    std::string tableCount;
    // Opening does not yet read the file, so one that is not a database, or is locked, shows up at
    // this first query, before SetUpForWriting changes it.
    code = Run(db_, kCountTables, &tableCount);
    if (code != SQLITE_OK) {
        RunInMemory(Describe(db_, code));
        return;
    }
    std::string error;
    if (tableCount == "1") {
        std::string isOurs;
        code = Run(db_, kCountOurColumns, &isOurs);
        if (code != SQLITE_OK || isOurs != "1") {
            RunInMemory(code != SQLITE_OK ? Describe(db_, code) : "it holds an online_strings table of another shape");
            return;
        }
        if (!LoadRows(error)) {
            // A read that breaks off midway leaves some rows behind; they are dropped so that the
            // run does not start with half the strings.
            values_.clear();
            RunInMemory(error);
            return;
        }
    }
    code = sqlite_support::SetUpForWriting(db_, kSchema);
    // The rows read above stay in values_, so this run still sees them although it cannot save.
    if (code != SQLITE_OK) RunInMemory(Describe(db_, code));
}

bool SqliteStringStore::LoadRows(std::string& error) {
    sqlite3_stmt* select = nullptr;
    int code = sqlite3_prepare_v2(db_, kSelect, -1, &select, nullptr);
    if (code != SQLITE_OK) {
        error = Describe(db_, code);
        sqlite3_finalize(select);
        return false;
    }
    while ((code = sqlite3_step(select)) == SQLITE_ROW) {
        // The types are checked before ColumnText, which may convert the value. A TEXT column can
        // still hold a blob, and a key that is TEXT PRIMARY KEY can be NULL in SQLite.
        if (sqlite3_column_type(select, 0) != SQLITE_TEXT || sqlite3_column_type(select, 1) != SQLITE_TEXT) {
            continue;  // not a row the game writes
        }
        values_[ColumnText(select, 0)] = ColumnText(select, 1);
    }
    sqlite3_finalize(select);
    if (code != SQLITE_DONE) {
        error = Describe(db_, code);
        return false;
    }
    return true;
}

std::optional<std::string> SqliteStringStore::Get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void SqliteStringStore::Set(const std::string& key, const std::string& value) {
    values_[key] = value;
    if (!IsPersistent()) return;
    // One entry per key, so only the last change counts: a Set and then an Erase of the same key
    // while writes fail leave a single true. The value is not stored here; WritePending takes it
    // from values_.
    pending_[key] = false;
    Flush();
}

void SqliteStringStore::Erase(const std::string& key) {
    values_.erase(key);
    if (!IsPersistent()) return;
    pending_[key] = true;
    Flush();
}

void SqliteStringStore::Flush() {
    if (!IsPersistent() || pending_.empty()) return;
    std::string error;
    if (!WritePending(error)) {
        if (failingWrites_.Failed(db_)) {
            Log("Online settings '" + path_ + "' could not be written (" + error +
                "); trying again with the next change.");
        }
        return;
    }
    pending_.clear();
    if (failingWrites_.Succeeded(db_, kBusyTimeoutMillis)) {
        Log("Online settings '" + path_ + "' are being written again.");
    }
}

bool SqliteStringStore::WritePending(std::string& error) {
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    int code = sqlite3_prepare_v2(db_, kUpsert, -1, &upsert, nullptr);
    if (code == SQLITE_OK) code = sqlite3_prepare_v2(db_, kDelete, -1, &erase, nullptr);
    if (code != SQLITE_OK) {
        error = Describe(db_, code);
        sqlite3_finalize(upsert);
        sqlite3_finalize(erase);
        return false;
    }
    bool isDone = sqlite_support::BeginWrite(db_, error);
    if (isDone) {
        code = SQLITE_DONE;
        for (const auto& [key, isErased] : pending_) {
            sqlite3_stmt* statement = isErased ? erase : upsert;
            // The same statement serves many keys, and SQLite refuses new bindings on one that has
            // been stepped and not reset.
            sqlite3_reset(statement);
            sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            if (!isErased) {
                // The key is present, because Set fills values_ before it marks the key false, and
                // Erase turns the mark to true.
                const std::string& value = values_[key];
                sqlite3_bind_text64(statement, 2, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            code = sqlite3_step(statement);
            // The failing code goes on to FinishWrite, which rolls back the keys already stepped,
            // so pending_ still describes everything to write.
            if (code != SQLITE_DONE) break;
        }
        isDone = sqlite_support::FinishWrite(db_, code, error, {upsert, erase});
    }
    sqlite3_finalize(upsert);
    sqlite3_finalize(erase);
    return isDone;
}

// Closing makes IsPersistent false, which stops Set and Erase from queuing. The reason has to be
// built before the call, as Describe reads the connection closed here.
void SqliteStringStore::RunInMemory(const std::string& reason) {
    Close();
    pending_.clear();
    Log("Online settings '" + path_ + "' cannot be used: " + reason +
        ". They are kept in memory for this run only; the file is left as it is.");
}

void SqliteStringStore::Close() {
    // Closing a null connection does nothing, so the destructor may come here again after
    // RunInMemory.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqliteStringStore::Log(const std::string& line) const {
    if (log_) log_(line);
}

}  // namespace mt
