// The controller's start-up: defaults in the store, constants, tables, the level caption.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "tests/support/game_fixture.h"

namespace mt::testing {
namespace {

class StartUp : public GameFixture {};

TEST_F(StartUp, FirstLaunchWritesEveryDefaultAndMarksTheDataLayout) {
    LoadGame();
    EXPECT_EQ(Main().gameScreen, GameScreen::Transitioning);  // the scene is loaded, not started
    Step();
    std::map<std::string, int> expected{
        {"dcLevelNum", -5}, {"LastLogin", -10}, {"scoreMem", 0}, {"coins", 0},
        {"restarts", 0},    {"rewads", 0},      {"retryDC", 0},  {"dcScore", 0},
        {"rated", 0},       {"update", 8}};
    for (int i = 0; i <= 9; ++i) expected["dcHigh_" + std::to_string(i)] = 0;
    // The device's own player id, made once from the random source (never 0).
    std::map<std::string, int> stored = prefs.All();
    EXPECT_NE(stored["playerLocal"], 0);
    stored.erase("playerLocal");
    EXPECT_EQ(stored, expected);
    EXPECT_TRUE(Main().isUpdate);
    EXPECT_EQ(Main().levelNumber, 0);
    EXPECT_TRUE(Main().initialise);
    // The controllers start in the same frame, in no order the game relies on.
    EXPECT_THAT(engine.Log().Take(),
                ::testing::UnorderedElementsAre(
                    "Total: " + std::to_string(Levels().levelsCount) + " levels!", "LoadingData"));
}

TEST_F(StartUp, ConstantsTablesAndFlags) {
    LoadGame();
    Step();
    MainScript& m = Main();
    EXPECT_EQ(m.tutorialLevelsCount, 5);
    EXPECT_EQ(m.rewadCoinsPrice, 3);
    EXPECT_EQ(m.shakeTime, 270);
    EXPECT_EQ(m.targetScore, 2048);
    EXPECT_EQ(m.dcRetryCost, 8);
    EXPECT_EQ(m.noOfBases, 10);
    EXPECT_EQ(m.coinBuyAmounts, (std::vector<int>{20, 50, 200, 500}));
    EXPECT_EQ(m.allComboPaths.size(), 14u);
    EXPECT_EQ(m.comboBlocks.size(), 14u);
    EXPECT_EQ(m.blockColours.size(), 11u);
    ASSERT_EQ(m.congratTexts.size(), 22u);
    EXPECT_EQ(m.congratTexts.front(), "Good job!");
    EXPECT_EQ(m.congratTexts.back(), "Exquisitely done!");
    ASSERT_EQ(m.comboTexts.size(), 19u);
    EXPECT_EQ(m.comboTexts[13], "GOD");
    EXPECT_EQ(m.comboTexts.back(), "GOD*6");
    EXPECT_EQ(m.nightGridCol, Color::FromBytes(255, 255, 255, 200));
    EXPECT_TRUE(m.movingFinished && m.isSoundOn && m.canBuy && m.canPressHelp && m.canBuyCoins &&
                m.canPressLeaderboard);
    EXPECT_FALSE(m.transitioning || m.isNightMode || m.hasLost || m.areYouSure || m.isReset);
    EXPECT_EQ(m.scene.rewadCoinsText->Text(), "3");
    // Fifteen sounds, loaded in index order.
    ASSERT_EQ(m.sounds.size(), 15u);
    EXPECT_EQ(sound.FileNameOf(m.sounds[0]), "button_gen.wav");
    EXPECT_EQ(sound.FileNameOf(m.sounds[14]), "chest_rattle.wav");
    EXPECT_EQ(app.TargetFrameRate(), 60);
    EXPECT_EQ(leaderboard.Activations(), 1);
    EXPECT_EQ(m.leaderboardID, m.settings.levelLeaderboardId);
    EXPECT_EQ(m.dcLeaderboardID.size(), 10u);
    // A device build asks the audio output for buffers of 1024 samples, once.
    EXPECT_EQ(m.dspBufferSize, 1024);
    EXPECT_EQ(sound.BufferSizes(), std::vector<int>{1024});
}

TEST_F(StartUp, ALaunchWithTheCurrentDataLayoutOverwritesNothing) {
    prefs.SetInt("update", 8);
    prefs.SetInt("coins", 37);
    prefs.SetInt("dcLevelNum", 3);
    prefs.SetInt("dcHigh_4", 990);
    prefs.SetInt("lvl", 12);
    LoadGame();
    Step();
    EXPECT_FALSE(Main().isUpdate);
    EXPECT_EQ(prefs.GetInt("coins"), 37);
    EXPECT_EQ(prefs.GetInt("dcLevelNum"), 3);
    EXPECT_EQ(prefs.GetInt("dcHigh_4"), 990);
    EXPECT_EQ(Main().scene.chestText->Text(), "37");  // before any board is built
    EXPECT_EQ(Main().levelNumber, 12);
    // Right after start-up the caption still reads the tutorial form with 0.
    EXPECT_EQ(Main().scene.highScoreText->Text(), "<size=75%>Tutorial <size=100%>\n0");
}

TEST_F(StartUp, TheEditorHasNoLeaderboardsAndNoGameServices) {
    app.SetEditor(true);
    LoadGame();
    Step();
    EXPECT_EQ(leaderboard.Activations(), 0);
    EXPECT_TRUE(Main().leaderboardID.empty());
    EXPECT_TRUE(Main().dcLeaderboardID.empty());
    EXPECT_TRUE(sound.BufferSizes().empty()) << "the editor leaves the audio output alone";
}

}  // namespace
}  // namespace mt::testing
