// Undo of the last turn, dropping the drawn paths, the board reset with its confirmation, and
// the removal of two tiles after a bought continue.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"
#include "tests/support/test_levels.h"

namespace mt::testing {
namespace {

// Level 6 (past the tutorial, fixed target 300) is a 4 × 4 board with pairs to spare; level 7
// is a full 3 × 3 board without a move.
std::string UndoDocument() {
    std::string doc;
    for (int i = 0; i < 6; ++i) doc += "#" + std::to_string(i) + "|40|100\n2 0 0 2 \n\n";
    doc += "#6|40|300\n2 0 2 4 \n0 0 0 0 \n4 0 2 8 \n2 2 0 8 \n\n";
    doc += "#7|40|300\n2 4 8 \n4 8 2 \n8 2 4 \n\n";
    return doc;
}

class BoardFixture : public GameFixture {
protected:
    // Plays level number `lvl` of `doc` as after a first turn.
    void PlayLevel(const std::string& doc, int lvl) {
        prefs.SetInt("update", 8);
        prefs.SetInt("lvl", lvl);
        prefs.SetInt("rated", 1);
        LoadToPlay(doc);
        Main().initialise = false;
        Main().isLegalMove = true;
    }
    void Down(int i) {
        TouchDown(TouchPointOf(i));
    }
    void Path(std::initializer_list<int> cells) {
        auto it = cells.begin();
        Down(*it);
        for (++it; it != cells.end(); ++it) {
            TouchMove(TouchPointOf(*it));
        }
        TouchUp();
    }
    // A tap at an icon, shown at `scale` so that a finger can find it.
    void TapIcon(std::size_t slot, float scale) {
        SceneObject* icon = Main().scene.allIcons.at(slot);
        icon->SetActive(true);
        icon->transform.localScale = {scale, scale, scale};
        const Affine2 m = icon->WorldMatrix();
        Tap({m.tx, m.ty});
    }
    Color Fill(int i) { return At(i)->GetComponent<SpriteRenderer>()->color; }
    TextLabel& Label(int i) { return *BlockOf(At(i)).numText; }
    float IconAlpha(std::size_t slot) { return Main().scene.allIcons.at(slot)->GetComponent<SpriteRenderer>()->color.a; }
    float IconScale(std::size_t slot) { return Main().scene.allIcons.at(slot)->transform.localScale.x; }
    TextLabel& GameOverLabel() { return *Main().scene.gameOverText->GetComponentInChildren<TextLabel>(); }
    void ShowGameOver() {
        GameOverLabel().SetText("Game Over!\n<size=70%>No moves left");
        GameOverLabel().color.a = 1;
        Main().scene.gameOverText->transform.localScale = {1, 1, 1};
    }

