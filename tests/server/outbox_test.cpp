// The game's outbox against the real leaderboard server: scores made while nothing listens at
// the server's address wait on the device, arrive once redis-server and merge-trails-server are
// up there, each exactly once (a daily one with its attempt's recording, replayed there), and a
// game killed after they arrived sends none of them again. And what a daily report looks like
// on the wire: gzip, with the recording inside.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "platform/http_worker_transport.h"
#include "platform/local_leaderboard_service.h"
#include "platform/manual_clock.h"
#include "platform/memory_score_book.h"
#include "platform/online_leaderboard_service.h"
#include "platform/string_store.h"
#include "platform/utc_time.h"
#include "server/attempt_seeds.h"
#include "tests/server/fake_recording.h"
#include "tests/server/server_processes.h"

namespace mt::server::testing {
namespace {

using json = nlohmann::json;

constexpr const char* kMorning = "2026-12-22T08:00:00Z";
constexpr const char* kDailyBoard = "daily-2026-12-22";
constexpr const char* kDay = "2026-12-22";

// One launch of the game's leaderboards: the device's boards, HTTP on the worker thread, and the
// online service on a clock the test moves (so a retry is due when the test says).
struct Launch {
    Launch(const std::string& url, StringStore& strings) {
        OnlineLeaderboardOptions o;
        o.serverUrl = url;
        o.playerName = "Ada";
        o.boardName = [](const std::string& id) { return id == "level" ? std::string("level") : std::string(kDailyBoard); };
        online.emplace(local, strings, transport, clock, std::move(o));
        // The attempt's recording, as the game's recorder would give it: of the player the
        // server knows.
        online->SetRecordingSource([this](std::string_view, long long score) {
            FakeRecording recording;
            recording.day = kDay;
            recording.playerId = online->PlayerId();
            recording.seed = ExpectedAttemptSeed(recording.day, recording.playerId, recording.attempt);
            recording.dailyScore = score;
            // A recording is frames of the same few commands: it packs well.
            recording.padding = std::string(400, 'f');
            return recording.Text();
        });
    }
    ~Launch() { online.reset(); }

