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

}  // namespace
}  // namespace mt::testing
