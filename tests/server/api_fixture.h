#pragma once
// The fixture of the API tests: one redis-server for the suite, a fresh merge-trails-server and
// an empty Redis for each test, and requests to it as JSON.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/attempt_seeds.h"
#include "tests/server/fake_recording.h"
#include "tests/server/server_processes.h"

namespace mt::server::testing {

using json = nlohmann::json;

// The server's clock in most cases: the challenge day of 25 December 2026 is open.
constexpr const char* kChristmasNoon = "2026-12-25T12:00:00Z";

struct Answer {
    int status = 0;
    json body;
    httplib::Headers headers;
};

class Api : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new TempDir();
        redis = new RedisNode(FreePort(), dir->Path() / "redis");
        redis->Start();
    }
    static void TearDownTestSuite() {
        delete redis;  // kills it by its pid
        delete dir;
        redis = nullptr;
        dir = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(RedisCall(redis->port, {"FLUSHALL"}));
        StartServer(kChristmasNoon);
    }
    void TearDown() override { server.Stop(); }

    void StartServer(const std::string& now, std::vector<std::string> extra = {}) {
        server.Stop();
        std::vector<std::string> flags{"--redis", "127.0.0.1:" + std::to_string(redis->port), "--now", now};
        flags.insert(flags.end(), extra.begin(), extra.end());
        server.Start(dir->Path(), flags);
    }

    Answer Send(const std::string& method, const std::string& path, const std::string& body = "",
                const std::string& token = "", httplib::Headers headers = {}) {
        httplib::Client client("127.0.0.1", server.port);
        client.set_read_timeout(10, 0);
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        httplib::Result result = method == "POST"  ? client.Post(path.c_str(), headers, body, "application/json")
                                 : method == "PUT"   ? client.Put(path.c_str(), headers, body, "application/json")
                                 : method == "OPTIONS" ? client.Options(path.c_str(), headers)
                                                       : client.Get(path.c_str(), headers);
        if (!result) return {};
        Answer answer{result->status, json::parse(result->body, nullptr, false), result->headers};
        return answer;
    }

    struct Player {
        std::string id, token, name;
    };
    Player NewPlayer(const std::string& name = "") {
        const Answer created = Send("POST", "/v1/players");
        EXPECT_EQ(created.status, 201);
        Player player{created.body.value("id", ""), created.body.value("token", ""), created.body.value("name", "")};
        if (!name.empty()) {
            EXPECT_EQ(Send("PUT", "/v1/players/me/name", json{{"name", name}}.dump(), player.token).status, 200);
            player.name = name;
        }
        return player;
    }
    // An honest recording of the player's first attempt of a challenge day that scores `score`.
    static FakeRecording HonestRecording(const Player& player, const std::string& day, long long score) {
        FakeRecording recording;
        recording.day = day;
        recording.playerId = player.id;
        recording.attempt = 1;
        recording.seed = ExpectedAttemptSeed(day, player.id, 1);
        recording.dailyScore = score;
        return recording;
    }
    Answer SubmitBody(const Player& player, const std::string& board, const json& body,
                      httplib::Headers headers = {}) {
        return Send("POST", "/v1/boards/" + board + "/scores", body.dump(), player.token, std::move(headers));
    }
    // A score as the game sends it: a daily one with the recording of the attempt that made it.
    Answer Submit(const Player& player, const std::string& board, std::int64_t score) {
        json body{{"score", score}};
        if (board.rfind("daily-", 0) == 0) body["recording"] = HonestRecording(player, board.substr(6), score).Text();
        return SubmitBody(player, board, body);
    }

    static void ExpectError(const Answer& answer, int status) {
        EXPECT_EQ(answer.status, status);
        ASSERT_TRUE(answer.body.is_object());
        EXPECT_TRUE(answer.body.contains("error") && answer.body["error"].is_string()) << answer.body.dump();
    }

    inline static TempDir* dir = nullptr;
    inline static RedisNode* redis = nullptr;
    ServerNode server;
};

}  // namespace mt::server::testing
