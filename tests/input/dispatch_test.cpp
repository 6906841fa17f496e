// Taps on everything that is not a board cell: each row of the dispatch chain through a real tap
// on its object, the back key, the popups.
#include <cmath>

#include "scene/scene_content.h"
#include "tests/input/dispatch_rows.h"
#include "tests/input/play_fixture.h"

namespace mt::testing {
namespace {

class Dispatch : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        Main().gameScreen = GameScreen::AtHome;
        engine.Log().Take();
    }
    // A tap at the centre of an object, as a finger would: began, then ended.
    void TapOn(SceneObject* object) {
        ASSERT_NE(object, nullptr);
        const Affine2 m = object->WorldMatrix();
        Tap({m.tx, m.ty});
    }
    void Open(SceneObject* popup) {
        popup->SetActive(true);
        popup->transform.localScale = {1, 1, 1};
    }
    bool Logged(const std::string& line) {
        for (const auto& l : engine.Log().Lines()) {
            if (l == line) return true;
        }
        return false;
    }
    const SceneContent& C() { return game->Content(); }
    // The touchable object carrying `code` within `root`'s subtree.
    SceneObject* ChildByCode(SceneObject* root, float code, int digits) {
        const double scale = std::pow(10.0, digits);
        for (SceneObject* o : root->Children()) {
            if (o->GetComponent<BoxCollider2D>() && std::lrint(o->transform.localPosition.z * scale) == std::lrint(code * scale)) {
                return o;
            }
            if (SceneObject* below = ChildByCode(o, code, digits)) return below;
        }
        return nullptr;
    }
    // The touchable object carrying `code` (compared at the code's written precision).
    SceneObject* ByCode(float code, int digits) {
        const double scale = std::pow(10.0, digits);
        for (SceneObject* o : engine.Objects()) {
            if (!o->GetComponent<BoxCollider2D>()) continue;
            if (std::lrint(o->transform.localPosition.z * scale) == std::lrint(code * scale)) return o;
        }
        return nullptr;
    }
};

// Which codes the rows claim: an object fires its own button exactly when no row tests its
// code, and a row's guard holding the tap back does not hand it to the button. The named codes
// meet the rows they are made for; the codes around a row's test, rounded in single precision,
// meet the row or miss it as the game computes them (several would land otherwise in double).
TEST_F(Dispatch, OnlyACodeNoRowTestsFiresItsOwnButton) {
    namespace code = target_code;
    struct Case {
        float z;
        int row;
    };
    const std::vector<Case> cases = {
        {code::kPlay, 1}, {code::kRayBlocker, 2}, {code::kSound, 3}, {code::kPrivacy, 4},
        {code::kStoreGift, 5}, {code::kStorePackFirst, 5}, {code::kStoreReserved, 5},
        {code::kHelp, 6}, {code::kNightMode, 7}, {code::kLeaderboard, 8}, {code::kRate, 9},
        {code::kSkipRating, 10}, {code::kContinueOffer, 11}, {code::kBuyContinue, 12},
        {code::kClosePopup, 13}, {code::kDailyChallenge, 14}, {code::kQuickBuyFirst, 15},
        {code::kQuickBuyContinue, 15}, {code::kQuickBuyRetry, 15}, {code::kReset, 16},
        {code::kRetryDailyOffer, 17}, {code::kPayRetryDaily, 18}, {code::kCloseRetryDaily, 19},
        {code::kUndo, 20}, {code::kGo, 21}, {code::kBack, 22},
        // No row: the store's openers, the leaderboard screen's own targets, a cell.
        {code::kOpenStore, 0}, {code::kLeaderboardClose, 0}, {code::kLeaderboardPanel, 0},
        {code::kLeaderboardBackdrop, 0}, {code::kCell, 0},
        // Around the tests: halves round to even, and the products are single precision.
        {0.7695f, 5}, {0.7755f, 0}, {0.45f, 0}, {0.450000018f, 0}, {0.75f, 0},
        {2.3499999f, 0}, {9.85000038f, 0}, {9.94999981f, 0}, {0.405000001f, 0},
        {0.414999992f, 0}, {0.725000024f, 10}, {0.805000007f, 0}, {0.985000014f, 0},
        {8.0001f, 0}, {10.5f, 0}};
    // No row's guard holds: no screen, every lock shut, a turn resolving, no coins.
    Main().gameScreen = GameScreen::AtLevels;
    Main().canBuy = false;
    Main().canBuyCoins = false;
    Main().canPressLeaderboard = false;
    Main().canPressHelp = false;
    Main().movingFinished = false;
    prefs.SetInt("coins", 0);
    int clicks = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(ExpectedRowOf(c.z), c.row) << c.z;
        SceneObject& probe = engine.CreateObject("probe");
        probe.transform.localPosition.z = c.z;
        probe.AddComponent<UIButton>().AddListener([&] { ++clicks; });
        clicks = 0;
        Main().Dispatch(probe);
        EXPECT_EQ(clicks, c.row == 0 ? 1 : 0) << "code " << c.z << " (row " << c.row << ")";
    }
}

