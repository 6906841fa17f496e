/*
 * Keeps named integers in memory and mirrors them to one text value in the storage. The
 * constructor fills the map through Decode, SetInt touches only the map and raises a flag, and
 * Commit sends the whole map out through Encode. Separate flags record unsaved changes, whether
 * the storage could be read at the start, and whether a failure is already logged.
 */
#include "platform/storage_pref_store.h"

#include <charconv>
#include <string_view>
#include <system_error>

namespace mt {

namespace {

std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // The stop position must be the end of the text, so "12x" is refused, as are an empty text and
    // a number too large for int.
    if (error != std::errc() || at != end || text.empty()) return std::nullopt;
    return value;
}

void AppendDecimal(std::string& out, int value) {
    // The longest int, "-2147483648", takes 11 characters, so the conversion always fits.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace

std::string StoragePrefStore::Encode(const std::map<std::string, int>& values) {
    std::string text;
    for (const auto& [key, value] : values) {
        // Written out, a key "a\nb" with value 5 would read back as a broken line "a" and a false
        // entry "b=5".
        if (key.find('\n') != std::string::npos) continue;
        text += key;
        text += '=';
        AppendDecimal(text, value);
        text += '\n';
    }
    return text;
}

std::map<std::string, int> StoragePrefStore::Decode(const std::string& text, int& unreadable) {
    std::map<std::string, int> values;
    unreadable = 0;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        // A last line without a break is still read, because substr with npos takes everything
        // left.
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line.empty()) continue;
        // Values are numbers, so the last '=' ends the key (a key may hold one).
        const std::size_t equals = line.rfind('=');
        const auto value =
            equals == std::string_view::npos || equals == 0 ? std::nullopt : ParseInt(line.substr(equals + 1));
        if (!value) {
            ++unreadable;
            continue;
        }
        values[std::string(line.substr(0, equals))] = *value;
    }
    return values;
}

StoragePrefStore::StoragePrefStore(KeyValueStorage& storage, std::string storageKey, LogFunction log)
    : storage_(storage), storageKey_(std::move(storageKey)), log_(std::move(log)) {
    // No result means the read failed, while an empty list just leaves the map empty and writing
    // allowed.
    const auto entries = storage_.ReadAll(storageKey_);
    if (!entries) {
        isPersistent_ = false;
        LogOnce("saved progress cannot be read here; this run keeps it in memory only");
        return;
    }
    for (const auto& [key, text] : *entries) {
        if (key != storageKey_) continue;  // other keys that merely start the same way
        int unreadable = 0;
        values_ = Decode(text, unreadable);
        if (unreadable > 0 && log_) {
            std::string line = "saved progress: ";
            AppendDecimal(line, unreadable);
            log_(line + " unreadable value(s) ignored");
        }
    }
}

int StoragePrefStore::GetInt(const std::string& key) const noexcept {
    const auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void StoragePrefStore::SetInt(const std::string& key, int value) {
    values_[key] = value;
    hasPending_ = true;
}

bool StoragePrefStore::HasKey(const std::string& key) const noexcept { return values_.count(key) != 0; }

void StoragePrefStore::Commit() {
    if (!hasPending_ || !isPersistent_) return;
    if (!storage_.Write(storageKey_, Encode(values_))) {
        LogOnce("progress cannot be saved here (storage full or blocked); keeping it in memory");
        return;
    }
    // Both flags wait for a successful write; clearing the second lets a later failure be logged
    // anew.
    hasPending_ = false;
    isFailing_ = false;
}

void StoragePrefStore::LogOnce(const std::string& line) {
    if (isFailing_) return;
    isFailing_ = true;
    if (log_) log_(line);
}

}  // namespace mt
