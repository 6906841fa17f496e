// Saves at any moment: what the store holds when the app is paused, quits or is killed at an
// awkward time (before the saved boards are back, while a turn resolves, while a level hands
// over, while a paid reset waits for its coins) is always a game the player can go on from.
#include <algorithm>
#include <limits>
#include <string>

#include "tests/support/game_fixture.h"
#include "tests/support/test_levels.h"

namespace mt::testing {
namespace {

class SaveMoments : public GameFixture {
protected:
    // Level number `lvl` of a one-level document whose board is `rows`, on the play screen as
    // after a first turn. With divisor 1 level 12 plays two stages (200, 400).
    void Play(const std::vector<std::string>& rows, int lvl = 12, int divisor = 1) {
        prefs.SetInt("update", 8);
        prefs.SetInt("lvl", lvl);
        std::string doc = "#0|" + std::to_string(divisor) + "|300\n";
        for (const std::string& row : rows) doc += row + " \n";
        LoadToPlay(doc + "\n");
        Main().initialise = false;
    }
    void DrawPath(std::initializer_list<int> cells) {
        auto it = cells.begin();
        TouchDown(TouchPointOf(*it));
        for (++it; it != cells.end(); ++it) TouchMove(TouchPointOf(*it));
        TouchUp();
    }
    std::vector<int> SavedBoard() {
        std::vector<int> out;
        for (std::size_t i = 0; i < Main().allBlocks.size(); ++i) out.push_back(prefs.GetInt("L" + std::to_string(i)));
        return out;
    }
};

TEST_F(SaveMoments, NothingIsWrittenBeforeTheSavedBoardsAreBack) {
    prefs.SetInt("update", 8);
    prefs.SetInt("lvl", 12);
    prefs.SetInt("stageAt", 0);
    prefs.SetInt("scoreMem", 50);
    const std::vector<int> saved{4, 0, 0, 4, 0, 2, 0};
    for (std::size_t i = 0; i < saved.size(); ++i) prefs.SetInt("L" + std::to_string(i), saved[i]);
    LoadGame(TestLevelDocument());
    Step();  // the start-up sequence: only its defaults are written
    const auto atStart = prefs.All();
    game->OnPause();
    PressKey(Key::G);
    game->OnQuit();
    EXPECT_EQ(prefs.All(), atStart);
    EXPECT_FALSE(HasFailures());
    RunSeconds(0.3);
    EXPECT_EQ(Main().gameScreen, GameScreen::AtHome);
    EXPECT_EQ(Main().scores, 50);
    EXPECT_EQ(Numbers(), saved);  // the cells the player emptied stay empty
}

TEST_F(SaveMoments, APauseWhileATurnResolvesSavesTheBoardFromBeforeIt) {
    Play({"2 0 0 2", "0 0 0 0"});
    Main().scores = 7;
    const std::vector<int> before = Numbers();
    DrawPath({0, 1, 2, 3});  // nothing else to draw: the turn resolves
    ASSERT_FALSE(Main().movingFinished);
    Step(20);  // the mover is on its way
    game->OnPause();
    EXPECT_EQ(SavedBoard(), before);
    EXPECT_EQ(prefs.GetInt("scoreMem"), 7);
    RunSeconds(1.5);  // the turn ends: its board is saved as it settles
    ASSERT_TRUE(Main().movingFinished);
    EXPECT_EQ(SavedBoard(), Numbers());
    EXPECT_EQ(prefs.GetInt("scoreMem"), 11);
    // So is an undo.
    Main().UndoMoves(false);
    EXPECT_EQ(SavedBoard(), before);
    EXPECT_EQ(prefs.GetInt("scoreMem"), 7);
    EXPECT_FALSE(HasFailures());
}

TEST_F(SaveMoments, TheBackKeyWaitsForAResolvingTurnAndAPauseBetweenStagesKeepsItsMerges) {
    Play({"2 0 0 2", "0 0 0 0"});
    Main().scores = 196;  // the turn's 4 points reach stage 0's 200
    DrawPath({0, 1, 2, 3});
    Step(20);
    PressKey(Key::Escape);  // mid-turn: nothing happens
    EXPECT_EQ(Main().gameScreen, GameScreen::AtPlay);
    // The landing reaches the stage: a pause in the short wait before the next stage begins.
    for (int i = 0; i < 120 && Levels().currentStage == 0; ++i) Step();
    ASSERT_EQ(Levels().currentStage, 1);
    game->OnPause();
    RunSeconds(1);  // the next stage begins with the turn's end
    ASSERT_TRUE(Main().movingFinished);
    std::vector<int> board = Numbers();
    EXPECT_EQ(board.at(3), 4);  // the end doubled
    std::sort(board.begin(), board.end());
    // The merged 4 and the three new 2s, nothing more (the 2 that moved is not left behind).
    EXPECT_EQ(board, (std::vector<int>{0, 0, 0, 0, 2, 2, 2, 4}));
    EXPECT_EQ(Main().scores, 0);  // 200 reached, nothing over
    EXPECT_FALSE(HasFailures());
}

TEST_F(SaveMoments, ALevelHandoverStoresTheNextLevelsStartAtOnceAndSavesLeaveIt) {
    Play({"2 0 0 2", "0 0 0 0"});
    Levels().currentStage = Levels().stages - 1;
    Levels().stageTimes.assign(static_cast<std::size_t>(Levels().stages), 9);
    Main().scores = 450;
    Levels().NextStage();  // the last stage: the level is complete
    auto expectNextLevelStart = [&](const char* when) {
        EXPECT_EQ(prefs.GetInt("lvl"), 13) << when;
        EXPECT_EQ(prefs.GetInt("stageAt"), 0) << when;
        EXPECT_EQ(prefs.GetInt("scoreMem"), 0) << when;
        EXPECT_EQ(prefs.GetInt("S0"), 0) << when;
        EXPECT_EQ(prefs.GetInt("S1"), 0) << when;
    };
    expectNextLevelStart("at once");
    for (int i = 0; i < 8; ++i) {  // pauses and G all through the coins, the collapse and the build
        RunSeconds(0.4);
        game->OnPause();
        PressKey(Key::G);
        expectNextLevelStart("during the handover");
    }
    ASSERT_EQ(Main().levelNumber, 13);
    ASSERT_FALSE(Levels().isLevelChanging);
    EXPECT_EQ(SavedBoard(), Numbers());  // the new board, with its first spawns
    EXPECT_FALSE(HasFailures());
}

TEST_F(SaveMoments, APaidResetStoresTheLevelsStartAndPaysItsStarsOnce) {
    Play({"2 0 0 2", "0 0 0 0"});
    Levels().currentStage = 1;  // stage 0 was completed
    Levels().stageTimes = {30, 12};
    Main().scores = 150;
    Main().hasLost = true;  // a lost level is reset at the first tap
    engine.StartRoutine(Main().ResetMap(), &Main());
    EXPECT_FALSE(Main().movingFinished);  // no path while the board waits to be emptied
    // The reset is paid from here on: a kill while its coin flies resumes on the level's start.
    EXPECT_EQ(prefs.GetInt("stageAt"), 0);
    EXPECT_EQ(prefs.GetInt("scoreMem"), 0);
    game->OnPause();
    EXPECT_EQ(prefs.GetInt("stageAt"), 0);
    EXPECT_EQ(prefs.GetInt("scoreMem"), 0);
    // More taps on reset while it waits pay nothing more.
    for (int i = 0; i < 3; ++i) {
        Step(5);
        engine.StartRoutine(Main().ResetMap(), &Main());
    }
    RunSeconds(3);
    EXPECT_EQ(prefs.GetInt("coins"), 1);
    EXPECT_EQ(Levels().currentStage, 0);
    EXPECT_FALSE(Main().isResetPending);
    EXPECT_EQ(SavedBoard(), Numbers());  // the reset board with its fresh blocks
    EXPECT_FALSE(HasFailures());
}

TEST_F(SaveMoments, MergesPast2048AreSavedUndoneAndPausedLikeAnyOther) {
    Play({"2048 2048 0 0"});
    DrawPath({0, 1});
    RunSeconds(1.5);
    ASSERT_EQ(Numbers().at(1), 4096);
    EXPECT_EQ(prefs.GetInt("L1"), 4096);
    game->OnPause();
    Main().UndoMoves(false);
    EXPECT_EQ(Numbers().at(0), 2048);
    Main().BackButton();
    RunSeconds(2);
    EXPECT_EQ(Main().gameScreen, GameScreen::AtHome);
    EXPECT_FALSE(HasFailures());
}

TEST_F(SaveMoments, ADoublingPastTheLargestCellKeepsItAndPointsStopAtTheLargestInt) {
    Play({"2 2 0 0"});
    for (int i : {0, 1}) {
        BlockOf(At(i)).number = kMaxCellNumber;
        BlockOf(At(i)).numText->SetText(std::to_string(kMaxCellNumber));
    }
    DrawPath({0, 1});
    RunSeconds(1.5);
    EXPECT_EQ(Numbers().at(1), kMaxCellNumber);
    // The points stopped at the largest int instead of wrapping round (the stage reached then
    // took its target off).
    EXPECT_EQ(Main().scores, std::numeric_limits<int>::max() - 200);
    bool isLogged = false;
    for (const auto& line : engine.Log().Lines()) isLogged |= line.find("cannot double") != std::string::npos;
    EXPECT_TRUE(isLogged);
    EXPECT_FALSE(HasFailures());
}

TEST_F(SaveMoments, ANewLevelsFirstSpawnsAreSearchedOnItsLaidOutBoard) {
    prefs.SetInt("update", 8);
    prefs.SetInt("lvl", 12);
    LoadToPlay(TestLevelDocument());
    Main().initialise = false;
    Levels().currentStage = Levels().stages - 1;
    Levels().NextStage();
    RunSeconds(4);  // the next board is built, its first blocks spawned
    ASSERT_EQ(Main().levelNumber, 13);
    ASSERT_TRUE(Main().isLegalMove);
    ASSERT_EQ(Main().shakeTiles.size(), 2u);  // the pair the idle hint shakes
    EXPECT_EQ(BlockOf(Main().shakeTiles[0]).number, BlockOf(Main().shakeTiles[1]).number);
    // ... and it shakes before the player has drawn anything.
    sound.TakePlayed();
    RunSeconds(5);
    const int hint = sound.IdOf("hint_use.wav").value_or(-1);
    bool isHinted = false;
    for (const auto& played : sound.TakePlayed()) isHinted |= played.soundId == hint;
    EXPECT_TRUE(isHinted);
}

}  // namespace
}  // namespace mt::testing
