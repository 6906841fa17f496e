#pragma once
// The player's saved data: integers under text keys, kept across launches.
#include <cstdint>
#include <map>
#include <string>

namespace mt {

class PrefStore {
public:
    virtual ~PrefStore() = default;
    // Absent keys read as 0.
    virtual int GetInt(const std::string& key) const noexcept = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual bool HasKey(const std::string& key) const noexcept = 0;
    // The same for a key written out in the code: the key's string is made here, once, rather
    // than at every call.
    int GetInt(const char* key) const;
    void SetInt(const char* key, int value);
    bool HasKey(const char* key) const;
    // Every key with its value (for tools and the simulator's `prefs`).
    virtual std::map<std::string, int> All() const = 0;
    // Makes every write so far durable. The engine calls it at the end of each frame and the
    // game's pause and quit handling call it too. Stores that write at once need do nothing.
    virtual void Commit() {}
};

}  // namespace mt
