/*
 * Reads and writes the browser's storage through two calls to the page. In a read, ReadAll points
 * readInto at its own list, the page hands entries to mt_web_storage_entry during the call, and a
 * negative count means failure.
 */
#include "frontends/web/local_storage.h"

#include <emscripten/emscripten.h>

#include <string>

extern "C" {
int mt_web_storage_read(const char* prefix);
int mt_web_storage_write(const char* key, const char* value);
}

namespace {

// Filled by the page while mt_web_storage_read runs.
mt::KeyValueStorage::Entries* readInto = nullptr;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void mt_web_storage_entry(const char* key, const char* value) {
    if (readInto && key && value) readInto->emplace_back(key, value);
}

namespace mt {

std::optional<KeyValueStorage::Entries> LocalStorage::ReadAll(std::string_view prefix) {
    Entries entries;
    readInto = &entries;
    const int count = mt_web_storage_read(std::string(prefix).c_str());
    // The list is a local, so the pointer must not outlive the call.
    readInto = nullptr;
    if (count < 0) return std::nullopt;
    return entries;
}

bool LocalStorage::Write(const std::string& key, const std::string& value) {
    return mt_web_storage_write(key.c_str(), value.c_str()) != 0;
}

}  // namespace mt
