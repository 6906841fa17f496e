// The device's own leaderboards: how a board ranks and trims its reports (the same rules in
// memory and in the save file), the save file across launches and when it cannot be used, and
// the service the game talks to.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/local_leaderboard_service.h"
#include "platform/manual_clock.h"
#include "platform/memory_score_book.h"
#include "platform/recording_leaderboard_service.h"
#include "platform/sqlite_pref_store.h"
#include "platform/sqlite_score_book.h"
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

using Board = std::vector<ScoreEntry>;

// ---- Ranking, on both books ----

struct BookKind {
    // Supplies the suffix of the generated test names, so it has to be alphanumeric or underscores
    // and unique within the suite.
    const char* name;
    // Opens a fresh book. The path matters only to the SQLite kind; the memory kind ignores it.
    std::function<std::unique_ptr<ScoreBook>(const std::string& path)> open;
};
void PrintTo(const BookKind& kind, std::ostream* os) { *os << kind.name; }

// Runs the same ranking tests on both kinds of book, so a rule changed in one and not in the other
// fails here.
class ScoreBookRanking : public ::testing::TestWithParam<BookKind> {
protected:
    // Declared before book, so the directory exists when the book opens its file and is removed
    // only after the book has closed it.
    TempDir dir;
    std::unique_ptr<ScoreBook> book = GetParam().open(dir.File("save.db"));
};

TEST_P(ScoreBookRanking, BestFirstEarlierFirstAmongEqualsAndFirstReportedAtTheSameTime) {
    EXPECT_TRUE(book->Best("level").empty());  // a board never heard of is just empty
    EXPECT_TRUE(book->Add("level", {5, 300}));
    EXPECT_TRUE(book->Add("level", {9, 400}));
    EXPECT_TRUE(book->Add("level", {5, 100}));  // same score, earlier: above the first 5
    EXPECT_TRUE(book->Add("level", {5, 300}));  // same score, same time: after the one before it
    EXPECT_TRUE(book->Add("level", {-2, 50}));
    EXPECT_TRUE(book->Add("level", {LLONG_MAX, -1}));  // whole numbers of any size and time
    EXPECT_EQ(book->Best("level"),
              (Board{{LLONG_MAX, -1}, {9, 400}, {5, 100}, {5, 300}, {5, 300}, {-2, 50}}));
    EXPECT_TRUE(book->Best("daily").empty());  // boards keep apart
}

TEST_P(ScoreBookRanking, KeepsTheBestTenAndDropsWhatFallsBelow) {
    // Fills the board with 10@1, 20@2 and so on up to 100@10, written as score@time. The reports
    // below are judged against the last place, 10@1.
    for (int i = 1; i <= 10; ++i) ASSERT_TRUE(book->Add("b", {i * 10, i}));
    EXPECT_FALSE(book->Add("b", {10, 99}));  // ties the last but comes later: not kept
    EXPECT_FALSE(book->Add("b", {3, 99}));
    // 10@0 ranks above 10@1, which drops out. The 55 then pushes out 10@0 in turn, leaving 100,
    // 90, 80, 70, 60, 55, 50, 40, 30, 20. That puts 55 at index 5 and 20@2 last.
    EXPECT_TRUE(book->Add("b", {10, 0}));   // ties the last and came earlier: pushes it off
    EXPECT_TRUE(book->Add("b", {55, 99}));  // in the middle: the lowest goes
    const Board best = book->Best("b");
    ASSERT_EQ(best.size(), ScoreBook::kKeptPerBoard);
    EXPECT_EQ(best.front(), (ScoreEntry{100, 10}));
    EXPECT_EQ(best[5], (ScoreEntry{55, 99}));
    EXPECT_EQ(best.back(), (ScoreEntry{20, 2}));
}

