/*
 * Holds text pairs in memory and rewrites the full set as one JSON object after a change. The
 * constructor loads the entry or, when it cannot be read or has another shape, turns persistence
 * off, after which Write returns at once and Set and Erase work on memory alone.
 */
#include "platform/storage_string_store.h"

#include <utility>

#include "platform/json_support.h"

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
        const json::Value j = json::Parse(text);
        // The shape is checked in full before any field is copied, so one number among the texts
        // leaves the map empty rather than half filled; an empty object passes.
        bool isOurs = j.IsObject();
        if (isOurs) {
            for (const json::Field& field : j.Fields()) isOurs = isOurs && field.value.IsString();
        }
        if (!isOurs) {
            isPersistent_ = false;
            if (log_) {
                log_("Online settings '" + entryKey_ +
                     "' are not ours and are left as they are; kept for this run only.");
            }
            return;
        }
        for (const json::Field& field : j.Fields()) values_[field.name] = field.value.String();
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
    // Erasing an absent key changes nothing and costs no write.
    if (values_.erase(key) != 0) Write();
}

void StorageStringStore::Write() {
    if (!isPersistent_) return;
    json::Writer w;
    w.BeginObject();
    for (const auto& [k, v] : values_) w.Key(k).Text(v);
    const bool isWritten = storage_.Write(entryKey_, w.EndObject().Output());
    // isFailing_ still holds the previous outcome here, so a message appears only when writing
    // starts to fail or recovers.
    if (!isWritten && !isFailing_ && log_) {
        log_("Online settings '" + entryKey_ + "' could not be written; trying again with the next change.");
    }
    if (isWritten && isFailing_ && log_) log_("Online settings '" + entryKey_ + "' are being written again.");
    isFailing_ = !isWritten;
}

}  // namespace mt
