// The online leaderboards against a scripted server: signing up, the outbox and its retries,
// a killed process, what is kept where, and everyone's board for the screen.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/json_support.h"
#include "platform/local_leaderboard_service.h"
#include "platform/manual_clock.h"
#include "platform/memory_score_book.h"
#include "platform/online_leaderboard_service.h"
#include "platform/storage_string_store.h"
#include "platform/utc_time.h"
#include "tests/platform/fake_http_transport.h"

namespace mt {
namespace {

using testing::AuthorizationOf;
using testing::FakeHttpTransport;

// The tests also build the storage keys from this origin: "online ", the origin, then " player" or
// " outbox".
constexpr const char* kServer = "http://127.0.0.1:8080";
constexpr const char* kPlayer = R"({"id":"p-77","token":"secret-token-1","name":"Trailblazer 4821"})";
constexpr const char* kAccepted = R"({"best":1240,"rank":3,"total":9})";

// One device: its own boards, the string store, a scripted server and the service on top.
struct Device {
    ManualClock clock{ParseIsoUtc("2026-12-22T08:00:00Z").value_or(0)};
    MemoryScoreBook book;
    LocalLeaderboardService local{book, clock};
    MemoryStringStore strings;
    FakeHttpTransport server;
    std::vector<std::string> log;
    // Declared last so that it is destroyed first, since it works on the members above and its log
    // callback writes to log.
    std::optional<OnlineLeaderboardService> online;

    explicit Device(std::optional<std::string> name = std::nullopt, std::string url = kServer) { Launch(name, url); }