INSTANTIATE_TEST_SUITE_P(
    Books, ScoreBookRanking,
    ::testing::Values(
        BookKind{"Memory", [](const std::string&) { return std::make_unique<MemoryScoreBook>(); }},
        BookKind{"Sqlite",
                 [](const std::string& path) {
                     // A healthy file gives the book nothing to log, so any line fails the ranking
                     // test.
                     return std::make_unique<SqliteScoreBook>(path, [](const std::string& line) {
                         ADD_FAILURE() << line;
                     });
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The save file ----

class SqliteScoreBookTest : public ::testing::Test {
protected:
    // Each call opens a new book on the same path, and they all append to the one log. Tests that
    // count lines therefore count across reopenings.
    std::unique_ptr<SqliteScoreBook> Open() {
        return std::make_unique<SqliteScoreBook>(
            SavePath(), [this](const std::string& line) { log.push_back(line); });
    }
    std::string SavePath() const { return dir.File("progress.db"); }
    // Reads the table over a separate connection, so it shows what is in the file and not what a
    // book holds in memory. A row reads like "level:4@1", best score first within a board.
    std::vector<std::string> Rows(RawDb& raw) {
        return raw.Column(
            "SELECT board || ':' || score || '@' || reported_at FROM leaderboard_scores "
            "ORDER BY board, score DESC, reported_at, rowid");
    }

    TempDir dir;
    std::vector<std::string> log;
};

TEST_F(SqliteScoreBookTest, ReopenedFileHoldsEachBoardsBestTenAndNothingMore) {
    // A board id is data, whatever it contains. If it were pasted into the SQL text, the quote
    // would end the string and the rest would run as a statement.
    const std::string odd = "'); DROP TABLE leaderboard_scores;--";
    {
        auto book = Open();
        ASSERT_TRUE(book->IsPersistent());
        // Later reports score higher and carry earlier times, so the ten kept run from 25@975 down
        // to 16@984.
        for (int i = 1; i <= 25; ++i) book->Add("level", {i, 1000 - i});
        // Two identical reports are two results and must both survive, so a board and score cannot
        // serve as a unique key.
        book->Add(odd, {7, 5});
        book->Add(odd, {7, 5});
    }
    auto reopened = Open();
    ASSERT_TRUE(reopened->IsPersistent());
    const Board level = reopened->Best("level");
    ASSERT_EQ(level.size(), 10u);
    EXPECT_EQ(level.front(), (ScoreEntry{25, 975}));
    EXPECT_EQ(level.back(), (ScoreEntry{16, 984}));
    EXPECT_EQ(reopened->Best(odd), (Board{{7, 5}, {7, 5}}));
    EXPECT_TRUE(log.empty()) << log.front();
    // Counts the stored rows directly, because Best returning ten entries would not show whether
    // surplus rows were left in the file.
    RawDb raw(SavePath());
    EXPECT_EQ(raw.Column("SELECT count(*) FROM leaderboard_scores WHERE board = 'level'"),
              (std::vector<std::string>{"10"}));
    EXPECT_EQ(raw.Column("PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
}

TEST_F(SqliteScoreBookTest, SharesTheFileWithTheSavedProgress) {
    {
        SqlitePrefStore prefs(SavePath(), [this](const std::string& line) { log.push_back(line); });
        auto book = Open();
        // Not committed until after the book has written, so the two connections take turns on one
        // file. The empty log at the end shows that neither found it locked.
        prefs.SetInt("lvl", 13);
        book->Add("level", {13, 42});
        prefs.Commit();
        // Locals are destroyed in reverse order, so the book closes first and the store's last
        // commit comes after it.
        prefs.SetInt("coins", 5);  // committed by the store's destructor, after the book's write
    }
    SqlitePrefStore prefs(SavePath(), nullptr);
    auto book = Open();
    EXPECT_EQ(prefs.All(), (std::map<std::string, int>{{"coins", 5}, {"lvl", 13}}));
    EXPECT_EQ(book->Best("level"), (Board{{13, 42}}));
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(SqliteScoreBookTest, RowsThatAreNoScoreAreLeftOutWithOneLogLine) {
    {
        RawDb raw(SavePath());
        // SQLite column types are only preferences, so text, fractions, NULL and blobs can all sit
        // in these columns. Of the six rows only ('b', 4, 1) is a score. The other five have a
        // text score, no board, a fractional score, no time and a blob as board.
        ASSERT_EQ(raw.Exec("CREATE TABLE leaderboard_scores(board TEXT, score INTEGER, "
                           "reported_at INTEGER);"
                           "INSERT INTO leaderboard_scores VALUES('b', 4, 1), ('b', 'lots', 2),"
                           "(NULL, 3, 3), ('b', 2.5, 4), ('b', 9, NULL), (x'00', 1, 1);"),
                  SQLITE_OK);
    }
    auto book = Open();
    EXPECT_TRUE(book->IsPersistent());
    EXPECT_EQ(book->Best("b"), (Board{{4, 1}}));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("5 rows"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find(SavePath()), std::string::npos) << log[0];
}

struct UnusableFile {
    const char* name;
    // Creates the file at the path before the book opens it, and must have closed it again on
    // return, since the test reads its bytes next.
    std::function<void(const std::string& path)> make;
    const char* reason;  // part of the log line
};
void PrintTo(const UnusableFile& u, std::ostream* os) { *os << u.name; }

// WithParamInterface adds the parameter to an existing fixture. TestWithParam would bring in the
// Test base class a second time.
class SqliteScoreBookUnusableFile : public SqliteScoreBookTest,
                                    public ::testing::WithParamInterface<UnusableFile> {};

TEST_P(SqliteScoreBookUnusableFile, KeepsTheRunsScoresInMemoryAndLeavesTheFileAlone) {
    GetParam().make(SavePath());
    const std::string before = ReadBytes(SavePath());
    {
        auto book = Open();
        EXPECT_FALSE(book->IsPersistent());
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(SavePath()), std::string::npos) << log[0];
        EXPECT_NE(log[0].find(GetParam().reason), std::string::npos) << log[0];
        // Reports are still accepted and ranked, but only in memory, and they add no further log
        // lines.
        EXPECT_TRUE(book->Add("level", {3, 1}));
        EXPECT_TRUE(book->Add("level", {8, 2}));
        EXPECT_EQ(book->Best("level"), (Board{{8, 2}, {3, 1}}));
    }
    // Checked after the book is destroyed, so closing it must not log or write either.
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(ReadBytes(SavePath()), before);
    EXPECT_FALSE(FileExists(SavePath() + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SqliteScoreBookUnusableFile,
    ::testing::Values(
        UnusableFile{"TextFile",
                     [](const std::string& path) { WriteBytes(path, "level=13\nscore=4096\n"); },
                     "not a database"},
        UnusableFile{"SomeoneElsesTable",
                     [](const std::string& path) {
                         RawDb raw(path);
                         // With a rollback journal the finished table lies wholly in the main
                         // file, so comparing that one file's bytes covers its content.
                         raw.Exec("PRAGMA journal_mode=DELETE;"
                                  "CREATE TABLE leaderboard_scores(name TEXT, points REAL);"
                                  "INSERT INTO leaderboard_scores VALUES('ann', 1.5);");
                     },
                     "another shape"},
        // Our columns with other types: what the game wrote there would read back as no score.
        UnusableFile{"OurColumnsOtherTypes",
                     [](const std::string& path) {
                         RawDb raw(path);
                         raw.Exec("PRAGMA journal_mode=DELETE;"
                                  "CREATE TABLE leaderboard_scores(board TEXT, score REAL, reported_at TEXT);"
                                  "INSERT INTO leaderboard_scores VALUES('x', 1.5, 'now');");
                     },
                     "another shape"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteScoreBookTest, FileLockedByAnotherProgramAtLaunchIsLeftAlone) {
    { Open()->Add("level", {4, 1}); }
    RawDb other(SavePath());
    // Exclusive locking shuts out readers as well as writers, so the book cannot even load the old
    // scores.
    ASSERT_EQ(other.Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"), SQLITE_OK);
    {
        auto book = Open();
        EXPECT_FALSE(book->IsPersistent());
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("locked"), std::string::npos) << log[0];
        book->Add("level", {9, 2});
    }
    ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
    // In exclusive mode this connection keeps its lock after COMMIT, so the rows are read through
    // it. The 9 reported meanwhile must be absent.
    EXPECT_EQ(Rows(other), (std::vector<std::string>{"level:4@1"}));
}

TEST_F(SqliteScoreBookTest, ReadOnlyFileIsShownButNeverWritten) {
    { Open()->Add("level", {12, 7}); }
    ASSERT_EQ(chmod(SavePath().c_str(), 0444), 0);
    // The directory is closed to writing too, because SQLite creates its journal beside the
    // database.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    const std::string before = ReadBytes(SavePath());
    // Exit codes: 0 all well, else the first check that failed.
    auto check = [this]() {
        std::vector<std::string> lines;
        {
            SqliteScoreBook book(SavePath(), [&](const std::string& l) { lines.push_back(l); });
            if (book.IsPersistent()) return 1;
            if (lines.size() != 1 || lines[0].find("read-only") == std::string::npos) return 2;
            // The saved score has to be visible before anything is added. The added one then makes
            // two, held in memory only.
            if (book.Best("level") != Board{{12, 7}}) return 3;
            book.Add("level", {20, 8});
            if (book.Best("level").size() != 2) return 4;
        }
        return lines.size() == 1 ? 0 : 5;
    };
    // Starts as a value the check cannot return, so an unset result does not pass as success.
    int result = -1;
    const bool hasRun = RunWithoutWriteAccess(check, result);
    // Write access is restored before the skip or any expectation, so the temporary directory can
    // be cleaned up on every path.
    chmod(dir.Path().c_str(), 0700);
    if (!hasRun) GTEST_SKIP() << "running as root and not allowed to drop to an unprivileged user";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadBytes(SavePath()), before);
}

// As the saved progress on a full disk: a file in either journal mode is shown.
class SqliteScoreBookFullDisk : public SqliteScoreBookTest,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(SqliteScoreBookFullDisk, FileIsShownButNeverWritten) {
    { Open()->Add("level", {12, 7}); }
    {
        RawDb raw(SavePath());
        // WAL mode is recorded in the file and survives closing, so the book meets it on opening.
        // The raw connection closes at the end of this block, before the bytes are read.
        ASSERT_EQ(raw.Exec(std::string("PRAGMA journal_mode=") + GetParam()), SQLITE_OK);
    }
    const std::string before = ReadBytes(SavePath());
    {
        // Declared before the book, so it outlives it and the closing of the book happens under
        // the same conditions.
        FullDisk full;
        auto book = Open();
        EXPECT_FALSE(book->IsPersistent());
        EXPECT_EQ(book->Best("level"), (Board{{12, 7}}));
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(SavePath()), std::string::npos) << log[0];
        EXPECT_TRUE(book->Add("level", {20, 8}));
        EXPECT_EQ(book->Best("level"), (Board{{20, 8}, {12, 7}}));
    }
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(ReadBytes(SavePath()), before);
}

INSTANTIATE_TEST_SUITE_P(JournalModes, SqliteScoreBookFullDisk, ::testing::Values("DELETE", "WAL"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(SqliteScoreBookTest, WriteBlockedMidRunWaitsForTheNextReportAndLogsOnce) {
    auto book = Open();
    book->Add("level", {1, 1});
    RawDb other(SavePath());
    // An immediate transaction blocks other writers but not readers.
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);  // holds the write lock
    book->Add("level", {2, 2});
    book->Add("level", {3, 3});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("locked"), std::string::npos) << log[0];
    // Both blocked reports count as pending, while the log holds one line for the whole blockage
    // and not one per report.
    EXPECT_TRUE(book->HasPendingWrites());
    EXPECT_EQ(book->Best("level"), (Board{{3, 3}, {2, 2}, {1, 1}}));  // shown all the same

    ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
    // A new report is what triggers the retry. It writes 2 and 3 along with 4, so the file ends up
    // with four rows.
    book->Add("level", {4, 4});
    EXPECT_FALSE(book->HasPendingWrites());
    EXPECT_EQ(log.size(), 2u);  // one line saying saving works again
    EXPECT_EQ(Rows(other),
              (std::vector<std::string>{"level:4@4", "level:3@3", "level:2@2", "level:1@1"}));
}

// ---- The services ----

TEST(LocalLeaderboardService, SignsInAtOnceStampsReportsAndHandsBoardsToTheGame) {
    MemoryScoreBook book;
    ManualClock clock(1'700'000'000'000);
    LocalLeaderboardService service(book, clock);
    std::vector<bool> answers;
    service.ShowLeaderboard("level");  // no handler yet: nothing happens
    EXPECT_FALSE(service.IsSignedIn());
    // The answer arrives inside the call itself, which is why the test can compare the answers
    // without pumping anything.
    service.SignIn([&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(service.IsSignedIn());
    service.ReportScore(13, "level", [&](bool ok) { answers.push_back(ok); });
    // The clock advances in seconds and stamps are in milliseconds, so 2.5 adds 2500 to the second
    // report's time.
    clock.Advance(2.5);
    service.ReportScore(14, "level", nullptr);
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_EQ(service.BestScores("level"),
              (Board{{14, 1'700'000'002'500}, {13, 1'700'000'000'000}}));

    std::vector<std::string> shown;
    service.SetShowHandler([&](const std::string& id) { shown.push_back(id); });
    service.ShowLeaderboard("daily_3");
    // A null handler unregisters the old one, so the next board shown must not reach the list.
    service.SetShowHandler(nullptr);
    service.ShowLeaderboard("level");
    EXPECT_EQ(shown, (std::vector<std::string>{"daily_3"}));
}

TEST(RecordingLeaderboardService, KeepsBestScoresAndStillRecordsTheBoardsItHandsOn) {
    RecordingLeaderboardService service;
    service.ReportScore(5, "level", nullptr);  // no clock: stamped 0
    ManualClock clock(86'400'000);
    service.SetClock(&clock);
    service.ReportScore(9, "level", nullptr);
    EXPECT_EQ(service.BestScores("level"), (Board{{9, 86'400'000}, {5, 0}}));
    EXPECT_EQ(service.Reports().size(), 2u);

    std::vector<std::string> shown;
    service.SetShowHandler([&](const std::string& id) { shown.push_back(id); });
    service.ShowLeaderboard("level");
    EXPECT_EQ(shown, (std::vector<std::string>{"level"}));
    // Handing a board to the handler does not replace recording it, so the same id appears in both
    // places.
    EXPECT_EQ(service.TakeShownLeaderboards(), (std::vector<std::string>{"level"}));
}

}  // namespace
}  // namespace mt
