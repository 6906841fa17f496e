#include "platform/storage_string_store.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace mt {

StorageStringStore::StorageStringStore(KeyValueStorage& storage, std::string entryKey,
                                       LogFunction log)
    : storage_(storage), entryKey_(std::move(entryKey)), log_(std::move(log)) {
    const auto entries = storage_.ReadAll(entryKey_);
    if (!entries) {
        isPersistent_ = false;
        if (log_) log_("Online settings '" + entryKey_ + "' cannot be read; kept for this run only.");
        return;
    }
    for (const auto& [key, text] : *entries) {
        if (key != entryKey_) continue;
        const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        bool isOurs = j.is_object();
        if (isOurs) {
            for (const auto& [k, v] : j.items()) isOurs = isOurs && v.is_string();
        }
        if (!isOurs) {
            isPersistent_ = false;
            if (log_) {
                log_("Online settings '" + entryKey_ +
                     "' are not ours and are left as they are; kept for this run only.");
            }
            return;
        }
        for (const auto& [k, v] : j.items()) values_[k] = v.get<std::string>();
    }
}

std::optional<std::string> StorageStringStore::Get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void StorageStringStore::Set(const std::string& key, const std::string& value) {
    values_[key] = value;
    Write();
}

void StorageStringStore::Erase(const std::string& key) {
    if (values_.erase(key) != 0) Write();
}

void StorageStringStore::Write() {
    if (!isPersistent_) return;
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : values_) j[k] = v;
    const bool isWritten =
        storage_.Write(entryKey_, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    if (!isWritten && !isFailing_ && log_) {
        log_("Online settings '" + entryKey_ + "' could not be written; trying again with the next change.");
    }
    if (isWritten && isFailing_ && log_) log_("Online settings '" + entryKey_ + "' are being written again.");
    isFailing_ = !isWritten;
}

}  // namespace mt
