#pragma once
// The desktop's StringStore: a table of its own, online_strings(key, value), in the same SQLite
// file as the saved progress (through a connection of its own, as the leaderboards have).
//
// Every row is read when the store opens; Get never touches the file. Each Set and Erase is
// written at once in its own transaction, so what was set before the game was killed is there
// at the next launch. When the file cannot be used (not a database, locked, read-only, a table
// of this name that is not ours) the store says so once through the log and keeps this run's
// strings in memory, never writing to the file. A write that fails later is logged once; the
// change stays in memory and goes with the next one.
#include <functional>
#include <map>
#include <string>

#include "platform/sqlite_support.h"
#include "platform/string_store.h"

struct sqlite3;

namespace mt {

class SqliteStringStore : public StringStore {
public:
    using LogFunction = std::function<void(const std::string&)>;

    SqliteStringStore(std::string path, LogFunction log);
    ~SqliteStringStore() override;
    SqliteStringStore(const SqliteStringStore&) = delete;
    SqliteStringStore& operator=(const SqliteStringStore&) = delete;

    std::optional<std::string> Get(const std::string& key) const override;
    void Set(const std::string& key, const std::string& value) override;
    void Erase(const std::string& key) override;

    bool IsPersistent() const { return db_ != nullptr; }

    static constexpr int kBusyTimeoutMillis = 250;

private:
    void Open();
    bool LoadRows(std::string& error);
    void Flush();
    bool WritePending(std::string& error);
    void RunInMemory(const std::string& reason);
    void Log(const std::string& line) const;
    void Close();

    std::string path_;
    LogFunction log_;
    sqlite3* db_ = nullptr;
    std::map<std::string, std::string> values_;
    std::map<std::string, bool> pending_;  // keys changed and not yet written (true: erased)
    sqlite_support::FailingWrites failingWrites_;
};

}  // namespace mt
