// The saved progress and leaderboards over a key-value storage (the web build's localStorage):
// what goes into the storage and when, what comes back on the next launch, and a storage that
// is missing, refuses writes or holds damaged values.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage_pref_store.h"
#include "platform/storage_score_book.h"

namespace mt {
namespace {

// A storage that can be made unreadable or full.
class FakeStorage : public KeyValueStorage {
public:
    std::map<std::string, std::string> items;
    bool isReadable = true;
    bool isFull = false;
    int writes = 0;

    std::optional<Entries> ReadAll(std::string_view prefix) override {
        if (!isReadable) return std::nullopt;
        Entries out;
        for (const auto& [k, v] : items) {
            if (k.compare(0, prefix.size(), prefix) == 0) out.emplace_back(k, v);
        }
        return out;
    }
    bool Write(const std::string& key, const std::string& value) override {
        if (isFull) return false;
        ++writes;
        items[key] = value;
        return true;
    }
};

struct Logged {
    std::vector<std::string> lines;
    auto Sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
};

// ---- Saved progress ----

TEST(StoragePrefStoreTest, WritesGoOutAtCommitAndComeBackNextLaunch) {
    FakeStorage storage;
    storage.items["lb.daily"] = "1:2";  // another store's key
    {
        StoragePrefStore prefs(storage, "p.", nullptr);
        prefs.SetInt("coins", 120);
        prefs.SetInt("coins", 125);
        prefs.SetInt("S0", -3);
        EXPECT_EQ(prefs.GetInt("coins"), 125);
        EXPECT_EQ(storage.writes, 0) << "nothing is written before the frame's commit";
        prefs.Commit();
        EXPECT_EQ(storage.writes, 2) << "one write per key, the latest value";
        prefs.Commit();
        EXPECT_EQ(storage.writes, 2) << "a commit with nothing pending writes nothing";
    }
    EXPECT_EQ(storage.items["p.coins"], "125");
    StoragePrefStore again(storage, "p.", nullptr);
    EXPECT_EQ(again.All(), (std::map<std::string, int>{{"S0", -3}, {"coins", 125}}));
    EXPECT_FALSE(again.HasKey("lb.daily"));
    EXPECT_FALSE(again.HasKey("daily"));
}

TEST(StoragePrefStoreTest, ValuesThatAreNotWholeNumbersReadAsAbsent) {
    FakeStorage storage;
    const std::map<std::string, std::optional<int>> cases = {
        {"7", 7},           {"-2147483648", INT_MIN}, {"", std::nullopt},   {"12x", std::nullopt},
        {" 4", std::nullopt}, {"2147483648", std::nullopt},   {"1.5", std::nullopt}, {"0x10", std::nullopt},
    };
    int i = 0;
    std::map<std::string, std::string> keyOf;
    for (const auto& [text, expected] : cases) {
        const std::string key = "k" + std::to_string(i++);
        storage.items["p." + key] = text;
        keyOf[text] = key;
    }
    Logged log;
    StoragePrefStore prefs(storage, "p.", log.Sink());
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE("stored \"" + text + "\"");
        EXPECT_EQ(prefs.HasKey(keyOf[text]), expected.has_value());
        EXPECT_EQ(prefs.GetInt(keyOf[text]), expected.value_or(0));
    }
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(StoragePrefStoreTest, RefusedWritesAreSaidOnceKeptInMemoryAndRetried) {
    FakeStorage storage;
    Logged log;
    StoragePrefStore prefs(storage, "p.", log.Sink());
    storage.isFull = true;
    prefs.SetInt("coins", 5);
    prefs.Commit();
    prefs.SetInt("level", 3);
    prefs.Commit();
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(prefs.GetInt("coins"), 5);
    EXPECT_TRUE(prefs.HasPendingWrites());

    storage.isFull = false;
    prefs.Commit();
    EXPECT_FALSE(prefs.HasPendingWrites());
    EXPECT_EQ(storage.items["p.coins"], "5");
    EXPECT_EQ(storage.items["p.level"], "3");

    storage.isFull = true;  // failing again after a success is said again
    prefs.SetInt("coins", 6);
    prefs.Commit();
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(StoragePrefStoreTest, UnreadableStorageRunsInMemory) {
    FakeStorage storage;
    storage.isReadable = false;
    Logged log;
    StoragePrefStore prefs(storage, "p.", log.Sink());
    EXPECT_EQ(log.lines.size(), 1u);
    prefs.SetInt("coins", 9);
    prefs.Commit();
    EXPECT_EQ(prefs.GetInt("coins"), 9);
}

// ---- Leaderboards ----

TEST(StorageScoreBookTest, DecodeAcceptsOnlyWholeLists) {
    using Board = std::vector<ScoreEntry>;
    const std::vector<std::pair<std::string, std::optional<Board>>> cases = {
        {"", Board{}},
        {"5:10", Board{{5, 10}}},
        {"-5:10,7:-1", Board{{-5, 10}, {7, -1}}},
        {"5", std::nullopt},
        {"5:", std::nullopt},
        {":5", std::nullopt},
        {"5:10,", std::nullopt},
        {",5:10", std::nullopt},
        {"5:10:3", std::nullopt},
        {"5:1x", std::nullopt},
        {"99999999999999999999:1", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE("\"" + text + "\"");
        EXPECT_EQ(StorageScoreBook::Decode(text), expected);
        if (expected) {
            EXPECT_EQ(StorageScoreBook::Encode(*expected), text);
        }
    }
}

TEST(StorageScoreBookTest, BoardsComeBackNextLaunchAndDamagedOnesAreDropped) {
    FakeStorage storage;
    {
        StorageScoreBook book(storage, "lb.", nullptr);
        EXPECT_TRUE(book.Add("level", {100, 1}));
        EXPECT_TRUE(book.Add("level", {300, 2}));
        EXPECT_TRUE(book.Add("daily", {7, 3}));
    }
    EXPECT_EQ(storage.items["lb.level"], "300:2,100:1");
    storage.items["lb.broken"] = "12:x";
    // Out of order and too long: ranked again and cut.
    std::string longBoard;
    for (int i = 0; i < 12; ++i) longBoard += (i ? "," : "") + std::to_string(i) + ":" + std::to_string(i);
    storage.items["lb.long"] = longBoard;

    Logged log;
    StorageScoreBook book(storage, "lb.", log.Sink());
    EXPECT_EQ(book.Best("level"), (std::vector<ScoreEntry>{{300, 2}, {100, 1}}));
    EXPECT_EQ(book.Best("daily"), (std::vector<ScoreEntry>{{7, 3}}));
    EXPECT_TRUE(book.Best("broken").empty());
    const auto kept = book.Best("long");
    ASSERT_EQ(kept.size(), ScoreBook::kKeptPerBoard);
    EXPECT_EQ(kept.front().score, 11);
    EXPECT_EQ(kept.back().score, 2);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(StorageScoreBookTest, RefusedWritesAreKeptAndGoWithTheNextReport) {
    FakeStorage storage;
    Logged log;
    StorageScoreBook book(storage, "lb.", log.Sink());
    storage.isFull = true;
    EXPECT_TRUE(book.Add("level", {50, 1}));
    EXPECT_TRUE(book.Add("level", {60, 2}));
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(book.Best("level").size(), 2u);
    storage.isFull = false;
    EXPECT_TRUE(book.Add("daily", {1, 3}));
    EXPECT_FALSE(book.HasPendingWrites());
    EXPECT_EQ(storage.items["lb.level"], "60:2,50:1");
    EXPECT_EQ(storage.items["lb.daily"], "1:3");
}

}  // namespace
}  // namespace mt
