/*
 * Checks the SQLite store from two sides: through its own methods, and through the file itself,
 * read as raw bytes or over a second plain connection. A typical test prepares a file, opens the
 * store on it, sets and commits values, then compares what the store answers with what the file
 * holds. The fixture gathers the store's log lines, so a test can also pin how often a problem is
 * reported and in what words. Bytes meant for comparison are read after the preparing store or
 * connection has closed, except in the lock test, where the other connection must stay open to
 * hold its lock.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sqlite_pref_store.h"
#include "tests/platform/sqlite_test_support.h"

namespace mt {
namespace {

using testing::FileExists;
using testing::FullDisk;
using testing::RawDb;
using testing::ReadBytes;
using testing::RunWithoutWriteAccess;
using testing::TempDir;
using testing::WriteBytes;

// The stores made here log into the fixture through a captured `this`, so they must not outlive
// it. The tests keep them as locals of the test body, which are gone before the fixture is
// destroyed.
class SqlitePrefStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<SqlitePrefStore> Open(const std::string& path) {
        // The store made inside Save logs here too. A test that saves first and then expects
        // exactly one line therefore also proves that the save was silent.
        return std::make_unique<SqlitePrefStore>(
            path, [this](const std::string& line) { log.push_back(line); });
    }
    // Fills a save file through the store and closes it.
    void Save(const std::string& path, const std::map<std::string, int>& values) {
        auto store = Open(path);
        for (const auto& [key, value] : values) store->SetInt(key, value);
        // The store is destroyed on return, so the caller's next open or byte read starts from a
        // file this store no longer holds.
        store->Commit();
    }
    std::string SavePath() const { return dir.File("progress.db"); }

    TempDir dir;
    std::vector<std::string> log;
};

TEST_F(SqlitePrefStoreTest, ValuesSurviveCloseAndReopen) {
    // Keys and values at the edges: both ends of int, an empty key, keys holding quotes or SQL,
    // and a key outside ASCII. With lastFrame added below, the table must end up with eight rows.
    const std::map<std::string, int> values{
        {"coins", 250},
        {"best", INT_MAX},
        {"debt", INT_MIN},
        {"", 3},
        {"'); DROP TABLE prefs;--", 42},
        {"name with \"quotes\" and 'apostrophes'", -1},
        {"Straße ✓", 7},
    };
    {
        auto store = Open(SavePath());
        ASSERT_TRUE(store->IsPersistent());
        for (const auto& [key, value] : values) store->SetInt(key, value);
        store->Commit();
        store->SetInt("lastFrame", 9);  // never committed by hand: the destructor saves it
    }
    auto reopened = Open(SavePath());
    ASSERT_TRUE(reopened->IsPersistent());
    auto expected = values;
    expected["lastFrame"] = 9;
    EXPECT_EQ(reopened->All(), expected);
    EXPECT_TRUE(reopened->HasKey(""));
    // "coin" is the start of the stored "coins", so a lookup that matched by prefix would fail
    // here. A key that is not stored reads as 0.
    EXPECT_FALSE(reopened->HasKey("coin"));
    EXPECT_EQ(reopened->GetInt("coin"), 0);
    // The streamed part runs only when the check fails, so front() is not called on an empty log.
    EXPECT_TRUE(log.empty()) << log.front();
    // The key that looks like SQL is just a key: the table is still there, one row per key.
    RawDb raw(SavePath());
    EXPECT_EQ(raw.Column("SELECT count(*) FROM prefs"),
              (std::vector<std::string>{std::to_string(expected.size())}));
}

TEST_F(SqlitePrefStoreTest, WritesReachTheFileOnlyAtCommitAndReadsStayInMemory) {
    Save(SavePath(), {{"coins", 1}});
    auto store = Open(SavePath());
    // A second connection sees just what has been committed to the file, which makes it the
    // witness for when the writes arrive.
    RawDb raw(SavePath());
    store->SetInt("coins", 2);
    store->SetInt("coins", 3);
    store->SetInt("gems", 5);
    EXPECT_EQ(store->GetInt("coins"), 3);
    EXPECT_TRUE(store->HasPendingWrites());
    // The store already answers 3 while the file still says 1: the two SetInt calls have changed
    // memory alone.
    EXPECT_EQ(raw.Column("SELECT value FROM prefs WHERE key = 'coins'"),
              (std::vector<std::string>{"1"}));
    store->Commit();
    EXPECT_FALSE(store->HasPendingWrites());
    // The value 2 was overwritten before the commit, so the file goes from 1 to 3.
    EXPECT_EQ(raw.Column("SELECT key || '=' || value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"coins=3", "gems=5"}));
    // A change made behind the store's back is not seen: it read everything at open.
    ASSERT_EQ(raw.Exec("UPDATE prefs SET value = 99 WHERE key = 'gems'"), SQLITE_OK);
    EXPECT_EQ(store->GetInt("gems"), 5);
}

TEST_F(SqlitePrefStoreTest, StoredValuesThatAreNoIntReadAsZeroWithOneLogLine) {
    {
        RawDb raw(SavePath());
        // Made by hand, as SetInt takes an int and could not store these rows. INTEGER affinity
        // leaves 'abc' as text, 1.5 as a real and x'00ff' as a blob, while 5000000000 and
        // -2147483649 are whole numbers outside the range of int. That makes five unusable rows;
        // 'ok' and 'edge' are the two good ones.
        ASSERT_EQ(raw.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                           "INSERT INTO prefs VALUES('ok', 7), ('big', 5000000000),"
                           "('low', -2147483649), ('text', 'abc'), ('real', 1.5),"
                           "('blob', x'00ff'), ('edge', 2147483647);"),
                  SQLITE_OK);
    }
    auto store = Open(SavePath());
    EXPECT_TRUE(store->IsPersistent());
    // The unusable rows keep their keys and show up as 0 instead of vanishing from All.
    EXPECT_EQ(store->All(), (std::map<std::string, int>{{"big", 0},
                                                        {"blob", 0},
                                                        {"edge", INT_MAX},
                                                        {"low", 0},
                                                        {"ok", 7},
                                                        {"real", 0},
                                                        {"text", 0}}));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("5 entries"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find(SavePath()), std::string::npos) << log[0];
    // Nothing is rewritten until the game sets the key.
    store->Commit();
    RawDb raw(SavePath());
    // The 0 shown for 'big' is a reading, not a pending write, so a commit leaves the stored
    // number as it was.
    EXPECT_EQ(raw.Column("SELECT value FROM prefs WHERE key = 'big'"),
              (std::vector<std::string>{"5000000000"}));
}

struct BadFile {
    const char* name;
    // A std::string with its own length, so zero bytes in the middle are kept.
    std::string bytes;
    const char* reason;  // part of the log line
};
// GoogleTest finds this by argument lookup and prints the short name for a parameter instead of
// dumping the raw bytes of the struct.
void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }

std::string RandomBytes() {
    std::string bytes(8192, '\0');
    // A fixed start gives the same bytes in each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition.
    unsigned state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the lowest bits of such a generator repeat after very few
        // steps. The first state is 3554416254, which gives the byte 0xDC.
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}

std::string BrokenHeader() {
    // The literal has 15 characters; the explicit length of 16 also takes its closing zero byte,
    // which belongs to the magic. Without the length the first garbage byte would land in the
    // magic.
    std::string bytes("SQLite format 3", 16);  // the 16-byte magic, then garbage
    bytes += RandomBytes();
    return bytes;
}

class SqlitePrefStoreBadFile : public SqlitePrefStoreTest,
                               public ::testing::WithParamInterface<BadFile> {};

TEST_P(SqlitePrefStoreBadFile, RunsInMemoryAndLeavesTheFileAlone) {
    const BadFile& bad = GetParam();
    WriteBytes(SavePath(), bad.bytes);
    {
        auto store = Open(SavePath());
        EXPECT_FALSE(store->IsPersistent());
        // Counted right after the open, so the line comes from opening the file and not from a
        // later commit.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(SavePath()), std::string::npos) << log[0];
        EXPECT_NE(log[0].find(bad.reason), std::string::npos) << log[0];
        // The game plays on with an in-memory store; commits say nothing more.
        store->SetInt("coins", 4);
        store->Commit();
        store->Commit();
        EXPECT_EQ(store->GetInt("coins"), 4);
    }
    // Checked again once the store is gone: neither the two commits nor the destructor may add a
    // line.
    EXPECT_EQ(log.size(), 1u);
    // Compared after the close, so a write made by the destructor would show as well.
    EXPECT_EQ(ReadBytes(SavePath()), bad.bytes);
    // SQLite puts these files beside a database when it uses a write-ahead log or starts a
    // rollback journal. Finding one would mean that the store had begun to work on the file.
    EXPECT_FALSE(FileExists(SavePath() + "-wal"));
    EXPECT_FALSE(FileExists(SavePath() + "-shm"));
    EXPECT_FALSE(FileExists(SavePath() + "-journal"));
}

// The name becomes the end of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, SqlitePrefStoreBadFile,
    ::testing::Values(BadFile{"RandomBytes", RandomBytes(), "not a database"},
                      BadFile{"TextFile", "coins=250\nbest=4096\n", "not a database"},
                      BadFile{"BrokenHeader", BrokenHeader(), "not a database"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file whose prefs table belongs to another program is not ours to change in any way, not
// even its journal mode.
TEST_F(SqlitePrefStoreTest, SomeoneElsesPrefsTableIsLeftAsItIs) {
    {
        RawDb raw(SavePath());
        // The journal mode is set outright because a switch to the write-ahead log is recorded in
        // the file's header, where the byte comparison would catch it.
        ASSERT_EQ(raw.Exec("PRAGMA journal_mode=DELETE;"
                           "CREATE TABLE prefs(name TEXT, setting REAL);"
                           "INSERT INTO prefs VALUES('volume', 0.5);"),
                  SQLITE_OK);
    }
    const std::string before = ReadBytes(SavePath());
    {
        auto store = Open(SavePath());
        EXPECT_FALSE(store->IsPersistent());
        ASSERT_EQ(log.size(), 1u);
        // SQLite's wording when a query names a column the table lacks. The table is found under
        // the expected name, and its columns give it away.
        EXPECT_NE(log[0].find("no such column"), std::string::npos) << log[0];
        EXPECT_TRUE(store->All().empty());
        // Left pending on purpose: closing the store must not push it into the foreign table.
        store->SetInt("coins", 4);
    }
    EXPECT_EQ(ReadBytes(SavePath()), before);
    EXPECT_FALSE(FileExists(SavePath() + "-wal"));
    // Opened after the byte comparison, so this connection cannot affect it.
    RawDb raw(SavePath());
    EXPECT_EQ(raw.Column("PRAGMA journal_mode"), (std::vector<std::string>{"delete"}));
    EXPECT_EQ(raw.Column("SELECT name || '=' || setting FROM prefs"),
              (std::vector<std::string>{"volume=0.5"}));
}

// A full disk still reads: what the file holds is the player's progress and is shown, while
// this run keeps its changes in memory. A file in rollback-journal mode fails when it is switched
// to the write-ahead log; one in write-ahead-log mode (every save file the game closed) fails at
// its first read, as its shared memory file cannot grow.
struct FullDiskCase {
    const char* name;
    const char* journalMode;
    const char* reason;  // part of the log line
};
void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class SqlitePrefStoreFullDisk : public SqlitePrefStoreTest,
                                public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(SqlitePrefStoreFullDisk, FileIsReadButNeverWritten) {
    // Needs a disk that accepts writes, so it comes before FullDisk is made.
    Save(SavePath(), {{"lvl", 12}, {"coins", 250}});
    {
        RawDb raw(SavePath());
        // This connection closes at the end of the block, which folds any write-ahead log back
        // into the main file. The bytes read next are then the whole save.
        ASSERT_EQ(raw.Exec(std::string("PRAGMA journal_mode=") + GetParam().journalMode), SQLITE_OK);
    }
    const std::string before = ReadBytes(SavePath());
    {
        // Declared before the store, so it is destroyed after it: the store opens, commits and
        // closes on the full disk.
        FullDisk full;
        auto store = Open(SavePath());
        EXPECT_FALSE(store->IsPersistent());
        // Not persistent does not mean empty: both saved values are still shown.
        EXPECT_EQ(store->All(), (std::map<std::string, int>{{"coins", 250}, {"lvl", 12}}));
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(SavePath()), std::string::npos) << log[0];
        EXPECT_NE(log[0].find(GetParam().reason), std::string::npos) << log[0];
        store->SetInt("lvl", 13);
        store->Commit();
        EXPECT_EQ(store->GetInt("lvl"), 13);
    }
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(ReadBytes(SavePath()), before);
}

// The two modes meet different refusals. Switching the rollback-journal file runs into SQLITE_FULL
// from FullDiskWrite; the write-ahead-log file runs into SQLITE_IOERR_SHMSIZE from FullDiskShmMap.
// Each case therefore expects its own words in the log.
INSTANTIATE_TEST_SUITE_P(
    JournalModes, SqlitePrefStoreFullDisk,
    ::testing::Values(FullDiskCase{"RollbackJournal", "DELETE", "the disk is full"},
                      FullDiskCase{"WriteAheadLog", "WAL", "read or write error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqlitePrefStoreTest, MissingFolderIsReportedNotCreated) {
    // SQLite can create a missing file but not a missing folder, so the open itself fails.
    const std::string path = dir.File("no_such_folder/progress.db");
    auto store = Open(path);
    EXPECT_FALSE(store->IsPersistent());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(path), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("cannot be opened"), std::string::npos) << log[0];
    EXPECT_FALSE(FileExists(dir.File("no_such_folder")));
}

TEST_F(SqlitePrefStoreTest, FileLockedByAnotherProgramIsLeftAlone) {
    Save(SavePath(), {{"coins", 250}});
    RawDb other(SavePath());
    // In write-ahead-log mode BEGIN EXCLUSIVE alone would still let readers in. The exclusive
    // locking mode shuts them out too, so the store cannot even load the values.
    ASSERT_EQ(other.Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"), SQLITE_OK);
    const std::string before = ReadBytes(SavePath());
    {
        auto store = Open(SavePath());
        EXPECT_FALSE(store->IsPersistent());
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(SavePath()), std::string::npos) << log[0];
        EXPECT_NE(log[0].find("locked"), std::string::npos) << log[0];
        // Still pending when the store closes, so the byte comparison covers the destructor as
        // well.
        store->SetInt("coins", 1);
    }
    EXPECT_EQ(ReadBytes(SavePath()), before);
    ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
    // Asked through the connection that held the lock, as the exclusive locking mode keeps the
    // file locked after the COMMIT.
    EXPECT_EQ(other.Column("SELECT value FROM prefs WHERE key = 'coins'"),
              (std::vector<std::string>{"250"}));
}

TEST_F(SqlitePrefStoreTest, ReadOnlyFileIsReadButNeverWritten) {
    Save(SavePath(), {{"coins", 250}, {"best", 2048}});
    ASSERT_EQ(chmod(SavePath().c_str(), 0444), 0);
    // mkdtemp makes the folder with mode 0700. Mode 0555 takes the owner's write permission away
    // and also lets the unprivileged user of the child process reach the file.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);  // nor can files appear beside it
    const std::string before = ReadBytes(SavePath());
    // Exit codes: 0 all well, else the first check that failed.
    auto check = [this]() {
        std::vector<std::string> lines;
        {
            SqlitePrefStore store(SavePath(), [&](const std::string& l) { lines.push_back(l); });
            if (store.IsPersistent()) return 1;
            if (lines.size() != 1) return 2;
            if (lines[0].find("read-only") == std::string::npos) return 3;
            if (lines[0].find(SavePath()) == std::string::npos) return 4;
            if (store.GetInt("coins") != 250 || store.GetInt("best") != 2048) {
                fprintf(stderr, "%s\n", lines[0].c_str());
                return 5;
            }
            store.SetInt("coins", 1);
            store.Commit();
            if (store.GetInt("coins") != 1) return 6;
        }
        // Evaluated after the store has closed, so a second line from the commit or from the
        // destructor gives 7.
        return lines.size() == 1 ? 0 : 7;
    };
    int result = -1;
    const bool hasRun = RunWithoutWriteAccess(check, result);
    chmod(dir.Path().c_str(), 0700);
    if (!hasRun) GTEST_SKIP() << "running as root and not allowed to drop to an unprivileged user";
    EXPECT_EQ(result, 0);
    // Read in the parent, so it covers what the check did in either process.
    EXPECT_EQ(ReadBytes(SavePath()), before);
}

TEST_F(SqlitePrefStoreTest, CommitBlockedMidRunKeepsWritesAndLogsOnce) {
    auto store = Open(SavePath());
    store->SetInt("coins", 1);
    store->Commit();
    RawDb other(SavePath());
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);  // holds the write lock

    store->Commit();  // nothing pending: no transaction, so no wait and nothing to report
    EXPECT_TRUE(log.empty());

    store->SetInt("coins", 2);
    store->SetInt("gems", 3);
    // Five failed commits in a row give one line, and the two writes stay pending throughout.
    for (int frame = 0; frame < 5; ++frame) store->Commit();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(SavePath()), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("locked"), std::string::npos) << log[0];
    EXPECT_TRUE(store->HasPendingWrites());
    EXPECT_EQ(store->GetInt("coins"), 2);
    store->SetInt("gems", 4);  // later writes join the waiting ones
    store->Commit();
    EXPECT_EQ(log.size(), 1u);

    // The other connection wrote nothing; ending its transaction just frees the write lock.
    ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
    store->Commit();
    EXPECT_FALSE(store->HasPendingWrites());
    EXPECT_EQ(log.size(), 2u);  // one line saying saving works again
    // gems is 4, not 3: the waiting value was replaced by the later one, and a single commit
    // brought both keys into the file.
    EXPECT_EQ(other.Column("SELECT key || '=' || value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"coins=2", "gems=4"}));
}

// A write that fails inside the transaction (as a full disk would) must take the frame's
// earlier writes back out with it.
TEST_F(SqlitePrefStoreTest, FailureInsideACommitRollsBackTheWholeFrame) {
    auto store = Open(SavePath());
    store->SetInt("a", 1);
    store->Commit();
    RawDb other(SavePath());
    // A trigger is part of the file's schema, so it fires for the store's inserts too.
    // RAISE(ABORT) undoes just the failing statement and leaves the transaction open with a=2 in
    // it. The row goes back to a=1 only if the store rolls back itself.
    ASSERT_EQ(other.Exec("CREATE TRIGGER full BEFORE INSERT ON prefs WHEN NEW.key = 'poison' "
                         "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"),
              SQLITE_OK);
    store->SetInt("a", 2);  // written before the failing row (keys commit in order)
    store->SetInt("poison", 1);
    store->SetInt("z", 3);  // after it
    store->Commit();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("disk is full"), std::string::npos) << log[0];
    EXPECT_EQ(other.Column("SELECT key || '=' || value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"a=1"}));

    ASSERT_EQ(other.Exec("DROP TRIGGER full"), SQLITE_OK);
    // No value is set again: the three writes of the failed frame are still pending and go out
    // together.
    store->Commit();
    EXPECT_EQ(other.Column("SELECT key || '=' || value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"a=2", "poison=1", "z=3"}));
    EXPECT_EQ(other.Column("PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
}

}  // namespace
}  // namespace mt
