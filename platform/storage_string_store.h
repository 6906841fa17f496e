#pragma once
// A StringStore in one entry of a KeyValueStorage (the web build's localStorage): every key and
// value as one JSON object, written whole on every change. Read once when the store opens; an
// entry that is not such an object is left alone and the store starts empty (in memory only,
// said once through the log, so the stored entry is not overwritten). A refused write is said
// once too; the value stays in memory and goes with the next write.
#include <map>
#include <string>

#include "platform/function.h"
#include "platform/key_value_storage.h"
#include "platform/string_store.h"

namespace mt {

class StorageStringStore : public StringStore {
public:
    using LogFunction = Function<void(const std::string&)>;

    StorageStringStore(KeyValueStorage& storage, std::string entryKey, LogFunction log);

    std::optional<std::string> Get(const std::string& key) const override;
    void Set(const std::string& key, const std::string& value) override;
    void Erase(const std::string& key) override;

    bool IsPersistent() const { return isPersistent_; }

private:
    void Write();

    KeyValueStorage& storage_;
    std::string entryKey_;
    LogFunction log_;
    std::map<std::string, std::string> values_;
    bool isPersistent_ = true;
    bool isFailing_ = false;
};

}  // namespace mt
