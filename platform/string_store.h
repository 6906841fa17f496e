#pragma once
// Text values under text keys, kept beside the saved progress: what the online leaderboards
// must remember between launches (the player's id and token, the scores waiting to be sent).
// The progress store holds whole numbers only, and these never belong in it. Every Set and
// Erase is kept at once (a killed process keeps what was set before it died), as far as the
// store can keep anything: a store that cannot write carries on in memory.
#include <map>
#include <optional>
#include <string>

namespace mt {

class StringStore {
public:
    virtual ~StringStore() = default;
    virtual std::optional<std::string> Get(const std::string& key) const = 0;
    virtual void Set(const std::string& key, const std::string& value) = 0;
    virtual void Erase(const std::string& key) = 0;
};

// Tests, the simulator, and the other stores' fallback.
class MemoryStringStore : public StringStore {
public:
    std::optional<std::string> Get(const std::string& key) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    void Set(const std::string& key, const std::string& value) override { values_[key] = value; }
    void Erase(const std::string& key) override { values_.erase(key); }
    const std::map<std::string, std::string>& All() const { return values_; }

private:
    std::map<std::string, std::string> values_;
};

}  // namespace mt
