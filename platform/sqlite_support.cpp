/*
 * Wraps the SQLite calls that stores have in common and turns result codes into text for the log.
 * A store calls SetUpForWriting once, then for each write BeginWrite, its own steps and
 * FinishWrite, and tells FailingWrites how it went. The functions keep no state between calls;
 * what lasts is in the connection and in the isFailing_ flag.
 */
#include "platform/sqlite_support.h"

#include <sqlite3.h>

namespace mt::sqlite_support {

// The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE is 778, and 778 & 0xff
// is 10, SQLITE_IOERR.
std::string ReasonOf(int code) {
    switch (code & 0xff) {
        case SQLITE_NOTADB:
            return "it is not a database file";
        case SQLITE_CORRUPT:
            return "the database is damaged";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "another program has it locked";
        case SQLITE_READONLY:
            return "it is read-only";
        case SQLITE_CANTOPEN:
            return "it cannot be opened (its folder is missing or not accessible)";
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "permission denied";
        case SQLITE_FULL:
            return "the disk is full";
        case SQLITE_IOERR:
            return "the disk reported a read or write error";
        default:
            return sqlite3_errstr(code);
    }
}

std::string Describe(sqlite3* db, int code) {
    std::string text = ReasonOf(code);
    if (db != nullptr) {
        // The message belongs to the connection's latest call, so Describe has to come before any
        // other call on it.
        const char* message = sqlite3_errmsg(db);
        if (message != nullptr && text != message) text += std::string(" [") + message + "]";
    }
    return text;
}

bool IsDiskFailure(int code) {
    return (code & 0xff) == SQLITE_FULL || (code & 0xff) == SQLITE_IOERR;
}

// SQLITE_DONE is turned into SQLITE_OK, so callers test for one value. A NULL in the first column
// gives an empty string, and without a row firstValue is left untouched.
int Run(sqlite3* db, const char* sql, std::string* firstValue) {
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(statement);
        return code;
    }
    bool isFirstRow = true;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        if (isFirstRow && firstValue != nullptr) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            *firstValue = text == nullptr ? std::string() : reinterpret_cast<const char*>(text);
        }
        isFirstRow = false;
    }
    sqlite3_finalize(statement);
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

// "file:a.db" becomes "./file:a.db", the same file under a name that no longer begins like a URI.
std::string PlainFileName(const std::string& path) {
    return path.rfind("file:", 0) == 0 ? "./" + path : path;
}

std::string UriPath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        // Works byte by byte, so a space becomes %20 and a two-byte UTF-8 letter becomes two
        // escapes. Without the unsigned cast a byte above 127 could be negative and index outside
        // kHex.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || c == '/' || c == '-' || c == '.' || c == '_' ||
            c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0f];
        }
    }
    return out;
}

int SetUpForWriting(sqlite3* db, const char* schema) {
    // Where the file system offers no write-ahead log SQLite keeps its rollback journal, which is
    // just as safe when the game is killed.
    int code = Run(db, "PRAGMA journal_mode=WAL");
    if (code == SQLITE_OK) code = Run(db, "PRAGMA synchronous=NORMAL");
    if (code == SQLITE_OK) code = Run(db, schema);
    return code;
}

bool BeginWrite(sqlite3* db, std::string& error) {
    // IMMEDIATE makes a lock conflict show here, before any row is stepped. On failure no
    // transaction is open, so there is nothing for FinishWrite to end.
    const int code = Run(db, "BEGIN IMMEDIATE");
    if (code == SQLITE_OK) return true;
    error = Describe(db, code);
    return false;
}

bool FinishWrite(sqlite3* db, int code, std::string& error, std::initializer_list<sqlite3_stmt*> statements) {
    if (code == SQLITE_DONE || code == SQLITE_OK) code = Run(db, "COMMIT");
    // Described before the resets and the rollback, which can replace the connection's message.
    if (code != SQLITE_OK) error = Describe(db, code);
    for (sqlite3_stmt* statement : statements) {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    if (code != SQLITE_OK) {
        // After some errors, such as a full disk, SQLite may have rolled back by itself;
        // autocommit is then on again and a second ROLLBACK would fail. A COMMIT refused by a lock
        // leaves the transaction open, and it is ended here.
        if (sqlite3_get_autocommit(db) == 0) Run(db, "ROLLBACK");
        return false;
    }
    return true;
}

// Two failures followed by two successes answer true, false, true, false, so each run is logged
// once at its start and once at its end.
bool FailingWrites::Failed(sqlite3* db) {
    if (isFailing_) return false;
    isFailing_ = true;
    sqlite3_busy_timeout(db, 0);
    return true;
}

bool FailingWrites::Succeeded(sqlite3* db, int busyTimeoutMillis) {
    if (!isFailing_) return false;
    isFailing_ = false;
    sqlite3_busy_timeout(db, busyTimeoutMillis);
    return true;
}

// db is a reference to the caller's own pointer: close acts on that connection and the second open
// stores its replacement there. The caller still has to close it, whatever the result.
bool LoadReadOnly(sqlite3*& db, const std::string& path, const char* countTableSql,
                  const std::function<bool(std::string& error)>& load, const std::function<void()>& close,
                  std::string& error) {
    auto loadIfSaved = [&](std::string& failure) {
        std::string tableCount;
        const int code = Run(db, countTableSql, &tableCount);
        if (code != SQLITE_OK) {
            failure = Describe(db, code);
            return false;
        }
        // Without the table the load counts as done, and load is not called.
        return tableCount != "1" || load(failure);
    };
    if (loadIfSaved(error)) return true;
    close();
    // With immutable=1 SQLite takes no locks and needs no shared memory file. UriPath keeps a "?"
    // in the path from starting the parameters: "/a b.db" gives
    // "file:/a%20b.db?mode=ro&immutable=1".
    const std::string uri = "file:" + UriPath(path) + "?mode=ro&immutable=1";
    const int code = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (code != SQLITE_OK) {
        error = Describe(db, code);
        return false;
    }
    std::string second;
    return loadIfSaved(second);
}

}  // namespace mt::sqlite_support
