/*
 * Turns a C-string key, which must not be null, into a std::string and forwards to the virtual
 * overload.
 */
#include "platform/pref_store.h"

namespace mt {

int PrefStore::GetInt(const char* key) const { return GetInt(std::string(key)); }

void PrefStore::SetInt(const char* key, int value) { SetInt(std::string(key), value); }

bool PrefStore::HasKey(const char* key) const { return HasKey(std::string(key)); }

}  // namespace mt
