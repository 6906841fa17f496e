// The desktop's online settings in the save file: kept at once, beside the progress, and a file
// it cannot use left as it is.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/sqlite_pref_store.h"
#include "platform/sqlite_string_store.h"
#include "tests/platform/sqlite_test_support.h"

namespace mt {
namespace {

using testing::RawDb;
using testing::TempDir;

TEST(SqliteStringStore, EachChangeIsInTheFileAtOnceBesideTheProgress) {
    TempDir dir;
    const std::string file = dir.File("prefs.sqlite3");
    SqlitePrefStore prefs(file, nullptr);
    prefs.SetInt("coins", 7);
    prefs.Commit();
    SqliteStringStore store(file, nullptr);
    ASSERT_TRUE(store.IsPersistent());
    store.Set("online http://a player", "{\"token\":\"x\"}");
    store.Set("online http://a outbox", "[1]");
    store.Set("online http://a outbox", "[1,2]");
    store.Erase("online http://a player");
    {
        // Read by another connection while the store is still open: nothing waits for a close.
        RawDb raw(file);
        EXPECT_EQ(raw.Column("SELECT key || '=' || value FROM online_strings ORDER BY key"),
                  (std::vector<std::string>{"online http://a outbox=[1,2]"}));
        EXPECT_EQ(raw.Column("SELECT value FROM prefs WHERE key = 'coins'"), (std::vector<std::string>{"7"}));
    }
    SqliteStringStore reopened(file, nullptr);
    EXPECT_EQ(reopened.Get("online http://a outbox"), "[1,2]");
    EXPECT_EQ(reopened.Get("online http://a player"), std::nullopt);
    // The file holds a token: nobody but its owner may read it.
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SqliteStringStore, ATableOfAnotherShapeIsLeftAloneAndTheRunKeepsItsStringsInMemory) {
    TempDir dir;
    const std::string file = dir.File("prefs.sqlite3");
    {
        RawDb raw(file);
        ASSERT_EQ(raw.Exec("CREATE TABLE online_strings(key INTEGER, value BLOB, extra TEXT)"), SQLITE_OK);
        ASSERT_EQ(raw.Exec("INSERT INTO online_strings VALUES(1, x'00', 'theirs')"), SQLITE_OK);
    }
    std::vector<std::string> log;
    SqliteStringStore store(file, [&](const std::string& line) { log.push_back(line); });
    EXPECT_FALSE(store.IsPersistent());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("another shape"), std::string::npos);
    store.Set("k", "v");
    EXPECT_EQ(store.Get("k"), "v");
    RawDb raw(file);
    EXPECT_EQ(raw.Column("SELECT extra FROM online_strings"), (std::vector<std::string>{"theirs"}));
}

}  // namespace
}  // namespace mt