TEST_F(Dispatch, TheCartAndThePopupsOpenTheCoinStoreWhosePacksPayOnce) {
    prefs.SetInt("coins", 5);
    SceneObject* store = Main().scene.popupBuyCoins;
    // The cart: no row speaks for its code, so its own button opens the store.
    TapOn(Main().scene.allIcons.at(0));
    RunSeconds(0.25);
    EXPECT_EQ(store->transform.localScale.x, 1);
    EXPECT_EQ(Main().scene.storeChestText->Text(), "5");
    // A pack pays at once; a second pack is locked for the rest of the run, and a row's code
    // never fires its button by the way round, even when the row's lock holds it back.
    TapOn(ByCode(0.773f, 3));
    EXPECT_EQ(prefs.GetInt("coins"), 205);
    TapOn(ByCode(0.772f, 3));
    RunSeconds(2);
    EXPECT_EQ(prefs.GetInt("coins"), 205);
    EXPECT_EQ(Main().scene.storeChestText->Text(), "205");  // counted up coin by coin
    // Its close button shuts it and brings the chest's balance up to date.
    TapOn(ChildByCode(store, 0.43f, 2));
    RunSeconds(0.2);
    EXPECT_LT(store->transform.localScale.x, 0.1f);
    EXPECT_EQ(Main().scene.chestText->Text(), "205");

    // The continue popup's "Coin store" steps it aside for the store.
    Main().gameScreen = GameScreen::AtPlay;
    Open(Main().scene.popupContinue);
    SceneObject* opener = nullptr;
    for (SceneObject* o : Main().scene.popupContinue->Children()) {
        if (o->name == "openStoreButton") opener = o;
    }
    TapOn(opener);
    RunSeconds(0.25);
    EXPECT_EQ(store->transform.localScale.x, 1);
    EXPECT_FALSE(Main().scene.popupContinue->ActiveSelf());
    EXPECT_FALSE(HasFailures());
}

TEST_F(Dispatch, TheDevelopersLevelKeyActsOnlyOnAStillLevelBoard) {
    Main().gameScreen = GameScreen::AtPlay;
    // Not under a resolving turn, not on the daily board, not while a screen changes.
    Main().movingFinished = false;
    PressKey(Key::K);
    Main().movingFinished = true;
    Main().onDailyChallenge = true;
    PressKey(Key::K);
    Main().onDailyChallenge = false;
    Main().gameScreen = GameScreen::Transitioning;
    PressKey(Key::K);
    EXPECT_FALSE(Levels().isLevelChanging);
    // On a still level board it runs the level routine, which takes the board from the finger.
    Main().gameScreen = GameScreen::AtPlay;
    Main().initialise = false;
    PressKey(Key::K);
    EXPECT_TRUE(Levels().isLevelChanging);
    EXPECT_FALSE(Main().movingFinished);
    PressKey(Key::K);  // once is enough: the next level is on its way
    RunSeconds(4);
    EXPECT_FALSE(Levels().isLevelChanging);
    EXPECT_TRUE(Main().movingFinished);
    EXPECT_FALSE(HasFailures());
}