    // Every cell free and off every path, showing its own number (or nothing) in its colours;
    // no path of the turn is left anywhere.
    void ExpectNoPathLeft() {
        MainScript& m = Main();
        for (int i = 0; i < static_cast<int>(m.allBlocks.size()); ++i) {
            const blockScript& block = BlockOf(At(i));
            EXPECT_TRUE(block.isFree) << i;
            EXPECT_FALSE(block.isPathStart) << i;
            EXPECT_FALSE(block.isPathEnd) << i;
            EXPECT_EQ(Fill(i), block.number ? m.FillColour(block.number) : kWhite) << i;
            EXPECT_EQ(Label(i).Text(), block.number ? std::to_string(block.number) : "") << i;
            const SpriteRenderer* connector = m.ConnectorOf(At(i));
            EXPECT_EQ(connector->sortingOrder, -6) << i;
            EXPECT_EQ(connector->color, m.scene.pathingCol) << i;
            EXPECT_FLOAT_EQ(connector->Object().transform.localPosition.z, 0.01f) << i;
        }
        EXPECT_TRUE(m.completedPaths.empty());
        EXPECT_TRUE(m.startBlocks.empty());
        ASSERT_EQ(m.allComboPaths.size(), 14u);
        ASSERT_EQ(m.comboBlocks.size(), 14u);
        for (std::size_t s = 0; s < 14; ++s) {
            EXPECT_TRUE(m.allComboPaths[s].empty()) << s;
            EXPECT_TRUE(m.comboBlocks[s].empty()) << s;
        }
        EXPECT_EQ(m.basesCompleted, 0);
    }
};

// ---- Undo --------------------------------------------------------------------------------

class Undo : public BoardFixture {
protected:
    void SetUp() override { PlayLevel(UndoDocument(), 6); }
    //   2 0 2 4        before: the 8 at 11 goes to the 8 at 15;
    //   0 0 0 0        after:  15 holds 16, and 2s spawned on 4, 7 and 11
    //   4 0 2 8
    //   2 2 0 8
    const std::vector<int> before_{2, 0, 2, 4, 0, 0, 0, 0, 4, 0, 2, 8, 2, 2, 0, 8};
    void PlayTheTurn() {
        MainScript& m = Main();
        ASSERT_EQ(Numbers(), before_);
        m.lastTurnPositions = before_;
        m.lastTurnScore = 60;
        BlockOf(At(15)).SetNumber(16);
        for (int i : {4, 7, 11}) BlockOf(At(i)).SetNumber(2);
        m.scores = 76;
        m.scene.scoreText->SetText("76");
        m.fillCount = 12;
        m.canUndo = true;
        m.scene.allIcons.at(8)->GetComponent<SpriteRenderer>()->color.a = 0.75f;
    }
};

TEST_F(Undo, TheUndoButtonPutsTheBoardAndPointsBackOnceAndDropsTheDrawnPath) {
    PlayTheTurn();
    Path({12, 13});  // drawn on the new board, not resolved
    ASSERT_EQ(Main().completedPaths.size(), 1u);
    ASSERT_FALSE(BlockOf(At(13)).isFree);

    TapIcon(8, 0.6f);
    EXPECT_EQ(Numbers(), before_);
    EXPECT_EQ(Main().scores, 60);
    EXPECT_EQ(Main().scene.scoreText->Text(), "60");
    EXPECT_FALSE(Main().canUndo);
    ExpectNoPathLeft();
    EXPECT_EQ(Label(11).color, Main().scene.numberTextLight);  // was a spawned 2, an 8 again
    EXPECT_EQ(Label(3).color, Main().scene.dayNumberCol);  // a 4 keeps the dark text
    EXPECT_EQ(Label(15).color, Main().scene.numberTextLight);
    EXPECT_EQ(Main().fillCount, 12);  // the next end of turn recounts it
    RunSeconds(0.4);
    EXPECT_FLOAT_EQ(IconAlpha(8), 0.4f);
    EXPECT_FLOAT_EQ(Main().scene.progressBar->fillAmount, 60.0f / 300.0f);

    // Once per turn: the next tap finds nothing to undo.
    BlockOf(At(5)).SetNumber(2);
    TapIcon(8, 0.6f);
    EXPECT_EQ(BlockOf(At(5)).number, 2);
}

TEST_F(Undo, TheLastTurnIsUndoneOnlyOnTheBoardItWasPlayedOn) {
    // A new level, the daily board and a paid daily retry each take the undo away: the
    // snapshot (of a board the same size here) is another board's numbers and points.
    PlayTheTurn();
    engine.StartRoutine(game->Daily().DailyChallengeStart(), &game->Daily());
    EXPECT_FALSE(Main().canUndo);
    Main().canUndo = true;
    Main().lastTurnPositions = Numbers();
    game->Daily().DailyChallengeReset();
    EXPECT_FALSE(Main().canUndo);
    Main().canUndo = true;
    Main().lastTurnPositions = Numbers();
    Main().ClearForNextLevel();
    EXPECT_FALSE(Main().canUndo);
    EXPECT_FALSE(HasFailures());
}

TEST_F(Undo, AfterALossTheBoardComesBackButTheLevelStaysLost) {
    PlayTheTurn();
    Main().hasLost = true;
    ShowGameOver();
    Main().UndoMoves(false);
    EXPECT_EQ(Numbers(), before_);
    EXPECT_TRUE(Main().hasLost);
    RunSeconds(0.5);
    EXPECT_EQ(Main().scene.gameOverText->transform.localScale.x, 1);
    EXPECT_EQ(GameOverLabel().color.a, 1);
}

// The last turn was played on the board of the level before (a completed level does not take
// the undo away): its numbers are not this board's, so undo only switches itself off.
class UndoOnAnotherBoard : public Undo, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(UndoOnAnotherBoard, ChangesNothingButTheButton) {
    MainScript& m = Main();
    m.lastTurnPositions.assign(GetParam(), 4);
    m.lastTurnScore = 5;
    m.scores = 40;
    m.canUndo = true;
    Path({12, 13});
    const std::vector<int> numbers = Numbers();
    TapIcon(8, 0.6f);
    EXPECT_FALSE(m.canUndo);
    EXPECT_EQ(Numbers(), numbers);
    EXPECT_EQ(m.scores, 40);
    EXPECT_EQ(m.completedPaths.size(), 1u);
    EXPECT_FALSE(BlockOf(At(12)).isFree);
    RunSeconds(0.4);
    EXPECT_FLOAT_EQ(IconAlpha(8), 0.4f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, UndoOnAnotherBoard, ::testing::Values(std::size_t{7}, std::size_t{25}));

TEST_F(Undo, LeavingTheBoardDropsTheDrawnPathsAndKeepsTheBoard) {
    MainScript& m = Main();
    // A path with a combo segment (2, 0, 2, then the 4) and a second one (2, 2).
    Path({0, 1, 2, 3});
    Path({12, 13});
    ASSERT_EQ(m.completedPaths.size(), 2u);
    ASSERT_EQ(m.allComboPaths.at(0).size(), 1u);
    m.lastTurnPositions.assign(m.allBlocks.size(), 0);
    m.lastTurnScore = 5;
    m.scores = 40;
    m.canUndo = true;
    m.UndoMoves(true);
    EXPECT_EQ(Numbers(), before_);
    EXPECT_EQ(m.scores, 40);
    EXPECT_FALSE(m.canUndo);
    ExpectNoPathLeft();
    // The next turn starts from nothing: a new path is the first of its turn.
    Path({10, 6, 2});
    ASSERT_EQ(m.completedPaths.size(), 1u);
    EXPECT_TRUE(m.allComboPaths.at(0).empty());
}

// ---- Reset ---------------------------------------------------------------------------------

class Reset : public BoardFixture {
protected:
    void TapReset() { TapIcon(6, 0.45f); }
    int CountOf(int number) {
        const std::vector<int> n = Numbers();
        return static_cast<int>(std::count(n.begin(), n.end(), number));
    }
};

TEST_F(Reset, TheFirstTapAsksTheSecondRestartsTheLevelFromItsFirstStage) {
    PlayLevel(TestLevelDocument(), 50);  // five stages: 200, 400, 600, 800, ...
    MainScript& m = Main();
    LevelReader& levels = Levels();
    ASSERT_GE(levels.stages, 5);
    levels.currentStage = 3;
    levels.stageTimes = {11, 12, 13, 14};
    for (int s = 0; s <= 4; ++s) prefs.SetInt("S" + std::to_string(s), 11 + s);
    levels.SetStageTarget();
    prefs.SetInt("restarts", 2);
    m.scores = 150;
    m.canUndo = true;
    BlockOf(At(1)).SetNumber(8);
    for (int star = 0; star < 3; ++star) {
        m.scene.stageStars->Child(star)->GetComponent<UIImage>()->color = {1, 0.92f, 0.016f, 1};
    }
    const std::vector<int> numbers = Numbers();

    TapReset();
    EXPECT_TRUE(m.areYouSure);
    EXPECT_EQ(m.scene.areYouSureText->Text(), "Are you sure?");
    RunSeconds(0.25);
    EXPECT_FLOAT_EQ(m.scene.areYouSureText->color.a, 0.8f);
    EXPECT_EQ(Numbers(), numbers);
    EXPECT_EQ(m.scores, 150);
    EXPECT_EQ(levels.currentStage, 3);
    EXPECT_EQ(prefs.GetInt("restarts"), 2);

    TapReset();
    EXPECT_FALSE(m.areYouSure);
    RunSeconds(1.1);  // the three stage coins fly for 1.2 s (stages 1 to 4)
    EXPECT_EQ(levels.currentStage, 3);
    EXPECT_EQ(prefs.GetInt("restarts"), 2);
    RunSeconds(0.1);
    EXPECT_EQ(prefs.GetInt("restarts"), 3);
    EXPECT_EQ(levels.currentStage, 0);
    EXPECT_EQ(levels.stageTimes, (std::vector<int>{0, 0, 0, 0}));
    for (int s = 0; s <= 3; ++s) EXPECT_EQ(prefs.GetInt("S" + std::to_string(s)), 0) << s;
    EXPECT_EQ(prefs.GetInt("S4"), 15);  // a stage not reached keeps its key
    EXPECT_EQ(m.targetScore, 200);
    EXPECT_EQ(m.scene.progressTxt->Text(), "200");
    EXPECT_EQ(m.scores, 0);
    EXPECT_EQ(m.scene.scoreText->Text(), "0");
    EXPECT_EQ(m.comboMultiplier, 1);
    EXPECT_FALSE(m.hasLost);
    EXPECT_FALSE(m.canUndo);
    // The board keeps its shape and holds only the fresh 2s of its new start.
    EXPECT_EQ(Numbers().size(), numbers.size());
    EXPECT_EQ(CountOf(0) + CountOf(2), static_cast<int>(numbers.size()));
    ExpectNoPathLeft();
    EXPECT_FALSE(engine.TweenCore().IsPlaying("pbar"));
    RunSeconds(0.5);
    EXPECT_FLOAT_EQ(m.scene.progressBar->fillAmount, 0);
    EXPECT_FLOAT_EQ(m.scene.progressBarParent->Object().transform.localScale.x, 1);
    for (SceneObject* star : m.scene.stageStars->Children()) EXPECT_EQ(star->GetComponent<UIImage>()->color, kWhite);
}

TEST_F(Reset, ALostTutorialLevelIsResetAtTheFirstTapToAnEmptyBoard) {
    PlayLevel(TestLevelDocument(), 1);  // tutorial levels spawn nothing
    MainScript& m = Main();
    prefs.SetInt("restarts", 0);
    m.hasLost = true;
    m.scores = 30;
    ShowGameOver();

    TapReset();
    EXPECT_FALSE(m.areYouSure);
    EXPECT_EQ(prefs.GetInt("restarts"), 1);
    EXPECT_EQ(Levels().stageTimes, (std::vector<int>{0}));
    EXPECT_FALSE(m.hasLost);
    EXPECT_EQ(m.scores, 0);
    EXPECT_EQ(CountOf(0), static_cast<int>(m.allBlocks.size()));
    ExpectNoPathLeft();
    RunSeconds(0.25);
    EXPECT_EQ(m.scene.gameOverText->transform.localScale.x, 0);
    EXPECT_EQ(GameOverLabel().color.a, 0);
    EXPECT_EQ(m.scene.areYouSureText->color.a, 0);
}

// ---- Removing two tiles after a bought continue ----------------------------------------------

struct RemovalCase {
    const char* name;
    int first, second;
    bool isLostAgain;
};
void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class TileRemoval : public BoardFixture, public ::testing::WithParamInterface<RemovalCase> {
protected:
    // Level 7 as the search leaves it when it finds nothing:
    //   2 4 8
    //   4 8 2
    //   8 2 4
    void SetUp() override {
        PlayLevel(UndoDocument(), 7);
        MainScript& m = Main();
        m.hasLost = true;
        ShowGameOver();
        for (std::size_t icon : {6u, 13u}) {
            m.scene.allIcons.at(icon)->SetActive(true);
            m.scene.allIcons.at(icon)->transform.localScale = {0.45f, 0.45f, 0.45f};
            m.scene.allIcons.at(icon)->GetComponent<SpriteRenderer>()->color.a = 0.75f;
        }
        m.RewardedAdGranted();
    }
};

TEST_P(TileRemoval, TheTwoChosenTilesGoAndTheBoardIsSearchedAgain) {
    const RemovalCase& c = GetParam();
    MainScript& m = Main();
    Down(c.first);
    TouchUp();
    EXPECT_EQ(m.changeTiles.size(), 1u);
    Down(c.second);
    TouchUp();
    EXPECT_TRUE(m.changeTiles.empty());
    EXPECT_FALSE(m.rewardedAd);
    for (int i : {c.first, c.second}) {
        EXPECT_EQ(BlockOf(At(i)).number, 0) << i;
        EXPECT_TRUE(BlockOf(At(i)).isFree) << i;
        EXPECT_EQ(Label(i).Text(), "") << i;
        EXPECT_EQ(Fill(i), kWhite) << i;
    }
    EXPECT_EQ(m.hasLost, c.isLostAgain);
    RunSeconds(0.6);
    for (int i : {c.first, c.second}) {
        EXPECT_FLOAT_EQ(At(i)->transform.localScale.y, blockScript::kCellScale) << i;
    }
    EXPECT_FLOAT_EQ(IconAlpha(6), 0.7f);
    EXPECT_FLOAT_EQ(IconScale(6), 0.45f);
    if (c.isLostAgain) {
        EXPECT_EQ(GameOverLabel().Text(), "Game Over!\n<size=70%>No moves left");
        EXPECT_EQ(m.scene.gameOverText->transform.localScale.x, 1);
        // The continue offer is back: grown to 0.45, pulsing around it ("rewardAd").
        EXPECT_NEAR(IconScale(13), 0.45f, 0.06f);
    } else {
        EXPECT_EQ(m.scene.gameOverText->transform.localScale.x, 0);
        EXPECT_EQ(GameOverLabel().color.a, 0);
        EXPECT_EQ(IconScale(13), 0);
        EXPECT_EQ(IconAlpha(13), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, TileRemoval,
    ::testing::Values(
        // The 4 and the 8 of the top row: the 2s at 0 and 5 meet across the hole.
        RemovalCase{"ThePlayGoesOn", 1, 2, false},
        // Two corners, each touching a 4 and a 2: still no pair in any hole.
        RemovalCase{"TheLevelIsLostAgain", 2, 6, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mt::testing
