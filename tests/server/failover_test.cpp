// A primary, a replica and three Sentinels on loopback: the primary is killed under a steady
// trickle of submissions; writes resume and no submission answered 200 is lost.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "tests/server/server_processes.h"

namespace mt::server::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kMaster = "merge-trails";

// How many of a Sentinel's lines of SENTINEL <what> name entries (each entry is a flat list of
// field, value pairs, so count the "name" fields).
int CountEntries(int sentinelPort, const std::string& what) {
    const auto text = RedisCall(sentinelPort, {"SENTINEL", what, kMaster});
    if (!text) return -1;
    std::istringstream lines(*text);
    int count = 0;
    for (std::string line; std::getline(lines, line);) count += line == "name";
    return count;
}

TEST(Failover, WritesResumeAndNoAnsweredSubmissionIsLost) {
    TempDir dir;
    RedisNode primary(FreePort(), dir.Path() / "primary");
    primary.Start();
    RedisNode replica(FreePort(), dir.Path() / "replica");
    replica.Start(primary.port);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto info = RedisCall(replica.port, {"INFO", "replication"});
            return info && info->find("master_link_status:up") != std::string::npos;
        },
        30s));
    std::vector<SentinelNode> sentinels(3);
    for (auto& sentinel : sentinels) sentinel.Start(dir.Path(), primary.port, kMaster);
    // A failover needs the Sentinels to know the replica and each other (they meet through the
    // primary every 2 s).
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (auto& s : sentinels) {
                if (CountEntries(s.port, "replicas") != 1 || CountEntries(s.port, "sentinels") != 2) return false;
            }
            return true;
        },
        60s));

    ServerNode server;
    std::vector<std::string> flags{"--master-name", kMaster};
    for (auto& s : sentinels) flags.insert(flags.end(), {"--sentinel", "127.0.0.1:" + std::to_string(s.port)});
    server.Start(dir.Path(), flags);
    httplib::Client client("127.0.0.1", server.port);
    client.set_read_timeout(10, 0);
    client.set_connection_timeout(5, 0);

    // Forty players, each under the rate limit at ten submissions a second in all.
    constexpr int kPlayers = 40;
    std::vector<std::string> tokens;
    for (int i = 0; i < kPlayers; ++i) {
        const auto created = client.Post("/v1/players");
        ASSERT_TRUE(created && created->status == 201);
        tokens.push_back(json::parse(created->body)["token"]);
        const auto renamed = client.Put("/v1/players/me/name", {{"Authorization", "Bearer " + tokens.back()}},
                                        json{{"name", "p" + std::to_string(i)}}.dump(), "application/json");
        ASSERT_TRUE(renamed && renamed->status == 200);
    }

    std::map<std::string, std::int64_t> answered;  // name -> highest score answered 200
    int sent = 0;
    const auto submitOne = [&] {
        const int player = sent % kPlayers;
        const int score = ++sent;
        const auto result =
            client.Post("/v1/boards/level/scores", {{"Authorization", "Bearer " + tokens[static_cast<std::size_t>(player)]}},
                        json{{"score", score}}.dump(), "application/json");
        const bool ok = result && result->status == 200;
        if (ok) answered["p" + std::to_string(player)] = score;
        if (result && result->status != 200) {
            EXPECT_EQ(result->status, 503) << result->body;
        }
        std::this_thread::sleep_for(100ms);
        return ok;
    };
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(submitOne());

    const auto killedAt = std::chrono::steady_clock::now();
    primary.Stop(SIGKILL);
    int failed = 0;
    while (submitOne() == false || failed == 0) {
        ++failed;
        ASSERT_LT(std::chrono::steady_clock::now() - killedAt, 20s) << "writes did not resume";
    }
    const auto resumedAfter = std::chrono::steady_clock::now() - killedAt;
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(submitOne());
    std::cout << "writes resumed " << std::chrono::duration_cast<std::chrono::milliseconds>(resumedAfter).count()
              << " ms after the kill, " << failed << " submissions refused meanwhile\n";

    const auto top = client.Get("/v1/boards/level/top?limit=100");
    ASSERT_TRUE(top && top->status == 200);
    std::map<std::string, std::int64_t> kept;
    const json board = json::parse(top->body);
    for (const auto& entry : board["entries"]) kept[entry["name"].get<std::string>()] = entry["score"].get<std::int64_t>();
    for (const auto& [name, score] : answered) EXPECT_GE(kept[name], score) << name << " lost a score";

    // The server's log names no token, even through the errors of the failover.
    std::ifstream log(server.log);
    const std::string text{std::istreambuf_iterator<char>(log), {}};
    for (const auto& token : tokens) EXPECT_EQ(text.find(token), std::string::npos);
    EXPECT_EQ(text.find("Bearer"), std::string::npos);
}

}  // namespace
}  // namespace mt::server::testing
