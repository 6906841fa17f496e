#pragma once
// The player's saved data in a KeyValueStorage (the web build's localStorage): one value per
// key, under a prefix of the store's own ("mt.p.coins" = "120").
//
// Every value is read when the store opens; reads never touch the storage. Writes wait in
// memory until Commit(), which the engine calls at the end of each frame, and then go out
// together. A value that is not a whole number in range is left out as if it were absent.
//
// When the storage cannot be read or refuses a write, the store says so once through the log
// callback and keeps the run's progress in memory: refused writes stay pending and are tried
// again at the next Commit, and the game never notices.
#include <functional>
#include <map>
#include <string>

#include "platform/key_value_storage.h"
#include "platform/pref_store.h"

namespace mt {

class StoragePrefStore : public PrefStore {
public:
    using LogFunction = std::function<void(const std::string&)>;

    StoragePrefStore(KeyValueStorage& storage, std::string prefix, LogFunction log);

    int GetInt(const std::string& key) const override;
    void SetInt(const std::string& key, int value) override;
    bool HasKey(const std::string& key) const override;
    std::map<std::string, int> All() const override { return values_; }
    void Commit() override;

    bool HasPendingWrites() const { return !pending_.empty(); }

private:
    void LogOnce(const std::string& line);

    KeyValueStorage& storage_;
    std::string prefix_;
    LogFunction log_;
    std::map<std::string, int> values_;
    std::map<std::string, int> pending_;  // latest value of each key set since the last commit
    bool isFailing_ = false;              // logged; quiet until a commit goes through
};

}  // namespace mt
