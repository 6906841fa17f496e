#pragma once
// A KeyValueStorage in memory, as the browser's localStorage would hold the values.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key_value_storage.h"

namespace mt::fuzz {

class MemoryStorage : public KeyValueStorage {
public:
    std::map<std::string, std::string> items;

    std::optional<Entries> ReadAll(std::string_view prefix) override {
        Entries out;
        for (const auto& [key, value] : items) {
            if (key.compare(0, prefix.size(), prefix) == 0) out.emplace_back(key, value);
        }
        return out;
    }
    bool Write(const std::string& key, const std::string& value) override {
        items[key] = value;
        return true;
    }
};

}  // namespace mt::fuzz