TEST_F(Dispatch, PopupRowsOpenPayAndClose) {
    prefs.SetInt("coins", 9);
    Main().gameScreen = GameScreen::AtPlay;
    // Row 11: the continue offer opens its popup with the balance.
    SceneObject* offer = ByCode(9.9f, 1);
    offer->SetActive(true);
    offer->transform.localScale = {1, 1, 1};
    TapOn(offer);
    RunSeconds(0.25);
    EXPECT_EQ(Main().scene.popupContinue->transform.localScale.x, 1);
    EXPECT_EQ(Main().scene.continueChestText->Text(), "9");
    // Row 13: close.
    TapOn(ByCode(0.43f, 2));
    RunSeconds(0.2);
    EXPECT_LT(Main().scene.popupContinue->transform.localScale.x, 0.1f);
    // Row 17: the daily retry offer; row 18: pay 8; row 19: close.
    Main().scene.retryDailyButton->SetActive(true);
    Main().scene.retryDailyButton->transform.localScale = {1, 1, 1};
    TapOn(Main().scene.retryDailyButton);
    RunSeconds(0.25);
    EXPECT_EQ(Main().scene.retryDCPopup->transform.localScale.x, 1);
    EXPECT_EQ(Main().scene.dcRetryChestText->Text(), "9");
    Main().movingFinished = false;  // a turn resolves: the retry waits for it
    TapOn(ByCode(0.81f, 2));
    EXPECT_EQ(prefs.GetInt("coins"), 9);
    Main().movingFinished = true;
    TapOn(ByCode(0.81f, 2));
    EXPECT_EQ(prefs.GetInt("coins"), 1);
    EXPECT_EQ(Main().scene.dcRetryChestText->Text(), "9");  // the balance before paying
    RunSeconds(0.35);
    EXPECT_LT(Main().scene.retryDCPopup->transform.localScale.x, 0.1f);
    RunSeconds(2);  // the retried challenge begins: taps count again from then on
    Open(Main().scene.retryDCPopup);
    TapOn(ByCode(0.81f, 2));  // one coin left: the chest shakes, nothing is paid
    EXPECT_EQ(prefs.GetInt("coins"), 1);
    TapOn(ByCode(0.82f, 2));
    RunSeconds(0.35);
    EXPECT_LT(Main().scene.retryDCPopup->transform.localScale.x, 0.1f);
}

TEST_F(Dispatch, PrivacySkipRatingAndQuickBuy) {
    Main().scene.howToPlayPanel->SetActive(true);
    Main().scene.howToPlayPanel->transform.localScale = {1, 1, 1};
    SceneObject* privacy = ByCode(7, 0);
    privacy->SetActive(true);
    TapOn(privacy);
    EXPECT_EQ(app.OpenedUrls(), (std::vector<std::string>{Main().settings.privacyPolicyUrl}));
    Main().scene.howToPlayPanel->transform.localScale = {0, 0, 0};

    Open(Main().scene.ratePopup);
    TapOn(ByCode(0.72f, 2));
    EXPECT_TRUE(Logged("SKIP RATING"));
    RunSeconds(0.2);
    EXPECT_LT(Main().scene.ratePopup->transform.localScale.x, 0.1f);

    Open(Main().scene.popupContinue);
    int invoked = 0;
    Main().scene.purchaseButtons.at(2)->AddListener([&] { ++invoked; });
    TapOn(ByCode(0.6f, 1));
    EXPECT_EQ(invoked, 1);
    EXPECT_FALSE(Main().canBuy);
    TapOn(ByCode(0.6f, 1));
    EXPECT_EQ(invoked, 1);  // once per run
}

