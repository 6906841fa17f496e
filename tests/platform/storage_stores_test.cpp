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
    // Open to the tests, which plant and inspect items directly without touching the write count.
    std::map<std::string, std::string> items;
    bool isReadable = true;
    bool isFull = false;
    // Counts accepted writes; a refused one leaves both this and the items as they were.
    int writes = 0;

    std::optional<Entries> ReadAll(std::string_view prefix) override {
        // No answer at all, which a store can tell apart from an empty list, meaning nothing saved
        // yet.
        if (!isReadable) return std::nullopt;
        Entries out;
        for (const auto& [k, v] : items) {
            // A plain prefix match: asking for "p" also returns "p.lb.daily", so a caller that
            // wants one exact key has to pick it out itself.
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
    // The callback points back at this object, so the tests declare the log before the store that
    // uses it.
    auto Sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
};

// ---- Saved progress ----

TEST(StoragePrefStoreTest, AFramesWritesGoOutTogetherAndComeBackNextLaunch) {
    FakeStorage storage;
    storage.items["p.lb.daily"] = "1:2";  // another store's key that starts the same way
    {
        StoragePrefStore prefs(storage, "p", nullptr);
        prefs.SetInt("coins", 120);
        prefs.SetInt("coins", 125);
        prefs.SetInt("S0", -3);
        EXPECT_EQ(prefs.GetInt("coins"), 125);
        EXPECT_EQ(storage.writes, 0) << "nothing is written before the frame's commit";
        prefs.Commit();
        EXPECT_EQ(storage.writes, 1) << "the whole frame in one write";
        prefs.Commit();
        EXPECT_EQ(storage.writes, 1) << "a commit with nothing pending writes nothing";
        prefs.SetInt("lvl", 12);
        prefs.Commit();
    }
    // One line per key in byte order, which puts the capital S before the small letters. The
    // second commit set just lvl, yet the item still holds S0 and coins: the whole progress is
    // written each time.
    EXPECT_EQ(storage.items["p"], "S0=-3\ncoins=125\nlvl=12\n");
    EXPECT_EQ(storage.items["p.lb.daily"], "1:2");
    StoragePrefStore again(storage, "p", nullptr);
    // The second store is built on the same storage, as at the next launch. The leaderboard item
    // does not slip into its values.
    EXPECT_EQ(again.All(), (std::map<std::string, int>{{"S0", -3}, {"coins", 125}, {"lvl", 12}}));
}

TEST(StoragePrefStoreTest, LinesThatDoNotReadAreLeftOut) {
    // stored line -> the key and value it gives (none: left out)
    const std::vector<std::pair<std::string, std::optional<std::pair<std::string, int>>>> cases = {
        {"a=7", {{"a", 7}}},
        {"b=-2147483648", {{"b", INT_MIN}}},
        {"dcHigh_0=40", {{"dcHigh_0", 40}}},
        {"odd=key=3", {{"odd=key", 3}}},
        {"c=", std::nullopt},
        {"d=12x", std::nullopt},
        {"e= 4", std::nullopt},
        {"f=2147483648", std::nullopt},
        {"g=1.5", std::nullopt},
        {"h=0x10", std::nullopt},
        {"=5", std::nullopt},
        {"no value", std::nullopt},
    };
    std::string text;
    std::map<std::string, int> expected;
    // Lines are split at the last '=', so "odd=key=3" gives the key "odd=key". The number must
    // fill the rest exactly: a space, a trailing letter, a fraction or a hex form drops the line.
    // So does 2147483648, one more than int can hold, while -2147483648 still fits.
    for (const auto& [line, entry] : cases) {
        text += line + "\n\n";  // empty lines are nothing
        if (entry) expected[entry->first] = entry->second;
    }
    FakeStorage storage;
    storage.items["p"] = text;
    Logged log;
    StoragePrefStore prefs(storage, "p", log.Sink());
    EXPECT_EQ(prefs.All(), expected);
    // Eight lines are unreadable, but they are reported together.
    EXPECT_EQ(log.lines.size(), 1u);
    int unreadable = 0;
    // What Encode writes, Decode must read back without counting a single line as unreadable.
    EXPECT_EQ(StoragePrefStore::Decode(StoragePrefStore::Encode(expected), unreadable), expected);
    EXPECT_EQ(unreadable, 0);
}

TEST(StoragePrefStoreTest, RefusedWritesAreSaidOnceKeptInMemoryAndRetried) {
    FakeStorage storage;
    Logged log;
    StoragePrefStore prefs(storage, "p", log.Sink());
    storage.isFull = true;
    prefs.SetInt("coins", 5);
    prefs.Commit();
    prefs.SetInt("level", 3);
    prefs.Commit();
    // Two refused commits, one line. Both values wait in memory.
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(prefs.GetInt("coins"), 5);
    EXPECT_TRUE(prefs.HasPendingWrites());

    storage.isFull = false;
    // Nothing new is set here: the waiting writes alone make this commit try again.
    prefs.Commit();
    EXPECT_FALSE(prefs.HasPendingWrites());
    EXPECT_EQ(storage.items["p"], "coins=5\nlevel=3\n");

    storage.isFull = true;  // failing again after a success is said again
    prefs.SetInt("coins", 6);
    prefs.Commit();
    // One line for each run of failures. The success in between added none, unlike in the SQLite
    // store, which reports that saving works again.
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(StoragePrefStoreTest, UnreadableStorageRunsInMemoryAndLeavesTheSaveAlone) {
    FakeStorage storage;
    storage.items["p"] = "coins=40\nlvl=20\n";
    storage.isReadable = false;
    Logged log;
    StoragePrefStore prefs(storage, "p", log.Sink());
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_FALSE(prefs.IsPersistent());
    prefs.SetInt("coins", 9);
    prefs.Commit();
    EXPECT_EQ(prefs.GetInt("coins"), 9);
    // The progress is a single item, so writing coins=9 would have replaced all of it and lost
    // lvl=20 as well.
    EXPECT_EQ(storage.writes, 0) << "a fresh run must not overwrite the progress it could not read";
    EXPECT_EQ(storage.items["p"], "coins=40\nlvl=20\n");
}

// ---- Leaderboards ----

TEST(StorageScoreBookTest, DecodeAcceptsOnlyWholeLists) {
    using Board = std::vector<ScoreEntry>;
    // Pairs joined by ':' and separated by commas, with signs allowed. An empty text is a valid
    // empty board, not damage. One bad pair, a stray comma or a number too large for its type
    // rejects the whole list, so a half-read board is not taken for a full one.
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
        // Each accepted text is also the exact form Encode produces, so reading and writing a
        // board does not change it.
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
    // 300 was added second but stands first: boards are stored ranked, highest score first. There
    // is no commit call, as Add itself writes the board.
    EXPECT_EQ(storage.items["lb.level"], "300:2,100:1");
    storage.items["lb.broken"] = "12:x";
    // Out of order and too long: ranked again and cut.
    std::string longBoard;
    // Builds "0:0,1:1" and so on up to "11:11": twelve entries in rising order, the reverse of a
    // ranked board.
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
    // Scores 11 down to 2 are ten entries; 1 and 0, the lowest, were cut.
    EXPECT_EQ(kept.back().score, 2);
    // The one line is for the whole load; the good boards beside the damaged one still came back.
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(StorageScoreBookTest, RefusedWritesAreKeptAndGoWithTheNextReport) {
    FakeStorage storage;
    Logged log;
    StorageScoreBook book(storage, "lb.", log.Sink());
    storage.isFull = true;
    // True although the storage refused the write: the result speaks of the score's place on the
    // board, not of saving.
    EXPECT_TRUE(book.Add("level", {50, 1}));
    EXPECT_TRUE(book.Add("level", {60, 2}));
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(book.Best("level").size(), 2u);
    storage.isFull = false;
    // This report concerns another board, yet it also carries out the waiting "level" board, so
    // nothing is pending afterwards.
    EXPECT_TRUE(book.Add("daily", {1, 3}));
    EXPECT_FALSE(book.HasPendingWrites());
    // Holds both scores added while the storage was full, already ranked.
    EXPECT_EQ(storage.items["lb.level"], "60:2,50:1");
    EXPECT_EQ(storage.items["lb.daily"], "1:3");
}

}  // namespace
}  // namespace mt