    // A new process on the same store (the old one is simply gone, as after a kill).
    void Launch(std::optional<std::string> name = std::nullopt, std::string url = kServer) {
        // The old service goes before its waiting requests are cleared, so none of them can be
        // answered into the new one. The clock, book, strings, sent and log carry over, which lets
        // a test compare what happened before and after a launch.
        online.reset();
        server.waiting.clear();
        OnlineLeaderboardOptions o;
        o.serverUrl = url;
        o.playerName = std::move(name);
        // Maps the game's identifier to the server's board name. An empty result means that the
        // score has no online board.
        o.boardName = [](const std::string& id) -> std::string {
            if (id == "lb.level") return "level";
            if (id == "lb.daily_3") return "daily-2026-12-22";
            return "";
        };
        o.log = [this](const std::string& line) { log.push_back(line); };
        online.emplace(local, strings, server, clock, std::move(o));
    }
    // Signed up, nothing waiting.
    void SignUp() {
        online->SignIn(nullptr);
        server.Answer(201, kPlayer);
    }
    // Advancing the clock starts nothing by itself; a retry that has come due goes out only from
    // Tick.
    void Wait(double seconds) {
        clock.Advance(seconds);
        online->Tick();
    }
};

TEST(OnlineLeaderboards, SignsUpOnceThenSendsTheReportWithTheTokenAndKeepsItLocallyToo) {
    Device d;
    bool answered = false;
    d.online->SignIn([&](bool isSignedIn) { answered = isSignedIn; });
    EXPECT_TRUE(answered);  // at once: the device's boards are always there
    EXPECT_TRUE(d.online->IsSignedIn());
    const HttpRequest signUp = d.server.Answer(201, kPlayer);
    EXPECT_EQ(signUp.method, "POST");
    EXPECT_EQ(signUp.origin, kServer);
    EXPECT_EQ(signUp.path, "/v1/players");
    // Signing up is what yields the token, so this request has none to carry.
    EXPECT_EQ(AuthorizationOf(signUp), "");
    EXPECT_EQ(d.online->PlayerName(), "Trailblazer 4821");

    d.online->ReportScore(1240, "lb.daily_3", nullptr);
    EXPECT_EQ(d.book.Best("lb.daily_3").size(), 1u);
    ASSERT_EQ(d.online->Outbox().size(), 1u);
    const HttpRequest report = d.server.Answer(200, kAccepted);
    EXPECT_EQ(report.path, "/v1/boards/daily-2026-12-22/scores");
    EXPECT_EQ(report.body, R"({"score":1240})");
    EXPECT_EQ(AuthorizationOf(report), "Bearer secret-token-1");
    EXPECT_TRUE(d.online->Outbox().empty());
    // An emptied outbox removes its key and does not store an empty list.
    EXPECT_FALSE(d.strings.Get("online http://127.0.0.1:8080 outbox").has_value());

    // A new launch keeps the player: no second sign-up.
    d.Launch();
    d.online->SignIn(nullptr);
    EXPECT_TRUE(d.server.waiting.empty());
    EXPECT_TRUE(d.online->HasPlayer());
}

TEST(OnlineLeaderboards, AnIdentifierWithoutAnOnlineBoardStaysOnTheDevice) {
    Device d;
    d.SignUp();
    // The boardName lambda in Launch returns "" for this identifier, so the score reaches the
    // local book and nothing is queued.
    d.online->ReportScore(5, "lb.other", nullptr);
    EXPECT_TRUE(d.online->Outbox().empty());
    EXPECT_TRUE(d.server.waiting.empty());
    EXPECT_EQ(d.book.Best("lb.other").size(), 1u);
}

// What each answer to a report does: accepted, tried again later, or dropped for good.
struct Answer {
    int status;
    std::vector<std::pair<std::string, std::string>> headers;
    bool isKept;
    long long waitMillis;  // until the next try (0: none)
};

TEST(OnlineLeaderboards, EachAnswerToAReportIsAcceptedRetriedOrDropped) {
    // Retry-After counts only as a number of seconds: "7" gives 7000 ms, while the date form falls
    // back to the first wait of 1000 ms. A redirect is not followed but treated like a server that
    // is down. The 4xx answers that would be the same on every try drop the report, so it cannot
    // block those behind it; 408 and 429 are the exceptions here.
    const std::vector<Answer> answers = {
        {200, {}, false, 0},
        {0, {}, true, 1000},  // no answer at all
        {500, {}, true, 1000},
        {503, {}, true, 1000},
        {429, {{"retry-after", "7"}}, true, 7000},
        {429, {{"retry-after", "Wed, 21 Oct 2026 07:28:00 GMT"}}, true, 1000},
        {408, {}, true, 1000},
        {302, {{"location", "http://elsewhere.example/"}}, true, 1000},
        {400, {}, false, 0},
        {404, {}, false, 0},
        {409, {}, false, 0},
        {413, {}, false, 0},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.status);
        Device d;
        d.SignUp();
        d.online->ReportScore(13, "lb.level", nullptr);
        const auto start = d.clock.NowUtcMillis();
        d.server.Answer(a.status, a.status == 200 ? kAccepted : R"({"error":"no"})", a.headers);
        EXPECT_EQ(d.online->Outbox().size(), a.isKept ? 1u : 0u);
        // The manual clock stands still while the answer is handled, so the time can be compared
        // exactly. Zero means that no retry is planned.
        EXPECT_EQ(d.online->NextTryAtUtcMillis(), a.waitMillis ? start + a.waitMillis : 0);
        EXPECT_TRUE(d.server.waiting.empty());  // nothing more before the wait is over
        const bool isDropLogged = !d.log.empty() && d.log.back().find("refused a score of 13") != std::string::npos;
        // Status 200 takes the report out of the outbox too, but only a refusal may be logged as
        // one.
        EXPECT_EQ(isDropLogged, a.status >= 400 && !a.isKept);
        if (a.isKept) {
            // Steps to either side of the deadline: for a wait of 1000 ms the clock stands at 990
            // ms, where nothing may be sent, and then at 1010 ms, where the report must go out.
            d.Wait(a.waitMillis / 1000.0 - 0.01);
            EXPECT_TRUE(d.server.waiting.empty());
            d.Wait(0.02);
            EXPECT_EQ(d.server.NextPath(), "/v1/boards/level/scores");
        }
    }
}

TEST(OnlineLeaderboards, ADownServerIsTriedAgainWithLongerWaitsAndGetsEveryScoreOnceBack) {
    Device d;
    d.online->SignIn(nullptr);
    d.online->ReportScore(12, "lb.level", nullptr);
    d.online->ReportScore(900, "lb.daily_3", nullptr);
    std::vector<long long> waits;
    // Eleven failures are enough to see the doubling reach its cap: the ninth wait is 256 s, the
    // tenth would be 512 s and is held at 300 s, and the eleventh stays there.
    for (int i = 0; i < 11; ++i) {
        const auto before = d.clock.NowUtcMillis();
        // The sign-up is what gets retried, since neither report can go without a token. Both stay
        // in the outbox meanwhile.
        ASSERT_EQ(d.server.NextPath(), "/v1/players");
        d.server.Answer(0);
        waits.push_back((d.online->NextTryAtUtcMillis() - before) / 1000);
        d.Wait(static_cast<double>(waits.back()));
    }
    EXPECT_EQ(waits, (std::vector<long long>{1, 2, 4, 8, 16, 32, 64, 128, 256, 300, 300}));
    EXPECT_EQ(d.log.size(), 1u);  // said once, not on every try

    // The server is back: sign-up, then the reports oldest first, each once.
    d.server.Answer(201, kPlayer);
    // No Tick is needed between these: the handling of each answer sends the next request, so one
    // success drains the whole outbox.
    EXPECT_EQ(d.server.Answer(200, kAccepted).path, "/v1/boards/level/scores");
    EXPECT_EQ(d.server.Answer(200, kAccepted).path, "/v1/boards/daily-2026-12-22/scores");
    EXPECT_TRUE(d.server.waiting.empty());
    EXPECT_TRUE(d.online->Outbox().empty());
    EXPECT_EQ(d.online->NextTryAtUtcMillis(), 0);
    EXPECT_NE(d.log.back().find("answers again"), std::string::npos);
}

TEST(OnlineLeaderboards, ADailyReportCarriesItsAttemptsRecordingPackedAndKeepsItOfflineAcrossALaunch) {
    Device d;
    std::vector<std::pair<std::string, long long>> asked;
    // Quotes, line breaks and a tab make the text pass through JSON escaping twice, once in the
    // saved outbox and once in the request body.
    const std::string recording = "mt-recording 1\nseed 42 \"quoted\"\n\ttap 1 2\n";
    d.online->SetRecordingSource([&](std::string_view id, long long score) {
        asked.emplace_back(std::string(id), score);
        return recording;
    });
    d.online->SignIn(nullptr);
    d.online->ReportScore(12, "lb.level", nullptr);
    d.online->ReportScore(1240, "lb.daily_3", nullptr);
    d.online->ReportScore(5, "lb.other", nullptr);
    // The source is asked while the score is being reported, and only for the daily board. Neither
    // the level score nor the one without an online board asks for a recording.
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, long long>>{{"lb.daily_3", 1240}}));
    d.server.Answer(0);  // no server: the reports wait

    // The next launch has no recorder of that attempt: the outbox kept the recording.
    d.Launch();
    // This source returns a different text, so the check on the body below would fail if the
    // service asked again at sending time and did not use the saved recording.
    d.online->SetRecordingSource([&](std::string_view, long long) { return std::string("another attempt"); });
    d.online->SignIn(nullptr);
    // The sign-up is out although the clock has not moved since the failure: a new launch does not
    // sit out the old retry wait.
    d.server.Answer(201, kPlayer);
    const HttpRequest level = d.server.Answer(200, kAccepted);
    EXPECT_EQ(level.body, R"({"score":12})");
    EXPECT_FALSE(level.gzipBody);
    const HttpRequest daily = d.server.Answer(200, kAccepted);
    EXPECT_EQ(daily.path, "/v1/boards/daily-2026-12-22/scores");
    EXPECT_TRUE(daily.gzipBody);
    // The body is still plain JSON here. The service only sets gzipBody and leaves the packing to
    // the transport.
    const json::Value body = json::Parse(daily.body);
    EXPECT_EQ(json::WholeNumber(body, "score"), 1240);
    EXPECT_EQ(json::Text(body, "recording"), recording);
    EXPECT_TRUE(d.online->Outbox().empty());
    EXPECT_EQ(asked.size(), 1u);
}

