// Path resolution: the movers' timelines, combos and their captions, points, landings and the
// closing step that hands over to the end of turn or to the stages.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/draw_order.h"
#include "tests/support/game_fixture.h"

namespace mt::testing {
namespace {

class Resolution : public GameFixture {
protected:
    // Plays a one-level document (rows as the document writes them) as level number `lvl`.
    // Levels 0 to 5 are tutorial levels: nothing spawns and, but for level 2, nothing searches,
    // so a turn's outcome is the paths' alone.
    void Play(const std::vector<std::string>& rows, int lvl = 1, int target = 100000) {
        prefs.SetInt("update", 8);
        prefs.SetInt("lvl", lvl);
        std::string doc = "#0|40|" + std::to_string(target) + "\n";
        for (const std::string& row : rows) doc += row + " \n";
        LoadToPlay(doc + "\n");
        Main().initialise = false;
    }
    Vec2 Where(const SceneObject* o) { return DrawnAt(*o); }
    // Draws a path with the finger. `isLast`: the search then finds no further path, so the
    // lift resolves the turn (what the move search says about the boards used here).
    void Draw(std::initializer_list<int> cells, bool isLast = true) {
        Main().isLegalMove = !isLast;
        auto it = cells.begin();
        TouchDown(Where(At(*it)));
        for (++it; it != cells.end(); ++it) TouchMove(Where(At(*it)));
        TouchUp();
    }
    std::string Label(int i) { return BlockOf(At(i)).numText->Text(); }
    Color Fill(const SceneObject* o) { return o->GetComponent<SpriteRenderer>()->color; }
    // The floating texts now under the score text.
    std::vector<SceneObject*> Floating(const std::string& name) {
        std::vector<SceneObject*> out;
        for (SceneObject* child : Main().scene.scoreText->Object().Children()) {
            if (child->name == name && !child->IsDestroyed()) out.push_back(child);
        }
        return out;
    }
    std::string TextOf(const SceneObject* o) { return o->GetComponent<TextLabel>()->Text(); }
    // Whether the object created with this index is still in the scene.
    bool Exists(std::uint64_t creationIndex) {
        return std::any_of(engine.Objects().begin(), engine.Objects().end(),
                           [creationIndex](const SceneObject* o) { return o->CreationIndex() == creationIndex; });
    }
};

TEST_F(Resolution, ASinglePathMovesForFourStepsPunchesThenDoublesItsEnd) {
    Play({"2 0 0 2"});
    Main().scores = 7;
    Draw({0, 1, 2, 3});  // the lift's frame starts the mover's sequence at 0 s
    ASSERT_EQ(Main().tempMovers.size(), 1u);
    SceneObject* mover = Main().tempMovers[0];
    const std::uint64_t moverId = mover->CreationIndex();
    EXPECT_EQ(mover->layer, kIgnoreRaycastLayer);
    EXPECT_EQ(Main().lastTurnPositions, (std::vector<int>{2, 0, 0, 2}));
    EXPECT_EQ(Main().lastTurnScore, 7);
    EXPECT_FALSE(Main().movingFinished);
    // The start cell looks empty at once but keeps its number until the end of the turn.
    EXPECT_EQ(Label(0), "");
    EXPECT_EQ(Fill(At(0)), Main().EmptyCellColour());
    EXPECT_EQ(BlockOf(At(0)).number, 2);
    EXPECT_TRUE(Main().startBlocks.empty());

    const float x0 = At(0)->Position().x;
    const float x1 = At(1)->Position().x;
    const float x2 = At(2)->Position().x;
    const float x3 = At(3)->Position().x;
    Step(18);  // 0.3 s of 4 x 0.15 s: half way along three steps
    EXPECT_NEAR(mover->Position().x, (x1 + x2) / 2, 1e-3);
    Step(18);  // 0.6 s: on the end cell
    EXPECT_NEAR(mover->Position().x, x3, 1e-4);
    EXPECT_GT(mover->Position().x, x0);
    // Touches never pick a mover: the cell under it answers.
    const auto picked = engine.Physics().Pick(Where(mover));
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(&picked->collider->Object(), At(3));

    // The punch: 0.3 s on the end cell, then back to the cell's scale.
    float widest = 0;
    for (int frame = 0; frame < 17; ++frame) {
        Step();
        widest = std::max(widest, std::fabs(mover->transform.localScale.x - blockScript::kCellScale));
        EXPECT_EQ(BlockOf(At(3)).number, 2) << "landed early, frame " << frame;
    }
    EXPECT_GT(widest, 0.02f);
    EXPECT_EQ(Main().scores, 7);
    EXPECT_EQ(Main().comboMultiplier, 1);

    Step();  // 0.9 s: the landing
    EXPECT_EQ(BlockOf(At(3)).number, 4);
    EXPECT_EQ(Label(3), "4");
    EXPECT_EQ(Fill(At(3)), Main().FillColour(4));
    EXPECT_EQ(Main().scores, 11);
    EXPECT_EQ(Main().scene.scoreText->Text(), "11");
    const auto shown = Floating("floatingScore");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(TextOf(shown[0]), "+4");
    EXPECT_TRUE(Floating("floatingComboScore").empty());
    EXPECT_FALSE(Exists(moverId));  // destroyed at the end of the landing's frame
    EXPECT_TRUE(Main().tempMovers.empty());
    // The closing step ran and, below the target, ended the turn.
    EXPECT_TRUE(Main().movingComplete);
    EXPECT_TRUE(Main().canUndo);
    EXPECT_TRUE(Main().movingFinished);
    EXPECT_TRUE(Main().completedPaths.empty());
    EXPECT_EQ(BlockOf(At(0)).number, 0);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(BlockOf(At(i)).isFree) << i;
    EXPECT_FALSE(HasFailures());
}

TEST_F(Resolution, TheWorkedExampleGainsSeventeenPoints) {
    // 2 -> empty -> 2 -> empty -> 4: first leg 3 cells (0.45 s) and its punch, then the combo
    // leg of 2 cells (0.45 s) and its punch: 1.5 s in all.
    Play({"2 0 2 0 4"});
    Draw({0, 1, 2, 3, 4});
    SceneObject* mover = Main().tempMovers.at(0);
    Step(44);
    EXPECT_EQ(Main().scores, 0);
    EXPECT_TRUE(Floating("floatingComboScore").empty());
    Step();  // 0.75 s: the mover sets off from the merge cell
    EXPECT_EQ(Main().scores, 5);
    const auto caption = Floating("floatingComboScore");
    ASSERT_EQ(caption.size(), 1u);
    EXPECT_EQ(TextOf(caption[0]), "Good\n+5!");
    EXPECT_EQ(BlockOf(mover).numText->Text(), "4");
    EXPECT_EQ(Fill(mover), Main().FillColour(4));
    EXPECT_EQ(Label(2), "");
    EXPECT_EQ(Fill(At(2)), Main().EmptyCellColour());
    EXPECT_EQ(BlockOf(mover).score, 12);
    EXPECT_EQ(Main().comboMultiplier, 2);
    Step(44);
    EXPECT_EQ(BlockOf(At(4)).number, 4);
    Step();  // 1.5 s: the landing
    EXPECT_EQ(BlockOf(At(4)).number, 8);
    EXPECT_EQ(Label(4), "8");
    ASSERT_EQ(Floating("floatingScore").size(), 1u);
    EXPECT_EQ(TextOf(Floating("floatingScore")[0]), "+12");
    EXPECT_EQ(Main().scores, 17);
    EXPECT_EQ(Main().scene.scoreText->Text(), "17");
}

TEST_F(Resolution, TheSecondMoverStartsWhenTheFirstSequenceEnds) {
    Play({"2 0 2 --- 4 0 4"});
    Draw({0, 1, 2}, false);
    Draw({3, 4, 5});
    ASSERT_EQ(Main().tempMovers.size(), 2u);
    SceneObject* second = Main().tempMovers[1];
    const float start = second->Position().x;
    Step(45);  // 3 x 0.15 + 0.3 = 0.75 s: the first lands, the second is about to leave
    EXPECT_EQ(BlockOf(At(2)).number, 4);
    EXPECT_EQ(Main().scores, 4);
    EXPECT_FLOAT_EQ(second->Position().x, start);
    EXPECT_FALSE(Main().movingFinished);
    Step();
    EXPECT_GT(second->Position().x, start);
    Step(44);  // 1.5 s
    EXPECT_EQ(BlockOf(At(5)).number, 8);
    EXPECT_EQ(Main().scores, 12);
    EXPECT_TRUE(Main().movingFinished);
}

TEST_F(Resolution, CaptionsCountTheTurnsCombosPointsCountThePaths) {
    // Three paths of seven combos each: 21 combos in one turn, one more than there are
    // captions; past the last caption the last one repeats.
    const std::string row = "2 2 4 8 16 32 64 128 256";
    Play({row, row, row});
    Draw({0, 1, 2, 3, 4, 5, 6, 7, 8}, false);
    Draw({9, 10, 11, 12, 13, 14, 15, 16, 17}, false);
    Draw({18, 19, 20, 21, 22, 23, 24, 25, 26});
    std::vector<std::string> captions;
    std::vector<std::string> landings;
    std::set<std::uint64_t> seen;
    for (int frame = 0; frame < 60 * 16 && !Main().movingFinished; ++frame) {
        Step();
        for (const char* name : {"floatingComboScore", "floatingScore"}) {
            for (SceneObject* label : Floating(name)) {
                if (!seen.insert(label->CreationIndex()).second) continue;
                (std::string(name) == "floatingScore" ? landings : captions).push_back(TextOf(label));
            }
        }
    }
    ASSERT_TRUE(Main().movingFinished);
    std::vector<std::string> expected;
    for (int k = 1; k <= 21; ++k) {
        const std::size_t i = static_cast<std::size_t>(std::min(k, 19) - 1);
        expected.push_back(MainScript::kComboTexts.at(i) + std::string("\n+") + std::to_string(5 * k) + "!");
    }
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(captions.at(19), "GOD*6\n+100!");
    // Each path: 2N = 4 plus twice its merge values (4 + 8 + ... + 256) on landing, and
    // 5 + 10 + ... + 35 from its own combos, whatever the turn's caption said.
    EXPECT_EQ(landings, (std::vector<std::string>(3, "+1020")));
    EXPECT_EQ(Main().scores, 3 * (1020 + 140));
    for (int end : {8, 17, 26}) EXPECT_EQ(BlockOf(At(end)).number, 512) << end;
    EXPECT_FALSE(HasFailures());
}

TEST_F(Resolution, FloatingTextsDriftFadeAndGoAfterEightTenthsOfASecond) {
    Play({"2 2"});
    Draw({0, 1});  // 2 x 0.15 + 0.3 = 0.6 s to the landing
    Step(36);
    const auto shown = Floating("floatingScore");
    ASSERT_EQ(shown.size(), 1u);
    SceneObject* label = shown[0];
    const float y = label->transform.localPosition.y;
    const std::uint64_t id = label->CreationIndex();
    Step(47);  // 0.78 s: not yet gone, half way through its fade
    ASSERT_FALSE(Floating("floatingScore").empty());
    EXPECT_NEAR(label->transform.localPosition.y, y + 0.5f, 0.05f);
    const float alpha = label->GetComponent<TextLabel>()->color.a;
    EXPECT_GT(alpha, 0.05f);
    EXPECT_LT(alpha, 0.95f);
    Step(2);
    EXPECT_FALSE(Exists(id));
}

// A resolution always closes: a probe that finds no cell under a landing mover lands it on its
// path's last cell, and a number past the palette keeps the palette's last colour.
TEST_F(Resolution, ALandingWithoutACellUnderTheMoverStillLandsOnThePathsEnd) {
    // The 4 points complete the level, so the end of turn (which doubles any path end left)
    // does not come yet: what the board shows is the landing's own work.
    Play({"2 0 0 2"}, 1, 4);
    Draw({0, 1, 2, 3});
    At(3)->GetComponent<BoxCollider2D>()->enabled = false;
    Step(54);
    EXPECT_TRUE(Main().tempMovers.empty());
    EXPECT_TRUE(Main().movingComplete);
    EXPECT_TRUE(Main().canUndo);
    EXPECT_EQ(Main().levelNumber, 2);
    EXPECT_EQ(BlockOf(At(3)).number, 4);
    EXPECT_EQ(Label(3), "4");
    EXPECT_TRUE(BlockOf(At(3)).isFree);
    EXPECT_FALSE(BlockOf(At(3)).isPathEnd);
    EXPECT_EQ(Main().scores, 4);
}

// A travelling block passes over cells that still show their numbers: all through the
// resolution, the fill and the number of every mover, the waiting one too, are drawn after
// everything of every cell (fills, connectors, numbers), so no number shows through a block.
TEST_F(Resolution, MoversAreDrawnAboveEveryCellAndItsNumber) {
    Play({"2 0 2 0 4", "4 0 0 0 4"});
    Draw({0, 1, 2, 3, 4}, false);
    Draw({5, 6, 7, 8, 9});
    ASSERT_EQ(Main().tempMovers.size(), 2u);
    int framesLooked = 0;
    while (!Main().tempMovers.empty() && framesLooked < 200) {
        const std::vector<DrawItem> list = CollectDrawList(engine);
        std::ptrdiff_t lastCellItem = -1;
        std::ptrdiff_t firstMoverItem = static_cast<std::ptrdiff_t>(list.size());
        int moverFills = 0;
        int moverNumbers = 0;
        for (std::size_t k = 0; k < list.size(); ++k) {
            const SceneObject* o = list[k].object;
            const bool isMover = std::any_of(Main().tempMovers.begin(), Main().tempMovers.end(),
                                             [o](const SceneObject* m) { return o == m || o->IsDescendantOf(m); });
            const bool isCell = std::any_of(Main().allBlocks.begin(), Main().allBlocks.end(),
                                            [o](const Cell* c) { return o == c || o->IsDescendantOf(c); });
            const auto at = static_cast<std::ptrdiff_t>(k);
            if (isCell) lastCellItem = std::max(lastCellItem, at);
            if (isMover) {
                firstMoverItem = std::min(firstMoverItem, at);
                if (list[k].sprite && Main().tempMovers.end() != std::find(Main().tempMovers.begin(),
                                                                           Main().tempMovers.end(), o)) {
                    ++moverFills;
                }
                if (list[k].text) ++moverNumbers;
            }
        }
        ASSERT_EQ(moverFills, static_cast<int>(Main().tempMovers.size())) << "frame " << framesLooked;
        ASSERT_EQ(moverNumbers, static_cast<int>(Main().tempMovers.size())) << "frame " << framesLooked;
        ASSERT_GE(lastCellItem, 0);
        ASSERT_GT(firstMoverItem, lastCellItem) << "frame " << framesLooked;
        Step(3);
        framesLooked += 3;
    }
    EXPECT_TRUE(Main().tempMovers.empty());
    EXPECT_FALSE(HasFailures());
}

TEST_F(Resolution, TwoMergedTopBlocksCloseTheTurn) {
    Play({"2048 2048"});
    Draw({0, 1});
    RunSeconds(1.0);
    EXPECT_EQ(BlockOf(At(1)).number, 4096);
    EXPECT_EQ(Label(1), "4096");
    EXPECT_EQ(Fill(At(1)), Main().blockColours.back());
    EXPECT_EQ(Main().scores, 4096);
    EXPECT_TRUE(Main().movingFinished);
    EXPECT_FALSE(HasFailures());
}

TEST_F(Resolution, AComboWithoutACellUnderTheMoverIsSkippedWhole) {
    Play({"2 0 2 0 4"});
    Draw({0, 1, 2, 3, 4});
    At(2)->GetComponent<BoxCollider2D>()->enabled = false;
    Step(46);
    EXPECT_TRUE(Floating("floatingComboScore").empty());
    EXPECT_EQ(Main().comboMultiplier, 1);
    EXPECT_EQ(Label(2), "2");  // still shown until the end of the turn
    EXPECT_EQ(BlockOf(Main().tempMovers.at(0)).numText->Text(), "2");
    RunSeconds(1.0);
    EXPECT_EQ(BlockOf(At(4)).number, 8);  // the mover lands on its end all the same
    EXPECT_EQ(Main().scores, 4);
    EXPECT_EQ(BlockOf(At(2)).number, 0);
    EXPECT_TRUE(Main().movingFinished);
}

// The closing step: on a level the stage target hands over to the stages; below it, and on the
// daily challenge whatever the points, the turn simply ends.
struct Closing {
    const char* name;
    bool isDaily;
    int scoresBefore;  // the path adds 4; the target is 100
    bool isStageReached;
    bool isPbarPlaying;
};
void PrintTo(const Closing& c, std::ostream* os) { *os << c.name; }

class ResolutionClosing : public Resolution, public ::testing::WithParamInterface<Closing> {};

TEST_P(ResolutionClosing, HandsOverToTheStagesOnlyAtTheTargetOfALevel) {
    const Closing& c = GetParam();
    Play({"2 0 0 2"}, 1, 100);
    ASSERT_EQ(Main().targetScore, 100);
    Main().onDailyChallenge = c.isDaily;
    const std::string bestKey = "dcHigh_" + std::to_string(game->Daily().currentLevelNum);
    prefs.SetInt(bestKey, 99);
    Main().scene.highScoreText->SetText("caption");
    Main().scores = c.scoresBefore;
    Draw({0, 1, 2, 3});
    Step(54);  // the landing frame
    EXPECT_EQ(Main().scores, c.scoresBefore + 4);
    EXPECT_TRUE(Main().canUndo);
    EXPECT_TRUE(Main().movingComplete);
    if (c.isStageReached) {
        EXPECT_EQ(Main().levelNumber, 2);  // the level's only stage: on to the next level
        EXPECT_EQ(prefs.GetInt("lvl"), 2);
        EXPECT_FALSE(Main().movingFinished);  // the end of turn comes from the stages
        EXPECT_FALSE(Main().completedPaths.empty());
    } else {
        EXPECT_EQ(Main().levelNumber, 1);
        EXPECT_TRUE(Main().movingFinished);
        EXPECT_TRUE(Main().completedPaths.empty());
    }
    EXPECT_EQ(engine.TweenCore().IsPlaying("pbar"), c.isPbarPlaying);
    const bool isNewBest = c.isDaily && c.scoresBefore + 4 > 99;
    EXPECT_EQ(Main().scene.highScoreText->Text(),
              isNewBest ? "<size=75%>Highscore<size=100%>\n" + std::to_string(c.scoresBefore + 4) : "caption");
    // The closing step only shows a new best; the end of the turn saves the settled board, and
    // with it the day's best.
    EXPECT_EQ(prefs.GetInt(bestKey), isNewBest && !c.isStageReached ? c.scoresBefore + 4 : 99);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolutionClosing,
    ::testing::Values(Closing{"ExactlyAtTheTarget", false, 96, true, false},
                      Closing{"DailyAtTheTarget", true, 96, false, false},
                      Closing{"DailyBelowItsBest", true, 80, false, false},
                      Closing{"AtEightyEightPercent", false, 84, false, false},
                      Closing{"AboveEightyEightPercent", false, 85, false, true}),
    [](const ::testing::TestParamInfo<Closing>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mt::testing
