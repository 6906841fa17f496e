// The leaderboard screen with a leaderboard server: everyone's board once the server answers,
// the player's own rank and neighbours below the top, and the device's scores with a line that
// says so until then. Also the online board each of the game's identifiers goes to.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bootstrap/game.h"
#include "game/main_script.h"
#include "platform/local_leaderboard_service.h"
#include "platform/manual_clock.h"
#include "platform/memory_pref_store.h"
#include "platform/memory_score_book.h"
#include "platform/online_leaderboard_service.h"
#include "platform/recording_sound_pool.h"
#include "platform/scripted_app_host.h"
#include "platform/seeded_random.h"
#include "platform/utc_time.h"
#include "progress/daily_challenge.h"
#include "rewards/leaderboard_screen.h"
#include "tests/platform/fake_http_transport.h"
#include "tests/support/game_fixture.h"
#include "tests/support/test_levels.h"

namespace mt::testing {
namespace {

// Body of the 201 reply given in the constructor; its name, Me, is also the one the scripted
// boards give the player's own row.
constexpr const char* kPlayer = R"({"id":"p-1","token":"t-1","name":"Me"})";

// The game on an engine whose leaderboard service is the online one, over a scripted server.
class OnlineScreenTest : public ::testing::Test {
protected:
    // The order matters: the clock is set first so that scores are dated 2026-12-22, the service
    // exists before the engine that takes a reference to it, and the game comes last because it is
    // built on the engine.
    OnlineScreenTest() {
        clock.SetUtcMillis(ParseIsoUtc("2026-12-22T08:00:00Z").value_or(0));
        OnlineLeaderboardOptions o;
        o.serverUrl = "http://127.0.0.1:9";
        // The service is built before the game, so the lookup gives an empty name while game is
        // still null. It reads the game at each call instead of capturing it.
        o.boardName = [this](const std::string& id) { return game ? OnlineBoardName(game->Main(), id) : ""; };
        online = std::make_unique<OnlineLeaderboardService>(local, strings, server, clock, std::move(o));
        engine = std::make_unique<Engine>(Services{prefs, sound, *online, app, clock, random});
        prefs.SetInt("update", 8);
        prefs.SetInt("lvl", 12);
        prefs.SetInt("rated", 1);
        GameOptions options;
        options.levelDocument = TestLevelDocument();
        game = std::make_unique<Game>(*engine, options);
        RunSeconds(1.1);  // signed in
        server.Answer(201, kPlayer);
    }
    // Runs whole frames of 1/60 s, rounding a part frame up: 0.05 s is 3 frames, 0.02 s (1.2
    // frames) is 2. The online service is ticked here after the engine in every frame, so a
    // scripted answer needs some running time before the screen is checked.
    void RunSeconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.999); ++i) {
            engine->Tick(1.0 / 60.0);
            online->Tick();
        }
    }
    const SceneContent& Scene() { return game->Content(); }
    MainScript& Main() { return game->Main(); }
    // A missing child gives "(none)", which a test can tell from a label that is there but blank.
    std::string Label(std::size_t row, const char* part) {
        SceneObject* o = Scene().leaderboardRows.at(row)->FindChild(part);
        return o ? o->GetComponent<TextLabel>()->Text() : "(none)";
    }
    // Hidden rows are skipped, so the length of the result is the number of rows on show. The
    // "date" child holds a date for the device's scores and a player's name for the server's.
    std::vector<std::string> ShownRows() {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < Scene().leaderboardRows.size(); ++i) {
            if (!Scene().leaderboardRows[i]->ActiveInHierarchy()) continue;
            out.push_back(Label(i, "rank") + " " + Label(i, "score") + " " + Label(i, "date"));
        }
        return out;
    }
    // True only if the line exists, is visible through all its parents and carries the expected
    // text; a hidden line counts as not said.
    bool SaysDeviceScores() {
        SceneObject* line = Scene().leaderboardPanel->FindChild("top")->FindChild("sourceText");
        return line && line->ActiveInHierarchy() && line->GetComponent<TextLabel>()->Text() == kDeviceScoresText;
    }
    // Builds a JSON array of count entries from rank first, scoring 10000 - 10 * rank, so rank 42
    // has 9580. The entry whose rank equals me is named Me, the others P and their rank; the
    // default 0 matches no rank, as ranks start at 1.
    std::string Entries(int first, int count, int me = 0) {
        std::string out;
        for (int rank = first; rank < first + count; ++rank) {
            if (!out.empty()) out += ",";
            const std::string name = rank == me ? "Me" : "P" + std::to_string(rank);
            out += R"({"rank":)" + std::to_string(rank) + R"(,"name":")" + name + R"(","score":)" +
                   std::to_string(10000 - rank * 10) + "}";
        }
        return "[" + out + "]";
    }

    // Members are destroyed in reverse order, so the game goes before the engine, the engine
    // before the online service, and that before the stores, clock and transport they refer to.
    // Keep this order when adding one.
    MemoryPrefStore prefs;
    RecordingSoundPool sound;
    ScriptedAppHost app;
    ManualClock clock;
    SeededRandom random;
    MemoryScoreBook book;
    LocalLeaderboardService local{book, clock};
    MemoryStringStore strings;
    FakeHttpTransport server;
    std::unique_ptr<OnlineLeaderboardService> online;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Game> game;
};