TEST(OnlineLeaderboards, AKilledProcessLosesNoReportAndSendsNoneTwice) {
    Device d;
    d.SignUp();
    d.online->ReportScore(12, "lb.level", nullptr);   // sent, and the process dies before the answer
    d.online->ReportScore(13, "lb.level", nullptr);   // waiting behind it
    // Only one report is under way at a time, which keeps them in order and makes it clear which
    // one an answer belongs to.
    ASSERT_EQ(d.server.waiting.size(), 1u);
    d.Launch();
    // A report leaves the saved outbox only when its answer arrives, so the one that was sent but
    // never answered is still there and goes out again.
    ASSERT_EQ(d.online->Outbox().size(), 2u);
    // No SignIn is needed in the new process, because the token was read back from the string
    // store.
    d.online->Tick();
    EXPECT_EQ(d.server.Answer(200, kAccepted).body, R"({"score":12})");
    d.Launch();  // killed again, after the first was accepted
    ASSERT_EQ(d.online->Outbox().size(), 1u);
    d.online->Tick();
    EXPECT_EQ(d.server.Answer(200, kAccepted).body, R"({"score":13})");
    EXPECT_TRUE(d.server.waiting.empty());
    // The day a report was made stays its board, whenever it goes.
    EXPECT_EQ(d.server.sent.back().path, "/v1/boards/level/scores");
}

