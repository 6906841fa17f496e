#pragma once
// The player's saved data in a KeyValueStorage (the web build's localStorage): every integer in
// one value under the store's own key, a line per entry ("coins=120\nlvl=12\n").
//
// Every value is read when the store opens; reads never touch the storage. Writes wait in
// memory until Commit(), which the engine calls at the end of each frame, and then go out as
// one write of the whole set: the storage holds either all of a frame's changes or none of
// them, so the board, the score and the level saved together always belong together. A line
// whose value is not a whole number in range is left out as if it were absent.
//
// When the storage cannot be read, the store says so once through the log callback and keeps
// the run's progress in memory only, never writing, so whatever the player had stays as it
// was. When it refuses a write (full), the store says so once, the changes stay pending and go
// out with the next Commit, and the game never notices.
#include <map>
#include <string>

#include "platform/function.h"
#include "platform/key_value_storage.h"
#include "platform/pref_store.h"

namespace mt {

class StoragePrefStore : public PrefStore {
public:
    using LogFunction = Function<void(const std::string&)>;

    StoragePrefStore(KeyValueStorage& storage, std::string storageKey, LogFunction log);

    int GetInt(const std::string& key) const noexcept override;
    void SetInt(const std::string& key, int value) override;
    bool HasKey(const std::string& key) const noexcept override;
    std::map<std::string, int> All() const override { return values_; }
    void Commit() override;

    bool HasPendingWrites() const { return hasPending_; }
    // False when the storage could not be read and this run keeps its progress in memory.
    bool IsPersistent() const { return isPersistent_; }

    // The stored form of a set of values, and back (lines that do not read are skipped and
    // counted in `unreadable`). Keys holding a line break cannot be stored and are left out.
    static std::string Encode(const std::map<std::string, int>& values);
    static std::map<std::string, int> Decode(const std::string& text, int& unreadable);

private:
    void LogOnce(const std::string& line);

    KeyValueStorage& storage_;
    std::string storageKey_;
    LogFunction log_;
    std::map<std::string, int> values_;
    bool hasPending_ = false;     // values changed since the last write that went through
    bool isPersistent_ = true;
    bool isFailing_ = false;      // logged; quiet until a commit goes through
};

}  // namespace mt
