#pragma once
// The player's saved data kept in memory only: tests, tools, the web build's fallback and the
// desktop store's fallback when its file cannot be used.
#include <map>
#include <string>

#include "platform/pref_store.h"

namespace mt {

class MemoryPrefStore : public PrefStore {
public:
    MemoryPrefStore() = default;
    explicit MemoryPrefStore(std::map<std::string, int> values) : values_(std::move(values)) {}

    int GetInt(const std::string& key) const noexcept override {
        auto it = values_.find(key);
        return it == values_.end() ? 0 : it->second;
    }
    void SetInt(const std::string& key, int value) override { values_[key] = value; }
    bool HasKey(const std::string& key) const noexcept override { return values_.count(key) != 0; }
    std::map<std::string, int> All() const override { return values_; }

private:
    std::map<std::string, int> values_;
};

}  // namespace mt