TEST_F(Dispatch, HelpAndLeaderboardRespectTheirLocks) {
    Main().levelNumber = 12;
    SceneObject* daily = &game->Daily().Object();
    daily->transform.localScale = {1, 1, 1};
    Main().canPressHelp = false;
    TapOn(Main().scene.allIcons.at(4));
    RunSeconds(0.05);
    EXPECT_EQ(daily->transform.localScale.x, 1);  // locked: nothing
    Main().canPressHelp = true;
    TapOn(Main().scene.allIcons.at(4));
    RunSeconds(0.05);
    EXPECT_EQ(daily->transform.localScale.x, 0);  // the miniature board makes way for the panel
}

TEST_F(Dispatch, TheBackTargetDuringPlaySavesAndLeaves) {
    Main().levelNumber = 12;
    Main().gameScreen = GameScreen::AtPlay;
    Main().scores = 42;
    SceneObject* back = ByCode(10, 0);
    back->SetActive(true);
    back->transform.localScale = {1, 1, 1};
    TapOn(back);
    EXPECT_EQ(prefs.GetInt("scoreMem"), 42);
}

TEST_F(Dispatch, PlayOnTheHomeScreenStartsTheTransition) {
    Main().scene.playButton->SetActive(true);
    TapOn(Main().scene.playButton);
    EXPECT_TRUE(Logged("HIT: " + Main().scene.playButton->name));
    EXPECT_TRUE(Main().transitioning);
    EXPECT_FALSE(Main().hasLost);
}

TEST_F(Dispatch, TheRayBlockerSwallowsTapsBehindAnOpenPopup) {
    Open(Main().scene.popupContinue);
    Tap({0, -9.5f});  // far from the popup's buttons, over the blocker
    EXPECT_TRUE(Logged("RAY BLOCKER!"));
}

TEST_F(Dispatch, CoinPacksWorkOncePerRun) {
    Open(Main().scene.popupBuyCoins);
    int invoked = 0;
    Main().scene.purchaseButtons.at(1)->AddListener([&] { ++invoked; });
    Main().scene.purchaseButtons.at(1)->Object().SetActive(true);
    TapOn(&Main().scene.purchaseButtons.at(1)->Object());
    EXPECT_EQ(invoked, 1);
    EXPECT_TRUE(Logged("BUTTON #0"));
    EXPECT_FALSE(Main().canBuyCoins);
    TapOn(&Main().scene.purchaseButtons.at(1)->Object());
    EXPECT_EQ(invoked, 1);
}

TEST_F(Dispatch, TheContinueCostsThreeCoinsAndTooFewShakeTheChest) {
    Main().gameScreen = GameScreen::AtPlay;
    Open(Main().scene.popupContinue);
    prefs.SetInt("coins", 2);
    SceneObject* buy = nullptr;
    for (SceneObject* o : engine.Objects()) {
        if (std::lrint(o->transform.localPosition.z * 100) == 41 && o->GetComponent<BoxCollider2D>()) buy = o;
    }
    TapOn(buy);
    EXPECT_EQ(prefs.GetInt("coins"), 2);
    EXPECT_FALSE(Main().rewardedAd);
    prefs.SetInt("coins", 3);
    TapOn(buy);
    EXPECT_TRUE(Main().rewardedAd);
    RunSeconds(0.2);
    EXPECT_LT(Main().scene.popupContinue->transform.localScale.x, 0.1f);
    // It is paid when its two tiles go, in the frame that saves the board without them: a kill
    // before the player has chosen them costs nothing.
    EXPECT_EQ(prefs.GetInt("coins"), 3);
    Tap(TouchPointOf(0));
    Tap(TouchPointOf(2));
    EXPECT_FALSE(Main().rewardedAd);
    EXPECT_EQ(prefs.GetInt("coins"), 0);
}

