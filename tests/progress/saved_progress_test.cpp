// Saved progress: what a save writes, what a launch restores, pause and quit.
#include <limits>
#include <string>

#include "tests/support/game_fixture.h"
#include "tests/support/test_levels.h"

namespace mt::testing {
namespace {

class SavedProgress : public GameFixture {
protected:
    // A launch that has played level `lvl` before: the store as a save left it.
    void SavedLevel(int lvl, int score, const std::vector<int>& cells, int update = 8) {
        prefs.SetInt("update", update);
        prefs.SetInt("lvl", lvl);
        prefs.SetInt("scoreMem", score);
        prefs.SetInt("stageAt", 0);
        for (std::size_t i = 0; i < cells.size(); ++i) prefs.SetInt("L" + std::to_string(i), cells[i]);
    }
};

TEST_F(SavedProgress, AFirstLaunchReachesHomeAtTheSecondBuildAndRestoresNothing) {
    LoadGame();
    Step(4);  // the daily board is built about 0.05 s after start: the first LoadData
    EXPECT_EQ(Main().loadCountCheck, 1);
    EXPECT_EQ(Main().gameScreen, GameScreen::Transitioning);
    RunSeconds(0.3);  // the level board: the second
    EXPECT_EQ(Main().loadCountCheck, 2);
    EXPECT_EQ(Main().gameScreen, GameScreen::AtHome);
    EXPECT_EQ(Numbers(), (std::vector<int>{2, 0, 0, 2}));  // tutorial level 0 as the text builds it
}

TEST_F(SavedProgress, ASavedLevelBoardAndScoreComeBack) {
    SavedLevel(12, 140, {0, 64, 0, 8, 0, 0, 2});
    LoadGame();
    RunSeconds(0.3);
    EXPECT_EQ(Main().scores, 140);
    EXPECT_EQ(Main().scene.scoreText->Text(), "140");
    const auto board = Numbers();
    ASSERT_GE(board.size(), 7u);
    EXPECT_EQ(board[1], 64);
    EXPECT_EQ(board[3], 8);
    EXPECT_EQ(board[6], 2);
    blockScript& b = Block(1);
    EXPECT_EQ(b.numText->Text(), "64");
    EXPECT_EQ(b.mainRend->color, Main().FillColour(64));
    EXPECT_EQ(b.numText->color, Main().scene.numberTextLight);
}

TEST_F(SavedProgress, ASurplusPastTheNextTargetComesBackWhole) {
    SavedLevel(12, 4100, {0, 4096, 0, 8});  // one merge of two 2048s on a stage of 200
    LoadGame();
    RunSeconds(0.3);
    EXPECT_EQ(Main().scores, 4100);
    EXPECT_EQ(Numbers().at(1), 4096);
    EXPECT_FALSE(HasFailures());
}

struct Unrestored {
    int update;
    int score;
};

class SavedProgressNotRestored : public SavedProgress,
                                 public ::testing::WithParamInterface<Unrestored> {};

void PrintTo(const Unrestored& u, std::ostream* os) { *os << "update " << u.update << ", score " << u.score; }

TEST_P(SavedProgressNotRestored, AnOldDataLayoutOrAZeroScoreLeavesTheBoardAsBuilt) {
    SavedLevel(12, GetParam().score, {0, 64, 0, 8}, GetParam().update);
    LoadGame();
    RunSeconds(0.3);
    EXPECT_EQ(Main().scores, 0);
    EXPECT_NE(Numbers().at(1), 64);
    EXPECT_EQ(Main().scene.scoreText->Text(), "0");
    EXPECT_EQ(Main().gameScreen, GameScreen::AtHome);
}

INSTANTIATE_TEST_SUITE_P(Cases, SavedProgressNotRestored,
                         ::testing::Values(Unrestored{7, 140}, Unrestored{8, 0}));

TEST_F(SavedProgress, AStoredNumberNoCellCanHoldComesBackAsAnEmptyCellAndIsRewritten) {
    SavedLevel(12, 50, {3, 4096, -8, 16});
    LoadGame();
    RunSeconds(0.3);
    const auto board = Numbers();
    EXPECT_EQ(board.at(0), 0);
    EXPECT_EQ(board.at(1), 4096);  // merging goes on past 2048
    EXPECT_EQ(board.at(2), 0);
    EXPECT_EQ(board.at(3), 16);
    EXPECT_EQ(Block(0).numText->Text(), "");
    EXPECT_EQ(Block(0).mainRend->color, Main().EmptyCellColour());
    EXPECT_EQ(Block(1).mainRend->color, Main().blockColours.back());
    EXPECT_EQ(prefs.GetInt("L0"), 0);
    EXPECT_EQ(prefs.GetInt("L2"), 0);
    int logged = 0;
    for (const auto& line : engine.Log().Take()) {
        logged += line.find("is not a value the game writes") != std::string::npos;
        EXPECT_EQ(line.find("failed"), std::string::npos) << line;
    }
    EXPECT_EQ(logged, 2);  // "L0" = 3 and "L2" = -8
}

TEST_F(SavedProgress, PauseSavesTheLevelInPlayAndQuitSavesToo) {
    SavedLevel(12, 140, {0, 64, 0, 8, 0, 0, 2});
    LoadGame();
    RunSeconds(0.3);
    Main().scores = 180;
    Block(0).number = 32;
    game->OnPause();
    EXPECT_EQ(prefs.GetInt("scoreMem"), 180);
    EXPECT_EQ(prefs.GetInt("L0"), 32);
    EXPECT_EQ(prefs.GetInt("lvl"), 12);
    EXPECT_EQ(prefs.GetInt("stageAt"), 0);
    EXPECT_EQ(prefs.GetInt("dcLevelNum"), game->Daily().currentLevelNum);
    Main().scores = 200;
    game->OnQuit();
    EXPECT_EQ(prefs.GetInt("scoreMem"), 200);
}

TEST_F(SavedProgress, ATutorialLevelIsNotSavedAndTheDailyBoardIsSavedOnItsOwn) {
    LoadGame();
    RunSeconds(0.3);
    game->OnPause();
    EXPECT_FALSE(prefs.HasKey("lvl"));
    EXPECT_FALSE(prefs.HasKey("scoreMem") && prefs.GetInt("scoreMem") != 0);
    // On the daily challenge: its best, its score and its cells; the level keys stay.
    Main().onDailyChallenge = true;
    Main().allBlocks = Main().dcBlocks;
    Main().scores = 40;
    BlockOf(Main().allBlocks.at(0)).number = 8;
    game->OnPause();
    const std::string best = "dcHigh_" + std::to_string(game->Daily().currentLevelNum);
    EXPECT_EQ(prefs.GetInt(best), 40);
    EXPECT_EQ(prefs.GetInt("dcScore"), 40);
    EXPECT_EQ(prefs.GetInt("D0"), 8);
    EXPECT_FALSE(prefs.HasKey("lvl"));
    Main().scores = 10;  // a lower score never lowers the best
    game->OnPause();
    EXPECT_EQ(prefs.GetInt(best), 40);
    EXPECT_EQ(prefs.GetInt("dcScore"), 10);
}

}  // namespace
}  // namespace mt::testing

