// The leaderboard API against a real redis-server and merge-trails-server on loopback.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "tests/server/api_fixture.h"

namespace mt::server::testing {
namespace {

using json = nlohmann::json;

TEST_F(Api, HealthAndAnonymousPlayersWhoseTokensAreKeptOnlyAsHashes) {
    EXPECT_EQ(Send("GET", "/v1/health").status, 200);
    const Player player = NewPlayer();
    EXPECT_TRUE(std::regex_match(player.name, std::regex("Trailblazer [0-9]{4}"))) << player.name;
    EXPECT_GE(player.token.size(), 40u);
    // A second sign-up must give another token, so a fixed or reused one fails here.
    EXPECT_NE(NewPlayer().token, player.token);

    // KEYS * lists each key in the database on a line of its own. The search below covers the key
    // names, and the loop after it covers what the keys hold.
    const auto keys = RedisCall(redis->port, {"KEYS", "*"});
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->find(player.token), std::string::npos);
    std::istringstream lines(*keys);
    for (std::string key; std::getline(lines, key);) {
        const auto type = RedisCall(redis->port, {"TYPE", key});
        // Redis answers GET on a hash, and HGETALL on a string, with a type error instead of the
        // value, so the type picks the command. The replies keep their line end, hence the newline
        // in the comparison. Whatever is not a string is read as a hash.
        const auto value = *type == "string\n" ? RedisCall(redis->port, {"GET", key})
                                               : RedisCall(redis->port, {"HGETALL", key});
        ASSERT_TRUE(value);
        EXPECT_EQ(value->find(player.token), std::string::npos) << key;
    }
    EXPECT_EQ(Send("GET", "/v1/nowhere").status, 404);
    ExpectError(Send("GET", "/v1/nowhere"), 404);
}

TEST_F(Api, NamesAreOneToSixteenPrintableCharactersAfterTrimming) {
    const Player player = NewPlayer();
    // The body is raw text, not a json value, because some cases cannot be made with dump(): it
    // throws on bytes that are not UTF-8, and it does not write half a surrogate pair. The name is
    // compared only when the status is 200.
    struct Case {
        std::string body;
        int status;
        std::string name;
    };
    // The limit counts characters, not bytes: the accented name has 16 characters in 22 bytes and
    // passes, while "seventeen letters" has 17 in 17 bytes and is refused. Trimming comes first,
    // so blanks alone count as an empty name.
    const std::vector<Case> cases{
        {json{{"name", "  Ada  "}}.dump(), 200, "Ada"},
        {json{{"name", "Ünïcødé naïveté!"}}.dump(), 200, "Ünïcødé naïveté!"},  // 16 characters
        {json{{"name", "\xF0\x9F\x8C\xB2 trails"}}.dump(), 200, "\xF0\x9F\x8C\xB2 trails"},
        {json{{"name", ""}}.dump(), 400, ""},
        {json{{"name", " \t "}}.dump(), 400, ""},
        {json{{"name", "seventeen letters"}}.dump(), 400, ""},
        {json{{"name", "bell\x07"}}.dump(), 400, ""},
        {json{{"name", "line\nbreak"}}.dump(), 400, ""},
        {json{{"name", "a\u202Eb"}}.dump(), 400, ""},  // a direction override
        {R"({"name": "bad \udc00 half"})", 400, ""},   // a lone surrogate
        {"{\"name\": \"\xC0\xAF\"}", 400, ""},          // overlong UTF-8
        {R"({"name": 5})", 400, ""},
        {R"({"nom": "x"})", 400, ""},
        {"{not json", 400, ""},
    };
    for (const auto& c : cases) {
        const Answer answer = Send("PUT", "/v1/players/me/name", c.body, player.token);
        if (c.status == 200) {
            EXPECT_EQ(answer.status, 200) << c.body;
            // The fallback "" makes an answer object without a name fail the comparison instead of
            // throwing.
            EXPECT_EQ(answer.body.value("name", ""), c.name);
        } else {
            ExpectError(answer, c.status);
        }
    }
    // The name itself is a good one here, so the token is the only ground for refusal: first none
    // at all, then one the server never gave out.
    ExpectError(Send("PUT", "/v1/players/me/name", R"({"name": "Ada"})"), 401);
    ExpectError(Send("PUT", "/v1/players/me/name", R"({"name": "Ada"})", "not-a-token"), 401);
}

TEST_F(Api, EveryBadSubmissionIsRefusedWithItsStatus) {
    const Player player = NewPlayer();
    struct Case {
        std::string board, body;
        int status;
    };
    // Scores run from 0 to 1000000000, both included, and must be whole: 7.0 counts as 7, 1.5 is
    // refused. The long row of nines does not fit in 64 bits, so it has to be refused without
    // wrapping into the range. The statuses tell the daily cases apart: 400 for a name that is no
    // day or a day not yet begun, 409 for a day that is over, 422 for a score lacking its
    // recording.
    const std::vector<Case> cases{
        {"level", "{bad json", 400},
        {"level", "[5]", 400},
        {"level", "{}", 400},
        {"level", R"({"score": -1})", 400},
        {"level", R"({"score": 1.5})", 400},
        {"level", R"({"score": 1000000001})", 400},
        {"level", R"({"score": 1e300})", 400},
        {"level", R"({"score": 99999999999999999999999})", 400},
        {"level", R"({"score": "5"})", 400},
        {"levels", R"({"score": 5})", 400},
        {"daily-2026-13-01", R"({"score": 5})", 400},
        {"daily-2026-02-29", R"({"score": 5})", 400},  // not a leap year
        {"daily-2026-1-1", R"({"score": 5})", 400},
        {"daily-2019-12-31", R"({"score": 5})", 400},  // before the first challenge day
        {"daily-2026-12-26", R"({"score": 5})", 400},  // begins tomorrow at 07:00
        {"daily-2026-12-24", R"({"score": 5})", 409},  // ended at 07:00 today
        {"daily-2026-12-25", R"({"score": 1000000000})", 422},  // no recording
        {"daily-2026-12-25", R"({"score": 5, "recording": 5})", 400},
        {"level", R"({"score": 0})", 200},
        {"level", R"({"score": 7.0})", 200},
    };
    for (const auto& c : cases) {
        const Answer answer = Send("POST", "/v1/boards/" + c.board + "/scores", c.body, player.token);
        if (c.status == 200) EXPECT_EQ(answer.status, 200) << c.board << " " << c.body;
        else ExpectError(answer, c.status);
        // ExpectError is not given the case, so this names it. HasFailure stays true after the
        // first failure, so the cases after it are named too; the first one named is where to
        // look.
        if (::testing::Test::HasFailure()) ADD_FAILURE() << c.board << " " << c.body;
    }
    ExpectError(Send("POST", "/v1/boards/level/scores", R"({"score": 5})"), 401);
    ExpectError(Send("POST", "/v1/boards/level/scores", R"({"score": 5})", "wrong"), 401);
    // The token argument is empty so that the header given here is the one sent: a scheme other
    // than Bearer counts as no token.
    ExpectError(Send("POST", "/v1/boards/level/scores", R"({"score": 5})", "", {{"Authorization", "Basic x"}}), 401);
    // Token, board and score are all good, so the 5000 bytes of padding alone cause the 413.
    ExpectError(Send("POST", "/v1/boards/level/scores", json{{"score", 5}, {"pad", std::string(5000, 'x')}}.dump(),
                     player.token),
                413);
}

TEST_F(Api, ADayTakesScoresUntilAnHourAfterItEnds) {
    const Player player = NewPlayer();
    // The day of the 24th ended at 07:00 and takes scores for one more hour, while that of the
    // 25th has been open since 07:00. At this moment both accept, the older one for its last
    // second.
    StartServer("2026-12-25T07:59:59Z");
    EXPECT_EQ(Submit(player, "daily-2026-12-24", 10).status, 200);
    EXPECT_EQ(Submit(player, "daily-2026-12-25", 10).status, 200);
    StartServer("2026-12-25T08:00:01Z");
    // 11 would beat the 10 already there, so the refusal is about the time and not about a score
    // too low to matter.
    ExpectError(Submit(player, "daily-2026-12-24", 11), 409);
    // One second before 07:00 the new day has not begun, which is a 400 and not the 409 of a
    // closed day. The next start, at 07:00:00 exactly, shows that the first instant belongs to the
    // day.
    StartServer("2026-12-26T06:59:59Z");
    ExpectError(Submit(player, "daily-2026-12-26", 11), 400);
    StartServer("2026-12-26T07:00:00Z");
    EXPECT_EQ(Submit(player, "daily-2026-12-26", 11).status, 200);
}

TEST_F(Api, MoreThanThirtySubmissionsAMinuteWaitForRetryAfter) {
    const Player player = NewPlayer();
    const Player other = NewPlayer();
    // The ASSERT stops at the first refusal, so the one after the loop is surely the 31st
    // submission and the first over the limit.
    for (int i = 1; i <= 30; ++i) ASSERT_EQ(Submit(player, "level", i).status, 200) << i;
    const Answer refused = Submit(player, "level", 31);
    ExpectError(refused, 429);
    const auto retry = refused.headers.find("Retry-After");
    // This has to be an ASSERT: the lines below read through the iterator, which must not be done
    // at end().
    ASSERT_NE(retry, refused.headers.end());
    // Whole seconds: at least 1, so that a client obeying it does not come back at once, and at
    // most 60, the length of the window.
    EXPECT_GE(std::stoi(retry->second), 1);
    EXPECT_LE(std::stoi(retry->second), 60);
    EXPECT_EQ(Submit(other, "level", 5).status, 200);  // the limit is per player
}

TEST_F(Api, TwoPlayersSeeEachOtherAndALowerScoreKeepsTheBest) {
    const Player ada = NewPlayer("Ada");
    const Player bo = NewPlayer("Bo");
    const std::string board = "daily-2026-12-25";
    Answer a = Submit(ada, board, 50);
    EXPECT_EQ(a.body, (json{{"best", 50}, {"rank", 1}, {"total", 1}}));
    a = Submit(bo, board, 70);
    EXPECT_EQ(a.body, (json{{"best", 70}, {"rank", 1}, {"total", 2}}));
    // The answer tells the best kept, not the score just sent: 40 leaves the 50 in place, and 50
    // ranks second behind 70. The 90 sent next replaces it and takes the lead, and the total stays
    // 2 because each player has one entry per board.
    a = Submit(ada, board, 40);
    EXPECT_EQ(a.body, (json{{"best", 50}, {"rank", 2}, {"total", 2}}));
    a = Submit(ada, board, 90);
    EXPECT_EQ(a.body, (json{{"best", 90}, {"rank", 1}, {"total", 2}}));

    const Answer top = Send("GET", "/v1/boards/" + board + "/top");
    ASSERT_EQ(top.status, 200);
    EXPECT_EQ(top.body["board"], board);
    EXPECT_EQ(top.body["total"], 2);
    // The size is asserted before indexing because top is const, and a const json array does not
    // check its bounds.
    ASSERT_EQ(top.body["entries"].size(), 2u);
    EXPECT_EQ(top.body["entries"][0]["name"], "Ada");
    EXPECT_EQ(top.body["entries"][0]["score"], 90);
    EXPECT_EQ(top.body["entries"][0]["rank"], 1);
    // The pattern leaves ten seconds from 12:00:00 on the server's clock, which runs on from its
    // start, for everything up to Ada's last submission. The milliseconds are free.
    EXPECT_TRUE(std::regex_match(top.body["entries"][0]["at"].get<std::string>(),
                                 std::regex(R"(2026-12-25T12:00:0\d\.\d{3}Z)")));
    EXPECT_EQ(top.body["entries"][1]["name"], "Bo");
    EXPECT_EQ(top.body["entries"][1]["rank"], 2);

    // The level board is a board of its own.
    EXPECT_EQ(Send("GET", "/v1/boards/level/top").body["total"], 0);
}

TEST_F(Api, TiesGoToTheEarlierScore) {
    const Player first = NewPlayer("First");
    const Player second = NewPlayer("Second");
    // The two kinds of board round time to ticks of different lengths, and scores made within one
    // tick could not be told apart. Each pass therefore moves on by more than its board's tick
    // between the two players.
    for (const std::string board : {"level", "daily-2026-12-25"}) {
        EXPECT_EQ(Submit(first, board, 100).body["rank"], 1);
        if (board == "level") {
            // The level board counts in 5-minute ticks: let the clock move past one.
            StartServer("2026-12-25T12:06:00Z");
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));  // more than a 16 ms tick
        }
        EXPECT_EQ(Submit(second, board, 100).body["rank"], 2) << board;
        // By now the clock is past Second's time. Were an equal score to overwrite the stored
        // time, First would drop to rank 2.
        EXPECT_EQ(Submit(first, board, 100).body["rank"], 1) << board;  // sent again: its old time stays
        const Answer top = Send("GET", "/v1/boards/" + board + "/top");
        ASSERT_EQ(top.body["entries"].size(), 2u);
        EXPECT_EQ(top.body["entries"][0]["name"], "First");
        EXPECT_EQ(top.body["entries"][1]["name"], "Second");
        // Comparing text works because these times are all UTC in one fixed-width form, so
        // alphabetical order is time order.
        EXPECT_LT(top.body["entries"][0]["at"].get<std::string>(), top.body["entries"][1]["at"].get<std::string>());
        // The level pass leaves the clock at 12:06; this puts it back, so that the next pass
        // starts from noon like the first.
        StartServer(kChristmasNoon);
    }
}