    // Frames until `done` holds (real time, generously): every due retry is made due at once.
    bool TickUntil(const std::function<bool()>& done) {
        return WaitUntil(
            [&] {
                for (int i = 0; i < 25; ++i) {
                    if (online->NextTryAtUtcMillis() > clock.NowUtcMillis()) {
                        clock.SetUtcMillis(online->NextTryAtUtcMillis());
                    }
                    online->Tick();
                    if (done()) return true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                return false;
            },
            std::chrono::seconds(30));
    }
    // Frames until every request sent has its answer.
    bool Settle() {
        return WaitUntil(
            [&] {
                online->Tick();
                return transport.Outstanding() == 0;
            },
            std::chrono::seconds(30));
    }

    ManualClock clock{ParseIsoUtc(kMorning).value_or(0)};
    MemoryScoreBook book;
    LocalLeaderboardService local{book, clock};
    HttpWorkerTransport transport{2, 5};
    std::optional<OnlineLeaderboardService> online;
};

json Top(int port, const std::string& board) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    const auto result = client.Get(("/v1/boards/" + board + "/top?limit=10").c_str());
    if (!result || result->status != 200) return nullptr;
    return json::parse(result->body, nullptr, false);
}

// How many scores the server has taken from its only player in the last minute: every
// accepted submission counts once there, a best kept or not.
int Submissions(int redisPort) {
    const auto keys = RedisCall(redisPort, {"KEYS", "mt:rate:*"});
    if (!keys || keys->empty()) return 0;
    const std::string key = keys->substr(0, keys->find('\n'));
    const auto count = RedisCall(redisPort, {"ZCARD", key});
    return count ? std::stoi(*count) : -1;
}

TEST(OutboxAgainstTheServer, ScoresMadeWhileItIsDownArriveOnceAndAreNotSentAgainAfterAKill) {
    TempDir dir;
    // The server's address is fixed before anything listens there.
    const int port = FreePort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    MemoryStringStore strings;
    RedisNode redis(FreePort(), dir.Path() / "redis");
    ServerNode server;
    redis.Start();
    const std::vector<std::string> flags{"--listen", "127.0.0.1:" + std::to_string(port), "--redis",
                                         "127.0.0.1:" + std::to_string(redis.port), "--now", kMorning};
    {
        // Signed up once, so that the attempts played offline are of a player the server knows.
        Launch game(url, strings);
        server.Start(dir.Path(), flags);
        game.online->SignIn(nullptr);
        ASSERT_TRUE(game.TickUntil([&] { return game.online->HasPlayer(); }));
        server.Stop();
    }
    {
        Launch game(url, strings);
        game.online->SignIn(nullptr);
        game.online->ReportScore(13, "level", nullptr);
        game.online->ReportScore(900, "daily", nullptr);
        game.online->ReportScore(1240, "daily", nullptr);
        ASSERT_TRUE(game.Settle());
        EXPECT_EQ(game.online->Outbox().size(), 3u);
        EXPECT_GT(game.online->NextTryAtUtcMillis(), 0);

        server.Start(dir.Path(), flags);
        ASSERT_EQ(server.url, url);
        ASSERT_TRUE(game.TickUntil([&] { return game.online->Outbox().empty(); }))
            << game.online->Outbox().size() << " scores still unsent";
        EXPECT_EQ(game.online->PlayerName(), "Ada");
    }
    const json level = Top(port, "level");
    ASSERT_TRUE(level.is_object());
    EXPECT_EQ(level["total"], 1);
    ASSERT_EQ(level["entries"].size(), 1u);
    EXPECT_EQ(level["entries"][0]["name"], "Ada");
    EXPECT_EQ(level["entries"][0]["score"], 13);
    const json daily = Top(port, kDailyBoard);
    ASSERT_TRUE(daily.is_object());
    EXPECT_EQ(daily["total"], 1);
    ASSERT_EQ(daily["entries"].size(), 1u);
    EXPECT_EQ(daily["entries"][0]["name"], "Ada");
    EXPECT_EQ(daily["entries"][0]["score"], 1240);
    EXPECT_EQ(Submissions(redis.port), 3);

    // The game was killed after the answers came: the next launch, on the same store, is the
    // same player with an empty outbox, and only its own new score goes out.
    Launch next(url, strings);
    EXPECT_TRUE(next.online->HasPlayer());
    EXPECT_TRUE(next.online->Outbox().empty());
    next.online->SignIn(nullptr);
    ASSERT_TRUE(next.Settle());
    next.online->ReportScore(14, "level", nullptr);
    ASSERT_TRUE(next.TickUntil([&] { return next.online->Outbox().empty() && next.transport.Outstanding() == 0; }));
    EXPECT_EQ(Submissions(redis.port), 4);
    const json after = Top(port, "level");
    ASSERT_TRUE(after.is_object());
    EXPECT_EQ(after["total"], 1);
    EXPECT_EQ(after["entries"][0]["score"], 14);
    EXPECT_EQ(Top(port, kDailyBoard)["total"], 1);
}

TEST(OutboxOnTheWire, ADailyReportGoesGzipWithItsRecordingAndALevelOneGoesPlain) {
    struct Seen {
        std::string path, encoding;
        std::size_t received = 0;
        std::string body;  // as cpp-httplib unpacked it
    };
    std::mutex mutex;
    std::vector<Seen> seen;
    httplib::Server fake;
    fake.Post("/v1/players", [](const httplib::Request&, httplib::Response& res) {
        res.status = 201;
        res.set_content(R"({"id":"p-1","token":"t-1","name":"Rover"})", "application/json");
    });
    fake.Post(R"(/v1/boards/([^/]+)/scores)", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        seen.push_back({req.path, req.get_header_value("Content-Encoding"),
                        static_cast<std::size_t>(std::stoul(req.get_header_value("Content-Length"))), req.body});
        res.set_content(R"({"best":1,"rank":1,"total":1})", "application/json");
    });
    const int port = fake.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread listening([&] { fake.listen_after_bind(); });
    MemoryStringStore strings;
    {
        Launch game("http://127.0.0.1:" + std::to_string(port), strings);
        game.online->SignIn(nullptr);
        ASSERT_TRUE(game.TickUntil([&] { return game.online->HasPlayer(); }));
        game.online->ReportScore(13, "level", nullptr);
        game.online->ReportScore(1240, "daily", nullptr);
        EXPECT_TRUE(game.TickUntil([&] { return game.online->Outbox().empty(); }));
    }
    fake.stop();
    listening.join();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/v1/boards/level/scores");
    EXPECT_EQ(seen[0].encoding, "");
    EXPECT_EQ(seen[0].body, R"({"score":13})");
    EXPECT_EQ(seen[1].path, std::string("/v1/boards/") + kDailyBoard + "/scores");
    EXPECT_EQ(seen[1].encoding, "gzip");
    EXPECT_LT(seen[1].received, seen[1].body.size());
    const json body = json::parse(seen[1].body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << seen[1].body;
    EXPECT_EQ(body["score"], 1240);
    FakeRecording recording;
    recording.day = kDay;
    recording.playerId = "p-1";
    recording.seed = ExpectedAttemptSeed(kDay, "p-1", 1);
    recording.dailyScore = 1240;
    recording.padding = std::string(400, 'f');
    EXPECT_EQ(body["recording"], recording.Text());
}

}  // namespace
}  // namespace mt::server::testing