namespace mt::testing {
namespace {

// A stored value the game never writes (edited by hand, written by another program) is put back
// to its default before the game reads it, logged, and the launch goes on as usual.
struct Unwritten {
    const char* name;
    const char* key;
    int stored;
    int expected;  // the key's value once the game is at home
};
void PrintTo(const Unwritten& u, std::ostream* os) { *os << u.name; }

class StoredValues : public GameFixture, public ::testing::WithParamInterface<Unwritten> {};

TEST_P(StoredValues, AValueTheGameNeverWritesIsReplacedByItsDefault) {
    const Unwritten& u = GetParam();
    prefs.SetInt("update", 8);
    prefs.SetInt("lvl", 12);
    prefs.SetInt("stageAt", 0);
    prefs.SetInt(u.key, u.stored);
    LoadGame(TestLevelDocument());
    RunSeconds(0.3);
    EXPECT_EQ(Main().gameScreen, GameScreen::AtHome);
    EXPECT_EQ(prefs.GetInt(u.key), u.expected);
    int logged = 0;
    for (const auto& line : engine.Log().Lines()) {
        logged += line.rfind(std::string("Stored ") + u.key + " = " + std::to_string(u.stored), 0) == 0;
    }
    EXPECT_EQ(logged, 1);
    EXPECT_FALSE(HasFailures());
    // And play goes on from there.
    Main().hasLost = false;
    Main().transitioning = true;
    Main().PlayBegins();
    RunSeconds(2);
    EXPECT_EQ(Main().gameScreen, GameScreen::AtPlay);
    EXPECT_FALSE(HasFailures());
}

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredValues,
    ::testing::Values(Unwritten{"NegativeLevel", "lvl", -3, 0}, Unwritten{"NegativeCoins", "coins", -5, 0},
                      Unwritten{"StagePastTheLast", "stageAt", 2, 0},
                      Unwritten{"HugeStage", "stageAt", kMax, 0},  // once grew the stage list until memory ran out
                      Unwritten{"NegativeStageTime", "S0", -4, 0},
                      Unwritten{"NegativePoints", "scoreMem", -7, 0},
                      Unwritten{"NegativeBest", "dcHigh_3", -1, 0},
                      Unwritten{"NoSuchLoginDay", "LastLogin", kMin, 356},  // then a new challenge is installed
                      Unwritten{"NoSuchDailyLevel", "dcLevelNum", 77, 2}, Unwritten{"RetryFlagOfFive", "retryDC", 5, 0}),
    [](const ::testing::TestParamInfo<Unwritten>& info) { return std::string(info.param.name); });

TEST_F(SavedProgress, CountersStopAtTheLargestIntInsteadOfWrappingRound) {
    prefs.SetInt("coins", kMax - 1);
    prefs.SetInt("restarts", kMax);
    LoadGame(TestLevelDocument());
    RunSeconds(0.3);
    Main().CoinsPlus();
    Main().CoinsPlus();
    EXPECT_EQ(prefs.GetInt("coins"), kMax);
    Main().StoreCoinsFly(3);
    EXPECT_EQ(prefs.GetInt("coins"), kMax);
    EXPECT_EQ(Main().scene.chestText->Text(), std::to_string(kMax));
    EXPECT_FALSE(HasFailures());
}

}  // namespace
}  // namespace mt::testing