TEST_F(Api, TopAndAroundMe) {
    std::vector<Player> players;
    // The scores fall from 100 to 89 without a tie, so player Pi has rank i + 1 and score 100 - i.
    // The checks below rely on this: P5 has 95 points and rank 6.
    for (int i = 0; i < 12; ++i) {
        players.push_back(NewPlayer("P" + std::to_string(i)));
        ASSERT_EQ(Submit(players.back(), "level", 100 - i).status, 200);  // P0 leads
    }
    const Answer top3 = Send("GET", "/v1/boards/level/top?limit=3");
    ASSERT_EQ(top3.status, 200);
    EXPECT_EQ(top3.body["total"], 12);
    ASSERT_EQ(top3.body["entries"].size(), 3u);
    EXPECT_EQ(top3.body["entries"][2]["name"], "P2");
    // Without a limit ten entries come back, though the board has twelve. The largest limit, 100,
    // returns the twelve there are.
    EXPECT_EQ(Send("GET", "/v1/boards/level/top").body["entries"].size(), 10u);
    EXPECT_EQ(Send("GET", "/v1/boards/level/top?limit=100").body["entries"].size(), 12u);
    // 0 and 101 lie just outside the range of 1 to 100, and "5x" shows that a number followed by
    // other characters is not read as 5.
    for (const char* limit : {"0", "101", "x", "-1", "5x"}) {
        ExpectError(Send("GET", std::string("/v1/boards/level/top?limit=") + limit), 400);
    }
    // A real day without scores is an empty board, answered with 200 and an empty array rather
    // than null or 404.
    const Answer empty = Send("GET", "/v1/boards/daily-2026-12-20/top");
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.body, (json{{"board", "daily-2026-12-20"}, {"total", 0}, {"entries", json::array()}}));
    // Reading a board whose name is not valid gives 404, where submitting to one gives 400. The
    // token on the second request is good, so the name alone is refused.
    for (const char* board : {"levels", "daily-2026-02-30", "daily-", "LEVEL"}) {
        ExpectError(Send("GET", std::string("/v1/boards/") + board + "/top"), 404);
        ExpectError(Send("GET", std::string("/v1/boards/") + board + "/around/me", "", players[0].token), 404);
    }

    // P5 has rank 6, so two above and one below are ranks 4 to 7: 2 + 1 + 1 = 4 entries, from P3
    // to P6.
    const Answer around = Send("GET", "/v1/boards/level/around/me?above=2&below=1", "", players[5].token);
    ASSERT_EQ(around.status, 200);
    EXPECT_EQ(around.body["total"], 12);
    ASSERT_EQ(around.body["entries"].size(), 4u);
    EXPECT_EQ(around.body["entries"][0]["rank"], 4);
    EXPECT_EQ(around.body["entries"][0]["name"], "P3");
    EXPECT_EQ(around.body["entries"][3]["name"], "P6");
    EXPECT_EQ(around.body["me"]["rank"], 6);
    EXPECT_EQ(around.body["me"]["name"], "P5");
    EXPECT_EQ(around.body["me"]["score"], 95);

    const Answer leader = Send("GET", "/v1/boards/level/around/me", "", players[0].token);
    EXPECT_EQ(leader.body["entries"].size(), 6u);  // nobody above, five below
    EXPECT_EQ(leader.body["me"]["rank"], 1);
    const Answer last = Send("GET", "/v1/boards/level/around/me", "", players[11].token);
    // The mirror of the leader: five above and the player, with nobody below.
    EXPECT_EQ(last.body["entries"].size(), 6u);

    // A known player without a score is not an error: "me" is null and there are no entries, but
    // the total still counts the others.
    const Player newcomer = NewPlayer();
    const Answer none = Send("GET", "/v1/boards/level/around/me", "", newcomer.token);
    EXPECT_EQ(none.status, 200);
    EXPECT_TRUE(none.body["me"].is_null());
    EXPECT_TRUE(none.body["entries"].empty());
    EXPECT_EQ(none.body["total"], 12);
    ExpectError(Send("GET", "/v1/boards/level/around/me"), 401);
    ExpectError(Send("GET", "/v1/boards/level/around/me", "", "wrong"), 401);
    // The bounds are checked even for a player who has no entry to show.
    ExpectError(Send("GET", "/v1/boards/level/around/me?above=51", "", newcomer.token), 400);
    ExpectError(Send("GET", "/v1/boards/level/around/me?below=-1", "", newcomer.token), 400);
}

