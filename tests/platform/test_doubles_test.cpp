/*
 * Exercises the in-memory preference store, the sound pool, the leaderboard service and the app
 * host that tests use in place of platform ones, and pins what can be read back from them. Calls
 * go in as the game would make them, the double records them, and accessors hand the record back.
 * TakePlayed and TakeReports also empty their record, so a second call sees just what came after
 * the first. Sign-in answers arrive inside the call, or wait in a queue until the test completes
 * them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_pref_store.h"
#include "platform/recording_leaderboard_service.h"
#include "platform/recording_sound_pool.h"
#include "platform/scripted_app_host.h"

namespace mt {
namespace {

TEST(MemoryPrefStore, AbsentKeysReadZeroAndAllListsWhatWasSet) {
    MemoryPrefStore prefs;
    EXPECT_EQ(prefs.GetInt("coins"), 0);
    EXPECT_FALSE(prefs.HasKey("coins"));
    // A stored 0 reads the same as an absent key through GetInt, so HasKey is what tells the two
    // apart.
    prefs.SetInt("coins", 0);
    prefs.SetInt("best", -7);
    EXPECT_TRUE(prefs.HasKey("coins"));
    EXPECT_EQ(prefs.All(), (std::map<std::string, int>{{"best", -7}, {"coins", 0}}));
}

TEST(RecordingSoundPool, NumbersLoadsInOrderAndRecordsPlays) {
    RecordingSoundPool pool;
    EXPECT_EQ(pool.Load("merge.ogg"), 1);
    EXPECT_EQ(pool.Load("tap.ogg"), 2);
    EXPECT_EQ(pool.Load("merge.ogg"), 3);  // a second load is a second sound
    // Loads 1 and 3 both carry this name; the lookup settles on the first.
    EXPECT_EQ(pool.IdOf("merge.ogg"), 1);
    EXPECT_EQ(pool.IdOf("missing.ogg"), std::nullopt);
    EXPECT_EQ(pool.FileNameOf(2), "tap.ogg");
    // The ids here run from 1 to 3, so 0 and 4 probe just outside each end.
    EXPECT_EQ(pool.FileNameOf(0), "");
    EXPECT_EQ(pool.FileNameOf(4), "");

    // Six different argument values, so two swapped fields in the record would show up below.
    pool.Play(2, 0.5f, 0.25f, 1, -1, 1.5f);
    pool.Play(9, 1.0f, 1.0f, 0, 0, 1.0f);  // never loaded: recorded all the same
    const auto played = pool.TakePlayed();
    // Fatal, because reading played[1] from a shorter list would be out of bounds.
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].soundId, 2);
    EXPECT_FLOAT_EQ(played[0].leftVolume, 0.5f);
    EXPECT_FLOAT_EQ(played[0].rightVolume, 0.25f);
    EXPECT_EQ(played[0].priority, 1);
    EXPECT_EQ(played[0].loop, -1);
    EXPECT_FLOAT_EQ(played[0].rate, 1.5f);
    EXPECT_EQ(played[1].soundId, 9);
    EXPECT_TRUE(pool.TakePlayed().empty());
}

TEST(RecordingLeaderboardService, SignInSucceedsOrFailsAtOnceAsConfigured) {
    RecordingLeaderboardService service;
    std::vector<bool> answers;
    service.SetSignInMode(RecordingLeaderboardService::SignInMode::kFail);
    service.SignIn([&](bool ok) { answers.push_back(ok); });
    EXPECT_FALSE(service.IsSignedIn());
    service.SetSignInMode(RecordingLeaderboardService::SignInMode::kSucceed);
    service.SignIn([&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(service.IsSignedIn());
    service.SignIn(nullptr);  // an empty callback is allowed
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    // Counts calls, not answers: the failed attempt and the one without a callback are included.
    EXPECT_EQ(service.SignInAttempts(), 3);
}

TEST(RecordingLeaderboardService, DeferredSignInWaitsForCompletion) {
    RecordingLeaderboardService service;
    service.SetSignInMode(RecordingLeaderboardService::SignInMode::kDefer);
    std::vector<bool> answers;
    service.SignIn([&](bool ok) {
        answers.push_back(ok);
        // Trying again from inside the answer queues a new attempt instead of recursing.
        if (!ok) service.SignIn([&](bool again) { answers.push_back(again); });
    });
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(service.HasPendingSignIn());
    // Returns 1, not 2: the retry queued from inside the answer is left for the next call, so an
    // attempt is still pending two lines down.
    EXPECT_EQ(service.CompletePendingSignIn(false), 1);
    EXPECT_FALSE(service.IsSignedIn());
    EXPECT_TRUE(service.HasPendingSignIn());
    EXPECT_EQ(service.CompletePendingSignIn(true), 1);
    EXPECT_TRUE(service.IsSignedIn());
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_EQ(service.CompletePendingSignIn(), 0);
}

TEST(RecordingLeaderboardService, RecordsReportsAndScreens) {
    RecordingLeaderboardService service;
    int successes = 0;
    service.ReportScore(4096, "best_tile", [&](bool ok) { successes += ok ? 1 : 0; });
    // Too large for 32 bits, so a narrowed score would fail the comparison below. The null
    // callback must be tolerated too.
    service.ReportScore(123456789012LL, "score", nullptr);
    service.ShowLeaderboard("best_tile");
    const auto reports = service.TakeReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].score, 4096);
    EXPECT_EQ(reports[0].leaderboardId, "best_tile");
    EXPECT_EQ(reports[1].score, 123456789012LL);
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(service.TakeReports().empty());
    EXPECT_EQ(service.TakeShownLeaderboards(), (std::vector<std::string>{"best_tile"}));
}

TEST(ScriptedAppHost, ReportsWhatItIsToldAndRecordsRequests) {
    ScriptedAppHost app;
    EXPECT_EQ(app.Version(), kProjectVersion);  // what the window and the page report
    EXPECT_EQ(app.BundleIdentifier(), "com.mergetrails.game");
    EXPECT_FALSE(app.IsEditor());
    EXPECT_FALSE(app.IsAndroid());
    EXPECT_EQ(app.TargetFrameRate(), 0);
    EXPECT_FALSE(app.IsQuitRequested());

    app.SetVersion("2.3.1");
    app.SetBundleIdentifier("com.example.other");
    app.SetEditor(true);
    app.SetAndroid(true);
    app.OpenUrl("https://example.com/privacy");
    app.SetTargetFrameRate(60);
    app.Quit();
    // Quit returns and is counted, so the test runs on and sees 2 requests.
    app.Quit();
    // Reading through the base class shows that the setters feed the interface, not just the
    // double's own accessors.
    AppHost& host = app;
    EXPECT_EQ(host.Version(), "2.3.1");
    EXPECT_EQ(host.BundleIdentifier(), "com.example.other");
    EXPECT_TRUE(host.IsEditor());
    EXPECT_TRUE(host.IsAndroid());
    EXPECT_EQ(app.OpenedUrls(), (std::vector<std::string>{"https://example.com/privacy"}));
    EXPECT_EQ(app.TargetFrameRate(), 60);
    EXPECT_TRUE(app.IsQuitRequested());
    EXPECT_EQ(app.QuitRequests(), 2);
}

}  // namespace
}  // namespace mt