TEST_F(OnlineScreenTest, TheDevicesScoresShowUntilTheServerAnswersThenEveryonesTopTen) {
    online->ReportScore(14, Main().leaderboardID, nullptr);
    // Answers the score report first, so that the next request waiting is the one for the top of
    // the board.
    server.Answer(200, R"({"best":14,"rank":2,"total":2})");
    online->ShowLeaderboard(Main().leaderboardID);
    RunSeconds(0.3);
    ASSERT_TRUE(game->Leaderboards().IsOpen());
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"1. 14 2026-12-22"}));
    EXPECT_TRUE(SaysDeviceScores());

    ASSERT_EQ(server.NextPath(), "/v1/boards/level/top?limit=10");
    server.Answer(200, R"({"board":"level","total":2,"entries":[{"rank":1,"name":"A very long player name","score":31},
                                                                {"rank":2,"name":"Me","score":14}]})");
    // The second answer is for the player's own place: it carries "me" beside the entries around
    // it.
    server.Answer(200, R"({"board":"level","total":2,"me":{"rank":2,"name":"Me","score":14},
                           "entries":[{"rank":1,"name":"A very long player name","score":31},{"rank":2,"name":"Me","score":14}]})");
    RunSeconds(0.05);
    // The long name is cut to its first 11 characters, "A very long", and an ellipsis.
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"1. 31 A very long\u2026", "2. 14 Me"}));
    EXPECT_FALSE(SaysDeviceScores());
    // The heading's third column changes with the source, Player for the server's rows and Date
    // for the device's, so it is kept to be checked again below.
    SceneObject* heading = Scene().leaderboardScoreHeading->Object().Parent();
    EXPECT_EQ(heading->FindChild("date")->GetComponent<TextLabel>()->Text(), "Player");
    const LeaderboardTheme& theme = Scene().leaderboardDayTheme;
    // The player's own row stands out by its colour; the row above it keeps the quiet one.
    EXPECT_EQ(Scene().leaderboardRows[1]->FindChild("date")->GetComponent<TextLabel>()->color, theme.icon);
    EXPECT_EQ(Scene().leaderboardRows[0]->FindChild("date")->GetComponent<TextLabel>()->color, theme.quietText);

    // The server stops answering: the next showing is the device's again, dated.
    game->Leaderboards().Close();
    RunSeconds(0.3);
    online->ShowLeaderboard(Main().leaderboardID);
    // Status 0 stands for no reply at all. Both requests of the showing must fail, the top and the
    // player's place.
    server.Answer(0);
    server.Answer(0);
    RunSeconds(0.3);
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"1. 14 2026-12-22"}));
    EXPECT_TRUE(SaysDeviceScores());
    EXPECT_EQ(heading->FindChild("date")->GetComponent<TextLabel>()->Text(), "Date");
}

TEST_F(OnlineScreenTest, BelowTheTopTenThePlayersNeighboursTakeTheLastRows) {
    online->ShowLeaderboard(Main().leaderboardID);
    server.Answer(200, R"({"board":"level","total":90,"entries":)" + Entries(1, 10) + "}");
    // Five neighbours, ranks 40 to 44, take the last five of the ten rows, which leaves the first
    // five for the top.
    server.Answer(200, R"({"board":"level","total":90,"me":{"rank":42,"name":"Me","score":9580},"entries":)" +
                           Entries(40, 5, 42) + "}");
    RunSeconds(0.3);
    const std::vector<std::string> rows = ShownRows();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], "1. 9,990 P1");
    EXPECT_EQ(rows[4], "5. 9,950 P5");
    // Rank 40 follows rank 5 directly, with no row to mark the gap; its score is 10000 - 400 =
    // 9600.
    EXPECT_EQ(rows[5], "40. 9,600 P40");
    EXPECT_EQ(rows[7], "42. 9,580 Me");
    EXPECT_EQ(rows[9], "44. 9,560 P44");
}

