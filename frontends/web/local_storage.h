#pragma once
// The browser's localStorage as a KeyValueStorage. Reading or writing it may throw (private
// modes, a full quota, storage switched off); here that is simply a failed read or write.
#include "platform/key_value_storage.h"

namespace mt {

class LocalStorage : public KeyValueStorage {
public:
    std::optional<Entries> ReadAll(std::string_view prefix) override;
    bool Write(const std::string& key, const std::string& value) override;
};

}  // namespace mt