TEST(OnlineLeaderboards, AFullOutboxLetsTheOldestGoAndTheAnswerTakesOutOnlyTheOneSent) {
    Device d;
    d.SignUp();
    const auto kept = OnlineLeaderboardService::kLongestOutbox;
    // Fills the outbox to its limit with the scores 0 to kept - 1. The first goes out at once but
    // still takes up a place until it is answered.
    for (std::size_t i = 0; i < kept; ++i) d.online->ReportScore(static_cast<long long>(i), "lb.level", nullptr);
    ASSERT_EQ(d.server.waiting.size(), 1u);  // score 0 is out
    d.online->ReportScore(5000, "lb.level", nullptr);
    EXPECT_EQ(d.online->Outbox().size(), kept);
    // Score 0 was pushed out to make room for 5000, even though its request is still on its way.
    EXPECT_EQ(d.online->Outbox().front().score, 1);
    d.server.Answer(200, kAccepted);  // score 0's answer
    // The answer has to be matched to the report that was sent. Simply removing the front entry
    // would delete score 1, which the server has never seen.
    EXPECT_EQ(d.online->Outbox().size(), kept);
    EXPECT_EQ(d.online->Outbox().front().score, 1);
    EXPECT_EQ(d.online->Outbox().back().score, 5000);
    EXPECT_EQ(d.server.Answer(200, kAccepted).body, R"({"score":1})");
}

TEST(OnlineLeaderboards, AnswersToAServiceThatIsGoneAreDropped) {
    Device d;
    d.online->SignIn(nullptr);
    // The callback is moved out of the queue so that it outlives the service and can be called
    // after the reset, as a slow network reply would be.
    auto [request, done] = std::move(d.server.waiting.front());
    d.online.reset();
    HttpResponse response;
    response.status = 201;
    response.body = kPlayer;
    done(response);  // must not touch the service
    // The reply held a valid player, so an empty key shows that the late answer was ignored and
    // not saved.
    EXPECT_FALSE(d.strings.Get("online http://127.0.0.1:8080 player").has_value());
}