TEST_F(Dispatch, RateThenCloseBuildsTheNextBoard) {
    Open(Main().scene.ratePopup);
    SceneObject* rate = nullptr;
    for (SceneObject* o : engine.Objects()) {
        if (std::lrint(o->transform.localPosition.z * 100) == 71 && o->GetComponent<BoxCollider2D>()) rate = o;
    }
    TapOn(rate);
    EXPECT_TRUE(Main().rateClicked);
    EXPECT_EQ(Main().scene.rateText->Text(), "\n\n\n\n\nThank you!");
    EXPECT_EQ(Main().scene.ratePopup->transform.localScale.x, 1);  // stays open
    Levels().stageTimes.clear();
    Levels().isLevelChanging = true;  // the level routine waits for the popup
    TapOn(rate);
    TapOn(rate);  // a second tap while it closes builds nothing more
    RunSeconds(0.25);
    EXPECT_LT(Main().scene.ratePopup->transform.localScale.x, 0.1f);
    EXPECT_EQ(Levels().stageTimes.size(), 1u);  // the board was built again, once
    EXPECT_FALSE(Levels().isLevelChanging);
}

TEST_F(Dispatch, EscapeActsOnlyWithEveryPopupClosed) {
    Open(Main().scene.ratePopup);
    PressKey(Key::Escape);
    EXPECT_EQ(app.QuitRequests(), 0);
    Main().scene.ratePopup->transform.localScale = {0, 0, 0};
    PressKey(Key::Escape);
    EXPECT_EQ(app.QuitRequests(), 1);
    EXPECT_TRUE(Logged("QUITTING!"));
}

TEST_F(Dispatch, BackDuringPlaySavesAndGoesHome) {
    Main().levelNumber = 12;
    Main().gameScreen = GameScreen::AtPlay;
    Main().scores = 77;
    Main().BackButton();
    EXPECT_EQ(prefs.GetInt("scoreMem"), 77);
    EXPECT_EQ(prefs.GetInt("lvl"), 12);
    Main().transitioning = true;  // during a screen change: nothing
    Main().scores = 88;
    Main().BackButton();
    EXPECT_EQ(prefs.GetInt("scoreMem"), 77);
}

TEST_F(Dispatch, GoShowsTheNoticeOnAFullBoardThenResolvesOnTheNextTap) {
    Main().gameScreen = GameScreen::AtPlay;
    Path({9, 8, 7});
    ASSERT_EQ(Main().completedPaths.size(), 1u);
    Main().fillCount = static_cast<int>(Main().allBlocks.size());
    SceneObject* go = Main().scene.allIcons.at(9);
    go->SetActive(true);
    go->transform.localScale = {1, 1, 1};
    TapOn(go);
    EXPECT_TRUE(Main().areYouSure);
    EXPECT_EQ(Main().scene.areYouSureText->Text(), "Are you sure?");
    RunSeconds(0.25);
    EXPECT_FLOAT_EQ(Main().scene.areYouSureText->color.a, 0.8f);
    EXPECT_EQ(Main().completedPaths.size(), 1u);
    TapOn(go);  // confirms: the paths resolve, the notice goes
    EXPECT_FALSE(Main().areYouSure);
    EXPECT_FALSE(Main().movingFinished);  // the turn is resolving
    RunSeconds(3);
    EXPECT_TRUE(Main().movingFinished);
    EXPECT_TRUE(Main().completedPaths.empty());
}

TEST_F(Dispatch, TheDailyChallengeTapStartsItFromHomeOnly) {
    SceneObject* daily = &game->Daily().Object();
    daily->transform.localPosition = game->Daily().startPos;
    daily->transform.localScale = {1, 1, 1};
    TapOn(daily);
    EXPECT_TRUE(Main().onDailyChallenge);
    EXPECT_EQ(Main().gameScreen, GameScreen::Transitioning);
    EXPECT_FALSE(daily->GetComponent<BoxCollider2D>()->enabled);
}

}  // namespace
}  // namespace mt::testing
