#pragma once
// The desktop's saved progress: a SQLite file holding one row per key.
//
// Every value is read into memory when the store opens; reads never touch the file. Writes wait
// in memory until Commit(), which the engine calls at the end of each frame: all of a frame's
// writes go to the file in one transaction, so a killed process leaves either the whole frame
// or none of it.
//
// When the file cannot be used (it is not a database, another program holds it locked, it is
// read-only, the disk is full, its folder is missing, its prefs table is not ours) the store
// says so once through the log callback, naming the file and the reason, and keeps this run's
// progress in memory only. It then never writes to the file, so whatever the player had stays
// as it was. The values of a file that is read-only or on a full disk are still loaded, so the
// player sees their progress even though this run cannot add to it.
//
// The store creates the file but never folders: the caller makes sure the folder exists.
#include <functional>
#include <map>
#include <string>

#include "platform/pref_store.h"
#include "platform/sqlite_support.h"

struct sqlite3;
struct sqlite3_stmt;

namespace mt {

class SqlitePrefStore : public PrefStore {
public:
    using LogFunction = std::function<void(const std::string&)>;

    SqlitePrefStore(std::string path, LogFunction log);
    // Commits what is pending and closes the file.
    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    int GetInt(const std::string& key) const noexcept override;
    void SetInt(const std::string& key, int value) override;
    bool HasKey(const std::string& key) const noexcept override;
    std::map<std::string, int> All() const override;
    // Writes every pending write in one transaction; does nothing when nothing is pending. A
    // commit that fails (disk full, the file locked by another program) is rolled back, its
    // writes stay pending for the next Commit, and the failure is logged once until a commit
    // succeeds again.
    void Commit() override;

    // False when the file could not be used and the store runs in memory only.
    bool IsPersistent() const { return db_ != nullptr; }
    bool HasPendingWrites() const { return !pending_.empty(); }
    const std::string& Path() const { return path_; }

    // How long a commit or the opening read waits for another connection's lock before it gives
    // up, in milliseconds.
    static constexpr int kBusyTimeoutMillis = 250;

private:
    void Open();
    bool LoadRows(std::string& error);
    // Loads a file this run may not write, without writing anything.
    bool LoadReadOnly(std::string& error);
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
    sqlite3_stmt* upsert_ = nullptr;
    std::map<std::string, int> values_;
    std::map<std::string, int> pending_;  // latest value of each key set since the last commit
    sqlite_support::FailingWrites failingWrites_;

public:
    // Forgets every write not yet committed, as a killed process does (the simulator's
    // `relaunch`): closing the store afterwards writes nothing.
    void DiscardPendingWrites() { pending_.clear(); }
};

}  // namespace mt