TEST(OnlineLeaderboards, AnswersAndSavedStateThatAreNotWhatWeWroteAreTreatedAsBad) {
    // Well-formed brackets, but nested far beyond what the reader accepts. It must be refused like
    // any other bad text and not followed down level by level.
    const std::string deep = std::string(50000, '[') + std::string(50000, ']');
    // A 201 status is not enough: the body must be a whole JSON object with a non-empty string
    // token. Anything else counts as a failed sign-up and is retried.
    const std::vector<std::string> badPlayers = {
        "", "not json", "{\"token\":", deep, "[\"token\",\"t\"]", R"({"id":"p","token":7,"name":"x"})",
        R"({"id":"p","token":"","name":"x"})", "{\"token\":\"t\xFF\"}", R"({"token":"t"} trailing)",
    };
    for (const std::string& body : badPlayers) {
        SCOPED_TRACE(body.substr(0, 40));
        Device d;
        d.online->SignIn(nullptr);
        d.server.Answer(201, body);
        EXPECT_FALSE(d.online->HasPlayer());
        EXPECT_GT(d.online->NextTryAtUtcMillis(), 0);  // asked again later
    }

    // A board answer of the wrong shape shows nobody's rows; rows of the wrong shape are left out.
    const std::vector<std::pair<std::string, std::size_t>> boards = {
        {deep, 0}, {"[]", 0}, {"{\"total\":", 0}, {R"({"total":"many","entries":{}})", 0},
        {R"({"total":99999999999999999999,"entries":[1,null,{"rank":"1","score":5},{"rank":1.5,"score":5},
            {"rank":1,"score":18446744073709551615},{"rank":2,"score":-3,"name":4},{"rank":3,"score":7,"name":"Ann"}]})", 2},
    };
    for (const auto& [body, rows] : boards) {
        SCOPED_TRACE(body.substr(0, 40));
        Device d;
        // The device has not signed up, so only the request for the top rows waits; that one needs
        // no token.
        d.online->ShowLeaderboard("lb.level");
        d.server.Answer(200, body);
        const GlobalBoard* board = d.online->GlobalScores("lb.level");
        // Text that is no JSON object yields no board at all. An object whose fields have the
        // wrong type, the "many" case, still yields one, with total 0 and no rows.
        if (rows == 0 && body.find("many") == std::string::npos) {
            EXPECT_EQ(board, nullptr);
            continue;
        }
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->total, 0);
        // Two of the seven entries survive. A missing or mistyped name only becomes "", but rank
        // and score must be whole numbers that fit 64 signed bits, which rules out "1", 1.5 and
        // 18446744073709551615.
        ASSERT_EQ(board->top.size(), rows);
        if (rows == 2) {
            EXPECT_EQ(board->top[0].name, "");
            EXPECT_EQ(board->top[1].name, "Ann");
            EXPECT_EQ(board->top[1].score, 7);
        }
    }

    // Saved state from storage: an unreadable outbox is logged and left, bad entries are dropped.
    const std::string outboxKey = std::string("online ") + kServer + " outbox";
    const std::string playerKey = std::string("online ") + kServer + " player";
    for (const std::string& text : {std::string("{\"board\":\"level\"}"), deep.substr(0, 50000), std::string("[1,2"), deep}) {
        Device d;
        d.strings.Set(outboxKey, text);
        // The saved state is read at launch, so the text has to be in the store before this second
        // one. The first launch found nothing there and logged nothing, which leaves one line to
        // count.
        d.Launch();
        EXPECT_TRUE(d.online->Outbox().empty());
        EXPECT_EQ(d.log.size(), 1u);
    }
    Device d;
    d.strings.Set(playerKey, R"({"id":"p-77","token":"secret-token-1","name":"Trailblazer 4821","nameSent":5})");
    d.strings.Set(outboxKey, R"([{"board":"level","score":12,"made":1},{"board":"","score":1},{"board":"level","score":1.5},
        {"board":"level"},7,[],{"board":["level"],"score":3},{"board":"level","score":99999999999999999999},{"board":"level","score":1e3},
        {"board":"level","score":13,"made":"yesterday"}])");
    d.Launch();
    EXPECT_TRUE(d.online->HasPlayer());
    // Only the first and the last entry have a named board and a whole score; 1e3 is refused
    // because of its exponent. An unreadable time does not cost the player a score: it becomes 0.
    ASSERT_EQ(d.online->Outbox().size(), 2u);
    EXPECT_EQ(d.online->Outbox()[0].madeAtUtcMillis, 1);
    EXPECT_EQ(d.online->Outbox()[1].score, 13);
    EXPECT_EQ(d.online->Outbox()[1].madeAtUtcMillis, 0);
}

