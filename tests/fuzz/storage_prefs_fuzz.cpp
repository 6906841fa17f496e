// The web build's saved progress as localStorage hands it back (any text, edited or damaged):
// decoding never crashes, what it reads encodes and decodes to the same values, and the store
// opened on it shows those values and writes them back the same way.
#include <cstdint>
#include <map>
#include <string>

#include "platform/storage_pref_store.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/memory_storage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mt;
    using namespace mt::fuzz;
    const std::string text(reinterpret_cast<const char*>(data), size);
    int unreadable = 0;
    const std::map<std::string, int> values = StoragePrefStore::Decode(text, unreadable);
    Check(unreadable >= 0, "a negative count of unreadable lines");

    const std::string encoded = StoragePrefStore::Encode(values);
    int unreadableAgain = 0;
    const std::map<std::string, int> again = StoragePrefStore::Decode(encoded, unreadableAgain);
    Check(again == values, "decoding what was encoded gives other values");
    Check(unreadableAgain == 0, "the encoded form has unreadable lines");
    Check(StoragePrefStore::Encode(again) == encoded, "the encoded form is not stable");

    // The store over a storage holding the text, beside another key that starts the same way.
    MemoryStorage storage;
    storage.items["mt.progress"] = text;
    storage.items["mt.progress.other"] = "coins=1\n";
    {
        StoragePrefStore prefs(storage, "mt.progress", nullptr);
        Check(prefs.All() == values, "the store shows other values than the text holds");
        for (const auto& [key, value] : values) {
            Check(prefs.HasKey(key) && prefs.GetInt(key) == value, "a stored value reads differently");
        }
        prefs.SetInt("coins", prefs.GetInt("coins"));
        prefs.Commit();
    }
    std::map<std::string, int> expected = values;
    expected["coins"] = values.count("coins") ? values.at("coins") : 0;
    Check(storage.items["mt.progress"] == StoragePrefStore::Encode(expected), "the store wrote another form");
    Check(storage.items["mt.progress.other"] == "coins=1\n", "the store wrote under another key");
    StoragePrefStore reopened(storage, "mt.progress", nullptr);
    Check(reopened.All() == expected, "the next launch reads other values");
    return 0;
}
