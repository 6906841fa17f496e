// A save in the real desktop store survives the process being killed in the middle of a later
// save: on relaunch the board, the score, the stage and the stage times all belong to one save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "platform/sqlite_pref_store.h"
#include "tests/platform/sqlite_test_support.h"
#include "tests/support/game_fixture.h"

namespace mt::testing {
namespace {

// What save number n puts on the board: every value follows from n (and each is one the game
// could have saved: the points stay below the stage's target). The stage times count the saves.
int CellValue(int n) { return 2 << (n % 11); }
int ScoreOf(int n) { return 10 + (n % 19) * 10; }
int StageOf(int n) { return n % 2; }

// The child: plays level 12 on the real store and saves again and again, as a player who keeps
// pausing the app would. Never returns.
[[noreturn]] void SaveForever(const std::string& file) {
    SqlitePrefStore prefs(file, [](const std::string&) {});
    RecordingSoundPool sound;
    RecordingLeaderboardService leaderboard;
    ScriptedAppHost app;
    ManualClock clock(1'766'390'400'000);  // 2025-12-22
    SeededRandom random;
    if (!prefs.HasKey("lvl")) {
        prefs.SetInt("update", 8);
        prefs.SetInt("lvl", 12);
        prefs.Commit();
    }
    Engine engine(Services{prefs, sound, leaderboard, app, clock, random});
    GameOptions options;
    options.levelDocument = std::string(ShippedLevelDocument());
    options.dailyDocument = std::string(ShippedDailyDocument());
    Game game(engine, options);
    for (int i = 0; i < 20; ++i) engine.Tick(1.0 / 60.0);
    MainScript& m = game.Main();
    LevelReader& levels = game.Levels();
    int n = prefs.GetInt("S0");
    for (;;) {
        ++n;
        m.scores = ScoreOf(n);
        levels.currentStage = StageOf(n);
        levels.stageTimes.assign(2, n);
        for (Cell* cell : m.allBlocks) BlockOf(cell).number = CellValue(n);
        game.OnPause();  // SaveData, then the store's commit
    }
}

TEST(SaveCrash, AKilledSaveLeavesTheWholeEarlierOrTheWholeLaterSave) {
    TempDir dir;
    const std::string file = dir.File("prefs.sqlite3");
    std::mt19937 rng(12345);
    int lastSave = 0;
    for (int round = 0; round < 10; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForever(file);
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + rng() % 60));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        RawDb raw(file);
        ASSERT_EQ(raw.Column("PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
        SqlitePrefStore prefs(file, [](const std::string& line) { ADD_FAILURE() << line; });
        if (!prefs.HasKey("scoreMem") || prefs.GetInt("scoreMem") == 0) continue;  // no save yet
        const int n = prefs.GetInt("S0");
        EXPECT_EQ(prefs.GetInt("scoreMem"), ScoreOf(n));
        EXPECT_EQ(prefs.GetInt("stageAt"), StageOf(n)) << "save " << n;
        EXPECT_EQ(prefs.GetInt("S0"), n) << "save " << n;
        if (StageOf(n) == 1) {
            EXPECT_EQ(prefs.GetInt("S1"), n) << "save " << n;
        }
        for (int i = 0; prefs.HasKey("L" + std::to_string(i)); ++i) {
            ASSERT_EQ(prefs.GetInt("L" + std::to_string(i)), CellValue(n)) << "cell " << i << ", save " << n;
        }
        EXPECT_EQ(prefs.GetInt("lvl"), 12);
        EXPECT_GE(n, lastSave);  // never backwards
        lastSave = n;
    }
    EXPECT_GT(lastSave, 10);  // the child really saved, many times
}

}  // namespace
}  // namespace mt::testing
