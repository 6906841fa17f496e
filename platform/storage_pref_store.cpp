#include "platform/storage_pref_store.h"

#include <charconv>
#include <system_error>

namespace mt {

namespace {

std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || text.empty()) return std::nullopt;
    return value;
}

std::string Decimal(int value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

StoragePrefStore::StoragePrefStore(KeyValueStorage& storage, std::string prefix, LogFunction log)
    : storage_(storage), prefix_(std::move(prefix)), log_(std::move(log)) {
    const auto entries = storage_.ReadAll(prefix_);
    if (!entries) {
        LogOnce("saved progress cannot be read here; this run keeps it in memory only");
        return;
    }
    int dropped = 0;
    for (const auto& [key, text] : *entries) {
        if (key.size() <= prefix_.size() || key.compare(0, prefix_.size(), prefix_) != 0) continue;
        if (const auto value = ParseInt(text)) {
            values_[key.substr(prefix_.size())] = *value;
        } else {
            ++dropped;
        }
    }
    if (dropped > 0) {
        if (log_) log_("saved progress: " + Decimal(dropped) + " unreadable value(s) ignored");
    }
}

int StoragePrefStore::GetInt(const std::string& key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void StoragePrefStore::SetInt(const std::string& key, int value) {
    values_[key] = value;
    pending_[key] = value;
}

bool StoragePrefStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void StoragePrefStore::Commit() {
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (!storage_.Write(prefix_ + it->first, Decimal(it->second))) {
            LogOnce("progress cannot be saved here (storage full or blocked); keeping it in memory");
            return;
        }
        it = pending_.erase(it);
    }
    isFailing_ = false;
}

void StoragePrefStore::LogOnce(const std::string& line) {
    if (isFailing_) return;
    isFailing_ = true;
    if (log_) log_(line);
}

}  // namespace mt