TEST(OnlineLeaderboards, NamesThatAreNotUtf8AreSentAndKeptAsValidText) {
    Device d("Zo\xEB");  // a name in Latin-1 from the command line
    d.SignUp();
    // The rename follows the sign-up by itself. The lone byte EB is not valid UTF-8 and was
    // replaced by U+FFFD before sending; left as it was, the request and the saved player would
    // not be readable JSON.
    const HttpRequest rename = d.server.Answer(200, "{\"name\":\"Zo\xEF\xBF\xBD\"}");
    EXPECT_EQ(rename.body, "{\"name\":\"Zo\xEF\xBF\xBD\"}");
    d.Launch(std::string("Zo\xEB"));
    EXPECT_TRUE(d.online->HasPlayer());  // what was saved reads back
    EXPECT_EQ(d.online->PlayerName(), "Zo\xEF\xBF\xBD");
}

TEST(OnlineLeaderboards, AnUnknownTokenBringsANewPlayerAndTheReportWaitsForIt) {
    Device d;
    d.SignUp();
    d.online->ReportScore(12, "lb.level", nullptr);
    // A 401 discards the player but not the report. After the first wait of one second a new
    // sign-up goes out, and the report follows under the new token.
    d.server.Answer(401, R"({"error":"unknown token"})");
    EXPECT_FALSE(d.online->HasPlayer());
    EXPECT_EQ(d.online->Outbox().size(), 1u);
    d.Wait(1);
    d.server.Answer(201, R"({"id":"p-78","token":"secret-token-2","name":"Trailblazer 9"})");
    const HttpRequest again = d.server.Answer(200, kAccepted);
    EXPECT_EQ(AuthorizationOf(again), "Bearer secret-token-2");
    EXPECT_TRUE(d.online->Outbox().empty());
}

TEST(OnlineLeaderboards, TheChosenNameIsSentOnceAndARefusedOneIsNotAskedAgain) {
    Device d("  Ada  ");
    d.online->SignIn(nullptr);
    d.server.Answer(201, kPlayer);
    const HttpRequest rename = d.server.Answer(200, R"({"name":"Ada"})");
    EXPECT_EQ(rename.method, "PUT");
    EXPECT_EQ(rename.path, "/v1/players/me/name");
    // The name is sent as it was given, and the server's trimmed version becomes PlayerName. The
    // next launch must compare against what was sent: comparing "  Ada  " with "Ada" would send
    // the rename on every start.
    EXPECT_EQ(rename.body, R"({"name":"  Ada  "})");
    EXPECT_EQ(AuthorizationOf(rename), "Bearer secret-token-1");
    EXPECT_EQ(d.online->PlayerName(), "Ada");
    d.Launch("  Ada  ");
    d.online->SignIn(nullptr);
    EXPECT_TRUE(d.server.waiting.empty());

    d.Launch("a name far too long for the board");
    d.online->SignIn(nullptr);
    d.server.Answer(400, R"({"error":"name must be 1-16 characters"})");
    EXPECT_NE(d.log.back().find("refused the name"), std::string::npos);
    d.online->ReportScore(3, "lb.level", nullptr);  // reports go on regardless
    EXPECT_EQ(d.server.NextPath(), "/v1/boards/level/scores");
    d.server.Answer(200, kAccepted);
    // The refused name is remembered across the launch as well, so the same PUT is not repeated.
    d.Launch("a name far too long for the board");
    d.online->SignIn(nullptr);
    EXPECT_TRUE(d.server.waiting.empty());
}

