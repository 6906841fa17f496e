// Coins: one credited per arriving award coin, the store's grant at once with a counting label.
#include "tests/support/game_fixture.h"
#include "tests/support/test_levels.h"

namespace mt::testing {
namespace {

class Coins : public GameFixture {
protected:
    void SetUp() override {
        prefs.SetInt("coins", 5);
        prefs.SetInt("lvl", 20);  // three stages
        LoadGame(TestLevelDocument());
        RunSeconds(0.5);
    }
    int CoinsInFlight() { return Main().scene.coinsParent->ChildCount(); }
};

TEST_F(Coins, AnAwardPaysOneCoinAsEachArrives) {
    Levels().currentStage = 3;  // all three stages done
    Main().CoinsFly();
    EXPECT_EQ(CoinsInFlight(), 3);
    EXPECT_EQ(prefs.GetInt("coins"), 5);  // nothing before a coin arrives
    RunSeconds(0.95);                     // the first lands at 0.7 + 0.2 s
    EXPECT_EQ(prefs.GetInt("coins"), 6);
    RunSeconds(0.4);
    EXPECT_EQ(prefs.GetInt("coins"), 8);
    EXPECT_EQ(Main().scene.chestText->Text(), "8");
    RunSeconds(1.0);
    EXPECT_EQ(CoinsInFlight(), 0);  // each copy removes itself
}

TEST_F(Coins, NoStagesNoCoinsAndTheDailyChallengePaysTwo) {
    Levels().currentStage = 0;
    Main().CoinsFly();
    EXPECT_EQ(CoinsInFlight(), 0);
    Main().onDailyChallenge = true;
    Main().CoinsFly();
    RunSeconds(2.0);
    EXPECT_EQ(prefs.GetInt("coins"), 7);
}

TEST_F(Coins, AStorePackGrantsAtOnceAndTheLabelCountsUp) {
    Main().StoreCoinsFly(2);
    EXPECT_EQ(prefs.GetInt("coins"), 205);
    EXPECT_EQ(CoinsInFlight(), 10);
    RunSeconds(0.97);  // three coins have arrived (at 0.7, 0.825 and 0.95 s)
    EXPECT_EQ(Main().scene.storeChestText->Text(), "65");
    RunSeconds(1.5);
    EXPECT_EQ(Main().scene.storeChestText->Text(), "205");
    EXPECT_EQ(prefs.GetInt("coins"), 205);
}

TEST_F(Coins, TheStoreButtonsAreWiredToTheirPacks) {
    Main().scene.purchaseButtons.at(5)->Invoke();  // the largest pack
    EXPECT_EQ(prefs.GetInt("coins"), 505);
}

// Every label that shows the balance follows a quick buy, counting up as the coins arrive; the
// retry popup's chest, once the popup has closed on a payment, keeps the balance it was paid from.
TEST_F(Coins, AQuickBuyCountsUpOnEveryChestThatShowsTheBalance) {
    struct Case {
        const char* name;
        SceneObject* popup;
        bool isRetryChestShown;
    };
    const SceneContent& s = Main().scene;
    for (const Case& c : {Case{"continue popup", s.popupContinue, false}, Case{"retry popup", s.retryDCPopup, true}}) {
        SCOPED_TRACE(c.name);
        prefs.SetInt("coins", 5);
        for (TextLabel* label : {s.chestText, s.continueChestText, s.storeChestText, s.dcRetryChestText}) {
            label->SetText("5");
        }
        c.popup->transform.localScale = {1, 1, 1};
        s.purchaseButtons.at(2)->Invoke();  // the quick buy's pack of 20
        RunSeconds(0.72);                   // the first of ten coins has arrived
        EXPECT_EQ(s.chestText->Text(), "7");
        RunSeconds(2.0);
        for (TextLabel* label : {s.chestText, s.continueChestText, s.storeChestText}) {
            EXPECT_EQ(label->Text(), "25") << label->Object().name;
        }
        EXPECT_EQ(s.dcRetryChestText->Text(), c.isRetryChestShown ? "25" : "5");
        c.popup->transform.localScale = {0, 0, 0};
    }
}

// A continue is paid when its two tiles go: the chest labels show what is left at once.
class CoinsAtPlay : public GameFixture {};

TEST_F(CoinsAtPlay, AfterAContinueTheChestsShowTheBalanceLeft) {
    prefs.SetInt("coins", 5);
    prefs.SetInt("update", 8);
    prefs.SetInt("lvl", 20);
    LoadToPlay("#0|40|100000\n2 4 8 \n16 32 64 \n\n");
    MainScript& m = Main();
    m.scene.continueChestText->SetText("5");
    m.RewardedAdRemoveTiles();
    Step();
    EXPECT_EQ(prefs.GetInt("coins"), 2);
    EXPECT_EQ(m.scene.continueChestText->Text(), "2");
    EXPECT_EQ(m.scene.chestText->Text(), "2");
}

}  // namespace
}  // namespace mt::testing
