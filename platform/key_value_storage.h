#pragma once
// Text values under text keys in a storage that may refuse at any moment: the browser's
// localStorage (absent in some private modes, throwing when full). The stores built on it
// keep everything in memory and use the storage only to carry it across launches.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mt {

class KeyValueStorage {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    virtual ~KeyValueStorage() = default;
    // Every key that starts with `prefix`, with its value; nothing when the storage cannot be
    // read at all.
    virtual std::optional<Entries> ReadAll(std::string_view prefix) = 0;
    // False when the value was not stored (no storage, quota exceeded).
    virtual bool Write(const std::string& key, const std::string& value) = 0;
};

}  // namespace mt