TEST(OnlineLeaderboards, TheTokenAndIdAreNeverLoggedNorSentToAnotherServer) {
    Device d;
    d.SignUp();
    d.online->ReportScore(12, "lb.level", nullptr);
    // Runs through the outcomes that may write to the log: a retry, a refused score, then a failed
    // request for the top rows and a 401 for the player's neighbours.
    d.server.Answer(500, R"({"error":"boom"})");
    d.Wait(1);
    d.server.Answer(400, R"({"error":"bad score"})");
    d.online->ShowLeaderboard("lb.level");
    d.server.Answer(0);
    d.server.Answer(401);

    // The same store, another server: a player of its own; the first one's token never goes
    // there.
    d.Launch(std::nullopt, "http://10.0.0.9:9000/base/");
    d.online->SignIn(nullptr);
    const HttpRequest signUp = d.server.Answer(201, R"({"id":"q-1","token":"other-token","name":"Rover 1"})");
    EXPECT_EQ(signUp.origin, "http://10.0.0.9:9000");
    EXPECT_EQ(signUp.path, "/base/v1/players");
    d.online->ReportScore(40, "lb.level", nullptr);
    EXPECT_EQ(AuthorizationOf(d.server.Answer(200, kAccepted)), "Bearer other-token");
    // Launch clears the waiting requests but not sent, so this list covers both servers.
    for (const HttpRequest& r : d.server.sent) {
        if (r.origin != kServer) {
            EXPECT_EQ(AuthorizationOf(r).find("secret-token-1"), std::string::npos);
        }
    }
    d.Launch();
    // The saved player also outlived the 401 given to the board request above; in these tests only
    // a 401 to a report discards it.
    EXPECT_EQ(d.online->PlayerName(), "Trailblazer 4821");  // each origin keeps its own

    ASSERT_FALSE(d.log.empty());
    for (const std::string& line : d.log) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find("secret-token"), std::string::npos);
        EXPECT_EQ(line.find("other-token"), std::string::npos);
        EXPECT_EQ(line.find("p-77"), std::string::npos);
    }
}

TEST(OnlineLeaderboards, OriginsOfServerAddresses) {
    // The origin is lower-cased and loses its path and query, so different spellings of one server
    // share one saved player. An address with a user name and password, another scheme or no host
    // gives "", which turns the online part off.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
        {"https://Scores.Example.com/api/v1?x", "https://scores.example.com"},
        {"http://user:pw@host/", ""},
        {"ftp://host/", ""},
        {"127.0.0.1:8080", ""},
        {"http://", ""},
    };
    for (const auto& [url, origin] : cases) EXPECT_EQ(OnlineLeaderboardService::OriginOf(url), origin) << url;
    Device d(std::nullopt, "not a server");
    d.online->SignIn(nullptr);
    d.online->ReportScore(1, "lb.level", nullptr);
    EXPECT_TRUE(d.server.sent.empty());
    EXPECT_EQ(d.book.Best("lb.level").size(), 1u);
}