// Without a server the screen is the device's, as it always was: no line about it.
class DeviceOnlyScreenTest : public GameFixture {};
TEST_F(DeviceOnlyScreenTest, SaysNothingAboutTheDevicesScores) {
    prefs.SetInt("update", 8);
    prefs.SetInt("lvl", 12);
    prefs.SetInt("rated", 1);
    LoadGame(TestLevelDocument());
    RunSeconds(1.1);
    leaderboard.ShowLeaderboard(Main().leaderboardID);
    RunSeconds(0.3);
    ASSERT_TRUE(game->Leaderboards().IsOpen());
    SceneObject* line = game->Content().leaderboardPanel->FindChild("top")->FindChild("sourceText");
    // The line must exist and be hidden. Without this check a renamed child would end in a null
    // dereference instead of a clear failure.
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->ActiveInHierarchy());
}

TEST(GlobalRows, TheTopAloneUnlessThePlayerIsBelowIt) {
    // The score is only filler, since the cases compare ranks alone.
    auto row = [](long long rank, bool isMe = false) { return GlobalScoreRow{rank, "n", 100 - rank, isMe}; };
    auto ranks = [](const std::vector<GlobalScoreRow>& rows) {
        std::vector<long long> out;
        for (const auto& r : rows) out.push_back(r.rank);
        return out;
    };
    struct Case {
        const char* name;
        GlobalBoard board;
        std::vector<long long> shown;
    };
    // Each board lists its name, total, top rows and then the rows around the player. In "just
    // below the top" the four neighbours 9 to 12 leave room for six top rows, so 7 and 8 drop out
    // and 9 and 10, present in both lists, show once. When the player is already in the top, the
    // neighbours add nothing.
    const std::vector<Case> cases = {
        {"nobody has played", {}, {}},
        {"no score of the player's", {"level", 3, {row(1), row(2), row(3)}, {}}, {1, 2, 3}},
        {"the player in the top", {"level", 3, {row(1), row(2, true), row(3)}, {row(1), row(2, true), row(3)}}, {1, 2, 3}},
        {"just below the top",
         {"level", 12, {row(1), row(2), row(3), row(4), row(5), row(6), row(7), row(8), row(9), row(10)},
          {row(9), row(10), row(11, true), row(12)}},
         {1, 2, 3, 4, 5, 6, 9, 10, 11, 12}},
        {"far below", {"level", 99, {row(1), row(2), row(3), row(4), row(5), row(6), row(7), row(8), row(9), row(10)},
                       {row(60), row(61), row(62, true), row(63), row(64)}},
         {1, 2, 3, 4, 5, 60, 61, 62, 63, 64}},
    };
    for (const Case& c : cases) EXPECT_EQ(ranks(ComposeGlobalRows(c.board, 10)), c.shown) << c.name;
    EXPECT_EQ(ShortName("Trailblazer 4821", 11), "Trailblazer\u2026");
    // Each of these letters takes two bytes in UTF-8, so a cut after two bytes would leave just
    // one of them.
    EXPECT_EQ(ShortName("\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9\u2026");  // characters, not bytes
    EXPECT_EQ(ShortName("Ada", 11), "Ada");
}

TEST_F(OnlineScreenTest, TheLevelBoardAndTheChallengeDaysOwnDailyBoard) {
    EXPECT_EQ(OnlineBoardName(Main(), Main().leaderboardID), "level");
    DailyChallenge& daily = game->Daily();
    // The day counter is worked out from the exact moment the day's challenge changes, and the
    // expected board name carries that date.
    daily.dailyChallengeNum = daily.DayCounter(ParseIsoUtc("2026-12-22T07:00:00Z").value_or(0));
    EXPECT_EQ(OnlineBoardName(Main(), Main().dcLeaderboardID.at(3)), "daily-2026-12-22");
    // Before 07:00 UTC it is still the day before's challenge.
    daily.dailyChallengeNum = daily.DayCounter(ParseIsoUtc("2026-12-22T06:59:59Z").value_or(0));
    // One second earlier gives the previous date, here asked for through another of the daily
    // identifiers.
    EXPECT_EQ(OnlineBoardName(Main(), Main().dcLeaderboardID.at(0)), "daily-2026-12-21");
    // An identifier that is not one of the game's, or an empty one, gets an empty name and so no
    // online board.
    EXPECT_EQ(OnlineBoardName(Main(), "some.other.board"), "");
    EXPECT_EQ(OnlineBoardName(Main(), ""), "");
}

}  // namespace
}  // namespace mt::testing