TEST_F(Api, RestartsOfRedisAndOfTheServerKeepTheBoards) {
    const Player ada = NewPlayer("Ada");
    ASSERT_EQ(Submit(ada, "level", 13).status, 200);
    ASSERT_EQ(Submit(ada, "daily-2026-12-25", 420).status, 200);
    // The server goes first, so it does not see its database vanish. SIGTERM asks Redis for an
    // orderly shutdown, unlike a kill.
    server.Stop();
    redis->Stop(SIGTERM);
    redis->Start();
    StartServer(kChristmasNoon);
    const Answer top = Send("GET", "/v1/boards/daily-2026-12-25/top");
    ASSERT_EQ(top.body["entries"].size(), 1u);
    EXPECT_EQ(top.body["entries"][0]["score"], 420);
    EXPECT_EQ(top.body["entries"][0]["name"], "Ada");
    EXPECT_EQ(Send("GET", "/v1/boards/level/around/me", "", ada.token).body["me"]["score"], 13);
    EXPECT_EQ(Submit(ada, "level", 14).body["best"], 14);  // the token still works
}

TEST_F(Api, ADayBoardExpiresAWeekAfterItsDayEnds) {
    const Player ada = NewPlayer("Ada");
    ASSERT_EQ(Submit(ada, "daily-2026-12-25", 42).status, 200);
    ASSERT_EQ(Submit(ada, "level", 3).status, 200);
    // Redis's deadline: 2027-01-02T07:00Z on the server's clock, 7 days 19 hours from now.
    const auto ttl = RedisCall(redis->port, {"PTTL", "mt:board:daily-2026-12-25"});
    ASSERT_TRUE(ttl);
    // The day ends 19 hours after noon and the board stays 7 days more: 168 + 19 = 187 hours, or
    // 673,200,000 ms. The minute of tolerance below covers the time the test itself takes.
    const std::int64_t expected = (7 * 24 + 19) * 3'600'000LL;
    EXPECT_NEAR(static_cast<double>(std::stoll(*ttl)), static_cast<double>(expected), 60'000.0);
    // PTTL gives -1 for a key without a deadline and -2 for a missing key, so this also shows that
    // the level board exists.
    EXPECT_EQ(RedisCall(redis->port, {"PTTL", "mt:board:level"}), "-1\n");

    // Only the server's clock jumps; Redis counts its deadline in real time and still has days
    // left. The board's disappearance below is therefore the server's doing, and both of the day's
    // keys must go.
    StartServer("2027-01-02T06:59:00Z");
    EXPECT_EQ(Send("GET", "/v1/boards/daily-2026-12-25/top").body["total"], 1);
    StartServer("2027-01-02T07:00:01Z");
    EXPECT_EQ(Send("GET", "/v1/boards/daily-2026-12-25/top").body["total"], 0);
    EXPECT_EQ(RedisCall(redis->port, {"EXISTS", "mt:board:daily-2026-12-25"}), "0\n");
    EXPECT_EQ(RedisCall(redis->port, {"EXISTS", "mt:at:daily-2026-12-25"}), "0\n");
    EXPECT_EQ(Send("GET", "/v1/boards/level/top").body["total"], 1);
}

TEST_F(Api, ThePidFileNamesTheServerUntilItStops) {
    const auto pidFile = dir->Path() / "server.pid";
    StartServer(kChristmasNoon, {"--pid-file", pidFile.string()});
    // The file is read as soon as StartServer returns, so it must be written by then.
    std::ifstream in(pidFile);
    pid_t pid = 0;
    in >> pid;
    EXPECT_EQ(pid, server.process->Pid());
    server.Stop();
    EXPECT_FALSE(std::filesystem::exists(pidFile));
}

TEST_F(Api, CorsAnswersOnlyTheConfiguredOrigins) {
    StartServer(kChristmasNoon, {"--cors-origin", "http://127.0.0.1:8080"});
    const Answer allowed = Send("GET", "/v1/boards/level/top", "", "", {{"Origin", "http://127.0.0.1:8080"}});
    EXPECT_EQ(allowed.headers.find("Access-Control-Allow-Origin")->second, "http://127.0.0.1:8080");
    // A body refused before it is read still carries them, so the page can read why.
    const Answer tooLarge = Send("PUT", "/v1/players/me/name", std::string(5000, 'x'), "t",
                                 {{"Origin", "http://127.0.0.1:8080"}});
    // "t" is not a token the server gave out, yet the answer is 413 and not 401: the size is
    // judged before the token.
    EXPECT_EQ(tooLarge.status, 413);
    EXPECT_EQ(tooLarge.headers.count("Access-Control-Allow-Origin"), 1u);
    const Answer other = Send("GET", "/v1/boards/level/top", "", "", {{"Origin", "http://evil.example"}});
    // A request from another origin is still answered; without the header, the browser keeps the
    // answer from the page.
    EXPECT_EQ(other.status, 200);
    EXPECT_EQ(other.headers.count("Access-Control-Allow-Origin"), 0u);

    // Browsers send this by themselves before a cross-origin POST with an Authorization header,
    // and without the token, so it must succeed without one.
    const Answer preflight = Send("OPTIONS", "/v1/boards/level/scores", "", "",
                                  {{"Origin", "http://127.0.0.1:8080"}, {"Access-Control-Request-Method", "POST"},
                                   {"Access-Control-Request-Headers", "authorization, content-type, content-encoding"}});
    EXPECT_EQ(preflight.status, 204);
    EXPECT_EQ(preflight.headers.find("Access-Control-Allow-Origin")->second, "http://127.0.0.1:8080");
    // Header names ignore case but this search does not: the server has to answer in this spelling
    // although the request asked in lower case.
    EXPECT_NE(preflight.headers.find("Access-Control-Allow-Headers")->second.find("Authorization"), std::string::npos);
    EXPECT_NE(preflight.headers.find("Access-Control-Allow-Headers")->second.find("Content-Encoding"), std::string::npos);
    EXPECT_NE(preflight.headers.find("Access-Control-Allow-Methods")->second.find("POST"), std::string::npos);
    const Answer refused = Send("OPTIONS", "/v1/boards/level/scores", "", "",
                                {{"Origin", "http://evil.example"}, {"Access-Control-Request-Method", "POST"}});
    // Unlike the plain GET above, a preflight from an origin not configured is refused outright.
    ExpectError(refused, 403);
    EXPECT_EQ(refused.headers.count("Access-Control-Allow-Origin"), 0u);
}

}  // namespace
}  // namespace mt::server::testing
