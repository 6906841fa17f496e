// Leaderboards: when scores are reported, sign-in, and the leaderboard screen.
#include "tests/support/game_fixture.h"
#include "tests/support/test_levels.h"

namespace mt::testing {
namespace {

// Each test launches the game on saved prefs, drives it through Main or Levels, and then compares
// what the recording service was asked to do.
class Leaderboards : public GameFixture {
protected:
    // Half a second is too short for the launch sign-in, so a test that needs a signed-in player
    // must run longer afterwards.
    void Launch(int lvl) {
        prefs.SetInt("update", 8);
        prefs.SetInt("lvl", lvl);
        prefs.SetInt("rated", 1);
        LoadGame(TestLevelDocument());
        RunSeconds(0.5);
    }
    // Reduces each report to score and board, so one comparison of the whole list also catches an
    // extra report.
    std::vector<std::pair<long long, std::string>> Reports() {
        std::vector<std::pair<long long, std::string>> out;
        for (const auto& r : leaderboard.TakeReports()) out.emplace_back(r.score, r.leaderboardId);
        return out;
    }
};

TEST_F(Leaderboards, LaunchSignsInAfterASecondAndReportsNothing) {
    Launch(12);
    EXPECT_EQ(leaderboard.SignInAttempts(), 0);
    RunSeconds(0.55);
    EXPECT_EQ(leaderboard.SignInAttempts(), 1);
    EXPECT_TRUE(Reports().empty());  // the launch's board build reports no level
}

TEST_F(Leaderboards, CompletingLevelTwelveReportsThirteen) {
    Launch(12);
    Main().initialise = false;  // the first end of turn has run
    // On the last stage, NextStage completes the level, so the report is 12 + 1 = 13.
    Levels().currentStage = Levels().stages - 1;
    Levels().NextStage();
    RunSeconds(4);  // the next board is built
    EXPECT_EQ(Reports(), (std::vector<std::pair<long long, std::string>>{{13, Main().leaderboardID}}));
}

TEST_F(Leaderboards, TheDailyChallengeReportsOnlyAScoreAboveZero) {
    Launch(12);
    Main().onDailyChallenge = true;
    Main().scores = 0;
    Main().SendScoreToLeaderboard();
    EXPECT_TRUE(Reports().empty());
    Main().scores = 40;
    Main().SendScoreToLeaderboard();
    // The expected board is looked up by the daily level number; at() throws if that is out of
    // range.
    const std::string& board = Main().dcLeaderboardID.at(static_cast<std::size_t>(game->Daily().currentLevelNum));
    EXPECT_EQ(Reports(), (std::vector<std::pair<long long, std::string>>{{40, board}}));
}

TEST_F(Leaderboards, SignedOutTheIconOnlySignsInAndTheScreenOpensAfterSuccess) {
    // Set before the launch, so that no sign-in can finish until the test completes it.
    leaderboard.SetSignInMode(RecordingLeaderboardService::SignInMode::kDefer);
    Launch(12);
    engine.StartRoutine(Main().ShowLeaderboard(), &Main());
    EXPECT_TRUE(leaderboard.TakeShownLeaderboards().empty());
    EXPECT_TRUE(leaderboard.HasPendingSignIn());
    leaderboard.CompletePendingSignIn(true);
    // The waiting routine needs a frame to carry on after the sign-in succeeds.
    Step();
    EXPECT_EQ(leaderboard.TakeShownLeaderboards(), (std::vector<std::string>{Main().leaderboardID}));
}

TEST_F(Leaderboards, OnTheDailyChallengeTheBoardOpensHalfASecondLater) {
    Launch(12);
    RunSeconds(1.1);  // signed in
    Main().onDailyChallenge = true;
    engine.StartRoutine(Main().ShowLeaderboard(), &Main());
    // The checks at 0.45 s and 0.55 s bracket the half-second delay.
    RunSeconds(0.45);
    EXPECT_TRUE(leaderboard.TakeShownLeaderboards().empty());
    RunSeconds(0.1);
    EXPECT_EQ(leaderboard.TakeShownLeaderboards().size(), 1u);
}

}  // namespace
}  // namespace mt::testing
