// The scene content: every tap target can be hit where the player sees it, the boards and
// their pools have the shape the game relies on, and the colours and scene tweens are there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/draw_order.h"
#include "engine/rich_text.h"
#include "engine/view_transform.h"
#include "platform/score_book.h"
#include "scene/build_scene.h"
#include "tests/input/dispatch_rows.h"
#include "tests/support/engine_fixture.h"

namespace mt {
namespace {

// The dispatch row a code meets first (0 = none), from the rows as they are written down.
using testing::ExpectedRowOf;

float CodeOf(const SceneObject& o) { return o.transform.localPosition.z; }

// Where a collider's centre is drawn: where a finger aims at it.
Vec2 ColliderCentre(const SceneObject& o) {
    const auto* col = o.GetComponent<BoxCollider2D>();
    return DrawnMatrixOf(o).Apply(col ? col->offset : Vec2{});
}

bool IsUnder(const SceneObject* o, const SceneObject* ancestor) {
    return o == ancestor || (o && o->IsDescendantOf(ancestor));
}

double Luminance(Color c) {
    auto lin = [](float v) {
        return v <= 0.04045f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double Contrast(Color a, Color b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void SetScale(SceneObject* o, float s) {
    ASSERT_NE(o, nullptr);
    o->transform.localScale = {s, s, s};
}

// The end state of the screen flow's way into play (level board, or daily challenge), with
// the offers that follow a loss up as well.
void ShowPlayScreen(SceneContent& scene, bool isDaily) {
    for (int i : {1, 2, 3, 4, 14}) SetScale(scene.allIcons.at(static_cast<std::size_t>(i)), 0);
    scene.playButton->SetActive(false);
    SetScale(scene.allIcons.at(7), 0.6f);
    SetScale(scene.allIcons.at(8), 0.6f);
    SetScale(scene.allIcons.at(9), 0.6f);
    if (isDaily) {
        SetScale(scene.dailyLBIcon, 0.92f);
        SetScale(scene.retryDailyButton, 0.45f);
        scene.dailyChallengeObject->SetPosition({0, 0, 0});
        scene.dailyChallengeObject->transform.localEulerAngles = {};
        scene.dailyChallengeObject->GetComponent<BoxCollider2D>()->enabled = false;
    } else {
        SetScale(scene.allIcons.at(6), 0.45f);
        SetScale(scene.allIcons.at(13), 0.45f);
        SetScale(scene.dailyChallengeObject, 0);
    }
}

// The miniature daily board on the home screen (from the daily challenge's level on).
void ShowDailyOnHome(SceneContent& scene) {
    scene.dailyChallengeObject->transform.localPosition = scene_layout::kDailyStartPos;
}

// Every pool cell on the level board, laid out as a 10 x 10 grid.
std::vector<SceneObject*> FillLevelBoard(SceneContent& scene) {
    std::vector<SceneObject*> cells;
    while (scene.pool->ChildCount() > 0) {
        SceneObject* cell = scene.pool->Child(0);
        cell->SetParent(scene.level, true);
        cells.push_back(cell);
    }
    auto* grid = scene.level->GetComponent<GridLayout>();
    grid->columns = scene_layout::kMaxColumns;
    grid->ForceLayout();
    return cells;
}

// Brings up the screen that shows `target`: its popup open, the help panel up, the daily
// board at home, or the play screen for what only shows there.
void ShowScreenFor(SceneContent& scene, SceneObject* target) {
    for (SceneObject* popup :
         {scene.ratePopup, scene.retryDCPopup, scene.popupContinue, scene.popupBuyCoins}) {
        if (IsUnder(target, popup)) SetScale(popup, 1);
    }
    if (IsUnder(target, scene.howToPlayPanel)) scene.howToPlayPanel->SetActive(true);
    if (target == scene.dailyChallengeObject) ShowDailyOnHome(scene);
    if (target->transform.localScale.x < 0.1f) {
        ShowPlayScreen(scene, target == scene.dailyLBIcon || target == scene.retryDailyButton);
    }
}

// Objects with a target code that the dispatcher knows, outside pools and templates.
std::vector<SceneObject*> DispatchTargets(const Engine& engine, const SceneContent& scene) {
    std::vector<SceneObject*> out;
    for (SceneObject* o : engine.Objects()) {
        if (o->GetComponent<BoxCollider2D>() && o->ActiveSelf() && ExpectedRowOf(CodeOf(*o)) != 0 &&
            !IsUnder(o, scene.pool) && !IsUnder(o, scene.dcPool) &&
            !IsUnder(o, scene.cellTemplate->Parent())) {
            out.push_back(o);
        }
    }
    return out;
}

class SceneTest : public testing::EngineFixture {
protected:
    SceneContent scene = BuildScene(engine);
};

// ---- Tap targets ----

TEST_F(SceneTest, EveryDispatchRowHasATargetThatIsHitWhereItIsShown) {
    std::set<int> rowsCarried;
    for (SceneObject* o : DispatchTargets(engine, scene)) {
        rowsCarried.insert(ExpectedRowOf(CodeOf(*o)));
    }
    for (const testing::ExpectedRow& expected : testing::kExpectedRows) {
        const int row = expected.row;
        EXPECT_TRUE(rowsCarried.count(row)) << "no object carries a code of dispatch row " << row;
    }

    // Each target on a fresh scene, with its screen up and its popup open.
    const std::size_t count = DispatchTargets(engine, scene).size();
    for (std::size_t i = 0; i < count; ++i) {
        testing::Harness h;
        SceneContent fresh = BuildScene(h.engine);
        std::vector<SceneObject*> targets = DispatchTargets(h.engine, fresh);
        ASSERT_EQ(targets.size(), count);
        SceneObject* target = targets[i];
        ShowScreenFor(fresh, target);
        h.Step();
        auto hit = h.engine.Physics().Pick(ColliderCentre(*target));
        ASSERT_TRUE(hit.has_value()) << target->name << " (" << CodeOf(*target) << ") not hit";
        EXPECT_EQ(&hit->Object(), target)
            << "tap on " << target->name << " (" << CodeOf(*target) << ") hits "
            << hit->Object().name << " (" << CodeOf(hit->Object()) << ")";
    }
}

TEST_F(SceneTest, ATouchableNoRowSpeaksForCarriesItsOwnButton) {
    // Outside the leaderboard screen (which takes its own taps) and the board cells, a target
    // whose code meets no row does something only through its own UIButton.
    int buttons = 0;
    for (SceneObject* o : engine.Objects()) {
        if (!o->GetComponent<BoxCollider2D>() || IsUnder(o, scene.pool) ||
            IsUnder(o, scene.dcPool) || IsUnder(o, scene.cellTemplate->Parent()) ||
            IsUnder(o, scene.leaderboardScreen) || ExpectedRowOf(CodeOf(*o)) != 0) {
            continue;
        }
        EXPECT_NE(o->GetComponent<UIButton>(), nullptr) << o->name << " (" << CodeOf(*o) << ")";
        ++buttons;
    }
    EXPECT_EQ(buttons, static_cast<int>(scene.openStoreButtons.size()));
}

TEST_F(SceneTest, ClosedPopupsAndHiddenIconsTakeNoTaps) {
    // At launch every popup is closed (scale x below 0.1, the Escape test) ...
    for (SceneObject* popup :
         {scene.ratePopup, scene.retryDCPopup, scene.popupContinue, scene.popupBuyCoins}) {
        EXPECT_LT(popup->transform.localScale.x, 0.1f) << popup->name;
    }
    // ... so on the play screen a tap anywhere on the board finds its cell, also at the centre
    // where closed popups and shrunk icons collapse to.
    ShowPlayScreen(scene, false);
    SetScale(scene.allIcons.at(13), 0);
    SetScale(scene.allIcons.at(6), 0);
    std::vector<SceneObject*> cells = FillLevelBoard(scene);
    Step();
    for (SceneObject* cell : cells) {
        auto hit = engine.Physics().Pick(ColliderCentre(*cell));
        ASSERT_TRUE(hit.has_value());
        ASSERT_EQ(&hit->Object(), cell) << "board tap hits " << hit->Object().name;
    }
}

TEST_F(SceneTest, PopupsDrawAboveTheScreenAndTheirBlockerSwallowsTapsAroundThePanel) {
    ShowPlayScreen(scene, false);
    FillLevelBoard(scene);
    SetScale(scene.popupContinue, 1);
    Step();
    // Undo, back and a board cell are all under the blocker while the popup is open.
    for (Vec2 p : {ColliderCentre(*scene.allIcons.at(8)), ColliderCentre(*scene.allIcons.at(7)),
                   Vec2{-4.5f, -4.5f}}) {
        auto hit = engine.Physics().Pick(p);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(ExpectedRowOf(CodeOf(hit->Object())), 2) << "tap reaches " << hit->Object().name;
    }
    // The finger draws above the popups.
    EXPECT_LT(TopDrawKeyOf(*scene.popupContinue->FindChild("panel")), TopDrawKeyOf(*scene.finger));
}

TEST_F(SceneTest, LeaderboardScreenIsClosedDrawsOverEverythingAndClaimsNoDispatchRow) {
    ASSERT_NE(scene.leaderboardScreen, nullptr);
    EXPECT_FALSE(scene.leaderboardScreen->ActiveSelf());
    EXPECT_EQ(scene.leaderboardRows.size(), ScoreBook::kKeptPerBoard);
    // The screen takes its own taps: none of its targets may mean anything to the dispatcher.
    for (SceneObject* o : engine.Objects()) {
        if (o->GetComponent<BoxCollider2D>() && IsUnder(o, scene.leaderboardScreen)) {
            EXPECT_EQ(ExpectedRowOf(CodeOf(*o)), 0) << o->name << " (" << CodeOf(*o) << ")";
        }
    }
    // Up, it covers the whole view above the popups and the tutorial finger: the close button
    // wins where it is, the panel around it, the backdrop everywhere else.
    ShowPlayScreen(scene, false);
    SetScale(scene.popupBuyCoins, 1);
    scene.leaderboardScreen->SetActive(true);
    Step();
    EXPECT_LT(TopDrawKeyOf(*scene.finger), TopDrawKeyOf(*scene.leaderboardBackdrop));
    const std::vector<std::pair<Vec2, SceneObject*>> taps = {
        {ColliderCentre(*scene.leaderboardCloseButton), scene.leaderboardCloseButton},
        {Vec2{0, 0}, scene.leaderboardPanel},
        {ColliderCentre(*scene.allIcons.at(8)), scene.leaderboardBackdrop}};
    for (const auto& [point, expected] : taps) {
        auto hit = engine.Physics().Pick(point);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(&hit->Object(), expected) << "hits " << hit->Object().name;
    }
}

TEST_F(SceneTest, StoreOpenerHidesTheSpendingPopupsAndOpensTheStore) {
    prefs.SetInt("coins", 37);
    SetScale(scene.popupContinue, 1);
    SceneObject* opener = scene.popupContinue->FindChild("openStoreButton");
    ASSERT_NE(opener, nullptr);
    opener->GetComponent<UIButton>()->Invoke();
    RunSeconds(0.3);
    EXPECT_FALSE(scene.popupContinue->ActiveSelf());
    EXPECT_FALSE(scene.retryDCPopup->ActiveSelf());
    EXPECT_FLOAT_EQ(scene.popupBuyCoins->transform.localScale.x, 1);
    EXPECT_EQ(scene.storeChestText->Text(), "37");
}

// ---- Boards ----

TEST_F(SceneTest, BothPoolsHoldHundredCellsShapedLikeTheTemplate) {
    for (SceneObject* pool : {scene.pool, scene.dcPool}) {
        ASSERT_EQ(pool->ChildCount(), 100) << pool->name;
        EXPECT_FALSE(pool->ActiveSelf()) << "spare cells must be neither drawn nor touched";
        for (SceneObject* cell : pool->Children()) {
            ASSERT_NE(cell->GetComponent<SpriteRenderer>(), nullptr);  // the fill
            auto* col = cell->GetComponent<BoxCollider2D>();
            ASSERT_NE(col, nullptr);
            EXPECT_EQ(col->size, (Vec2{1, 1}));
            EXPECT_NE(LayerBit(cell->layer) & 1, 0) << "the movers' ray casts use layer mask 1";
            EXPECT_EQ(CodeOf(*cell), 0.0f);
            SceneObject* pathing = cell->FindChild("pathing");
            ASSERT_NE(pathing, nullptr);
            EXPECT_EQ(pathing->transform.localPosition, (Vec3{0, 0, 0.01f}));
            EXPECT_EQ(pathing->GetComponent<SpriteRenderer>()->sortingOrder, -6);
            ASSERT_NE(cell->FindChild("shadow"), nullptr);
            ASSERT_NE(cell->FindChild("shadow")->GetComponent<SpriteRenderer>(), nullptr);
            bool hasLabel = false;
            for (SceneObject* child : cell->Children()) {
                hasLabel = hasLabel || child->GetComponent<TextLabel>() != nullptr;
            }
            EXPECT_TRUE(hasLabel);
        }
    }
    // The level board's cells are full size; the daily board's wait in miniature.
    EXPECT_FLOAT_EQ(scene.pool->Child(0)->transform.localScale.x, 0.93f);
    EXPECT_FLOAT_EQ(scene.dcPool->Child(0)->transform.localScale.x, 0.2f);
}

TEST_F(SceneTest, ATenByTenBoardFitsTheViewAndEveryCellIsFoundByTheMoverRayCast) {
    // The movers' frame of reference: the board at the origin, unscaled, unrotated.
    EXPECT_EQ(scene.level->Position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(scene.level->transform.localScale, Vec3::One());
    EXPECT_EQ(scene.level->transform.localEulerAngles, (Vec3{}));
    EXPECT_EQ(scene.level->Parent(), nullptr);

    std::vector<SceneObject*> cells = FillLevelBoard(scene);
    ASSERT_EQ(cells.size(), 100u);
    Step();
    const Camera& cam = engine.MainCamera();
    const float halfW = cam.HalfWidth(), halfH = cam.orthographicSize;
    for (SceneObject* cell : cells) {
        const Vec3 p = cell->Position();
        EXPECT_LE(std::fabs(p.x - cam.position.x) + 0.5f, halfW - 0.2f) << "no side margin";
        EXPECT_LE(std::fabs(p.y - cam.position.y) + 0.5f, halfH - 3.0f) << "no room for the HUD";
        // Grid positions: whole units, or half units with an even count.
        EXPECT_FLOAT_EQ(std::fabs(std::fmod(p.x, 1.0f)), 0.5f);
        auto hit = engine.Physics().Raycast({p.x + 0.2f, p.y + 0.2f}, {0, 0}, 1000, 1);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(&hit->Object(), cell) << "mover ray cast finds " << hit->Object().name;
    }
}

TEST_F(SceneTest, DailyBoardRestsOnTheHomeScreenAndMovesToTheOriginForPlay) {
    ShowDailyOnHome(scene);
    Step();
    const Camera& cam = engine.MainCamera();
    const Vec3 home = scene.dailyChallengeObject->Position();
    EXPECT_LT(std::fabs(home.x) + 1.7f, cam.HalfWidth());
    EXPECT_LT(std::fabs(home.y) + 1.7f, cam.orthographicSize);
    EXPECT_FLOAT_EQ(CodeOf(*scene.dailyChallengeObject), 0.27f);
    EXPECT_NE(scene.dcLevel->GetComponent<SortingGroup>(), nullptr);
    EXPECT_NE(scene.dcLevel->GetComponent<GridLayout>(), nullptr);
    // The frame's group fades alone; the board is not under it.
    EXPECT_FALSE(IsUnder(scene.dcLevel, &scene.dcFrame->Object()));
    // Played at the world origin, the daily board's cells sit where the movers look for them.
    scene.dailyChallengeObject->SetPosition({0, 0, 0});
    scene.dailyChallengeObject->transform.localEulerAngles = {};
    EXPECT_EQ(scene.dcLevel->Position(), (Vec3{0, 0, 0}));
    EXPECT_FLOAT_EQ(scene.dcLevel->WorldRotationZ(), 0);
}

// ---- Icons, stars, texts ----

TEST_F(SceneTest, IconsStarsAndReferencesAreAllThere) {
    ASSERT_EQ(scene.allIcons.size(), 15u);
    std::set<SceneObject*> distinct(scene.allIcons.begin(), scene.allIcons.end());
    EXPECT_EQ(distinct.size(), 15u);
    for (SceneObject* icon : scene.allIcons) {
        ASSERT_NE(icon, nullptr);
        EXPECT_NE(icon->GetComponent<SpriteRenderer>(), nullptr) << icon->name;
    }
    EXPECT_EQ(scene.allIcons[3]->GetComponent<SpriteRenderer>()->sprite, scene.darkModeImage);
    EXPECT_EQ(scene.soundOn, scene.allIcons[1]);
    EXPECT_EQ(scene.soundOff, scene.allIcons[2]);
    EXPECT_TRUE(scene.soundOn->ActiveSelf());
    EXPECT_FALSE(scene.soundOff->ActiveSelf());

    ASSERT_EQ(scene.stageStars->ChildCount(), 7);
    EXPECT_NE(scene.stageStars->GetComponent<CanvasGroup>(), nullptr);
    for (SceneObject* star : scene.stageStars->Children()) {
        EXPECT_NE(star->GetComponent<UIImage>(), nullptr);
    }
    EXPECT_EQ(scene.storeCoinPositions.size(), 4u);
    ASSERT_EQ(scene.purchaseButtons.size(), 7u);
    for (UIButton* b : scene.purchaseButtons) EXPECT_NE(b, nullptr);
    ASSERT_EQ(scene.howToSquares.size(), 5u);
    // The help picture is a trail 2 -> 2 -> 4 through two empty squares.
    std::vector<std::string> demoNumbers;
    for (SceneObject* square : scene.howToSquares) {
        SceneObject* number = square->FindChild("number");
        demoNumbers.push_back(number ? number->GetComponent<TextLabel>()->Text() : "");
    }
    EXPECT_EQ(demoNumbers, (std::vector<std::string>{"2", "", "2", "", "4"}));

    EXPECT_EQ(scene.mainObject, engine.FindWithTag("main"));
    EXPECT_NE(scene.newBG->FindChild("gradient"), nullptr);
    EXPECT_NE(scene.howTo2->GetComponent<TextLabel>(), nullptr);
    EXPECT_LT(scene.finger->GetComponent<SpriteRenderer>()->color.a, 0.1f);
    // Board-local coordinates for the tutorial finger.
    EXPECT_EQ(scene.finger->Parent(), nullptr);

    for (SceneObject* templ : {scene.cellTemplate, scene.floatingScore, scene.floatingComboScore,
                               scene.coin}) {
        EXPECT_FALSE(templ->ActiveInHierarchy()) << templ->name << " must stay out of sight";
    }
    EXPECT_NE(scene.floatingScore->GetComponent<TextLabel>(), nullptr);
    EXPECT_NE(scene.floatingComboScore->GetComponent<TextLabel>(), nullptr);
}

// ---- Colours ----

TEST_F(SceneTest, BlockColoursParseAreDistinctAndCarryReadableNumbers) {
    ASSERT_EQ(scene.colourStrings.size(), 11u);
    std::vector<Color> fills;
    for (const std::string& s : scene.colourStrings) {
        auto c = ParseHtmlColor(s);
        ASSERT_TRUE(c.has_value()) << s;
        fills.push_back(*c);
    }
    for (std::size_t i = 0; i < fills.size(); ++i) {
        for (std::size_t j = i + 1; j < fills.size(); ++j) {
            const float d = std::hypot(fills[i].r - fills[j].r, fills[i].g - fills[j].g,
                                       fills[i].b - fills[j].b);
            EXPECT_GT(d, 0.1f) << scene.colourStrings[i] << " vs " << scene.colourStrings[j];
        }
        // 2 and 4 carry dayNumberCol, 8 and up numberTextLight.
        const Color text = i < 2 ? scene.dayNumberCol : scene.numberTextLight;
        EXPECT_GE(Contrast(fills[i], text), 3.0) << (2 << i);
        // A numbered cell never looks like an empty (white) one.
        EXPECT_GT(std::hypot(1 - fills[i].r, 1 - fills[i].g, 1 - fills[i].b), 0.3f) << (2 << i);
    }
    // The trail colours are apart from every block and from each other.
    for (Color trail : {scene.pathingCol, scene.completedPathCol}) {
        for (const Color& f : fills) {
            EXPECT_GT(std::hypot(trail.r - f.r, trail.g - f.g, trail.b - f.b), 0.1f);
        }
    }
    EXPECT_GT(std::hypot(scene.pathingCol.r - scene.completedPathCol.r,
                         scene.pathingCol.g - scene.completedPathCol.g,
                         scene.pathingCol.b - scene.completedPathCol.b),
              0.1f);
    ASSERT_FALSE(scene.dayBGCols.empty());
    EXPECT_GE(scene.nightBGCols.size(), scene.dayBGCols.size());
    EXPECT_GE(Contrast(scene.dayBGCols[0], scene.scoreTextDayCol), 4.5);
    EXPECT_GE(Contrast(scene.nightBGCols[0], scene.scoreTextNightCol), 4.5);
}

// ---- Scene tweens ----

TEST_F(SceneTest, SceneTweensStartInTheStateTheGameExpects) {
    Step();
    TweenEngine& tweens = engine.TweenCore();
    for (const char* id : {"playTween", "swiping", "miniPlay"}) {
        EXPECT_EQ(tweens.Count(id), 1) << id;
        EXPECT_TRUE(tweens.IsPlaying(id)) << id << " plays on the home screen at launch";
    }
    for (const char* id : {"pbar", "tip"}) {
        EXPECT_EQ(tweens.Count(id), 1) << id;
        EXPECT_FALSE(tweens.IsPlaying(id)) << id << " waits until the game plays it";
    }
    // Play start sends "swiping" to 2.9 s and pauses it: the hint must be out of sight there.
    RunSeconds(1.0);
    tweens.Goto("swiping", 2.9);
    tweens.Pause("swiping");
    RunSeconds(0.5);
    EXPECT_LT(scene.swipeHint->GetComponent<SpriteRenderer>()->color.a, 0.05f);
}

}  // namespace
}  // namespace mt