TEST(OnlineLeaderboards, ShowingABoardAsksForTheTopAndThePlayersNeighbours) {
    Device d;
    int shown = 0;
    d.online->SetShowHandler([&](const std::string&) { ++shown; });
    d.SignUp();
    d.online->ShowLeaderboard("lb.daily_3");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(d.online->GlobalScores("lb.daily_3"), nullptr);  // until the server answers
    ASSERT_EQ(d.server.waiting.size(), 2u);
    EXPECT_EQ(d.server.NextPath(), "/v1/boards/daily-2026-12-22/top?limit=10");
    // Taken before any answer, so the later comparison shows that arriving rows raise the version;
    // a screen can compare it to see when to redraw.
    const int version = d.online->GlobalScoresVersion();
    d.server.Answer(200, R"({"board":"daily-2026-12-22","total":40,"entries":[
        {"rank":1,"name":"Ada","score":5000,"at":"2026-12-22T07:10:00Z"},
        {"rank":2,"name":"Bo","score":4000,"at":"2026-12-22T07:20:00Z"}]})");
    EXPECT_EQ(d.server.NextPath(), "/v1/boards/daily-2026-12-22/around/me?above=2&below=2");
    // This path says "me" and not an id, so the server can only know the player by the token.
    EXPECT_EQ(AuthorizationOf(d.server.waiting.front().first), "Bearer secret-token-1");
    d.server.Answer(200, R"({"board":"daily-2026-12-22","total":40,"me":{"rank":31,"name":"Me","score":70},
        "entries":[{"rank":30,"name":"X","score":80},{"rank":31,"name":"Me","score":70}]})");
    const GlobalBoard* board = d.online->GlobalScores("lb.daily_3");
    ASSERT_NE(board, nullptr);
    EXPECT_GT(d.online->GlobalScoresVersion(), version);
    EXPECT_EQ(board->total, 40);
    ASSERT_EQ(board->top.size(), 2u);
    EXPECT_EQ(board->top[0].name, "Ada");
    ASSERT_EQ(board->aroundMe.size(), 2u);
    EXPECT_FALSE(board->aroundMe[0].isMe);
    // The entries carry no mark of their own. Which row is the player's has to come from the
    // reply's "me" object, rank 31 here.
    EXPECT_TRUE(board->aroundMe[1].isMe);

    // A server that stops answering takes everyone's board away: the device's shows again.
    d.online->ShowLeaderboard("lb.daily_3");
    d.server.Answer(503);
    EXPECT_EQ(d.online->GlobalScores("lb.daily_3"), nullptr);
}

// localStorage's shape: one entry holding every string.
class MemoryStorage : public KeyValueStorage {
public:
    std::map<std::string, std::string> items;
    // While set, Write refuses and leaves the items unchanged, like a browser store that is over
    // its quota.
    bool isFull = false;
    std::optional<Entries> ReadAll(std::string_view prefix) override {
        Entries out;
        for (const auto& [k, v] : items) {
            if (k.compare(0, prefix.size(), prefix) == 0) out.emplace_back(k, v);
        }
        return out;
    }
    bool Write(const std::string& key, const std::string& value) override {
        if (isFull) return false;
        items[key] = value;
        return true;
    }
};

TEST(StorageStringStore, KeepsEveryStringInOneEntryAndLeavesAForeignEntryAlone) {
    MemoryStorage storage;
    std::vector<std::string> log;
    auto logTo = [&](const std::string& line) { log.push_back(line); };
    {
        StorageStringStore store(storage, "mt.online", logTo);
        store.Set("a", "1 \"quoted\"\n");
        store.Set("b", "2");
        store.Erase("b");
    }
    EXPECT_EQ(storage.items.size(), 1u);
    // A second store on the same storage shows what was really written, not what the first one
    // held in memory.
    StorageStringStore again(storage, "mt.online", logTo);
    EXPECT_EQ(again.Get("a"), "1 \"quoted\"\n");
    EXPECT_EQ(again.Get("b"), std::nullopt);

    // A valid JSON array, but not the object that the store writes. The store then works in memory
    // only, so it cannot overwrite data that belongs to something else.
    storage.items["mt.online"] = "[1,2]";
    StorageStringStore foreign(storage, "mt.online", logTo);
    EXPECT_FALSE(foreign.IsPersistent());
    foreign.Set("a", "x");
    EXPECT_EQ(foreign.Get("a"), "x");
    EXPECT_EQ(storage.items["mt.online"], "[1,2]");
    EXPECT_EQ(log.size(), 1u);

    storage.items.erase("mt.online");
    storage.isFull = true;
    StorageStringStore full(storage, "mt.online", logTo);
    full.Set("a", "1");
    full.Set("a", "2");
    // One line is from the foreign entry above and one from this store, although both of its
    // writes were refused.
    EXPECT_EQ(log.size(), 2u);  // the refusal, once
    storage.isFull = false;
    // Each write stores the complete set of strings, so this one also saves the value of "a" that
    // was refused earlier.
    full.Set("b", "3");
    EXPECT_NE(storage.items["mt.online"].find("\"a\":\"2\""), std::string::npos);
}

}  // namespace
}  // namespace mt
