#pragma once
// The leaderboard's HTTP+JSON API on cpp-httplib, over Redis (see the README for the routes).
#include <httplib.h>

#include <memory>
#include <set>
#include <string>

#include "server/boards.h"
#include "server/clock.h"
#include "server/redis_link.h"
#include "server/replay_runner.h"
#include "server/scripts.h"

namespace mt::server {

struct ServerOptions {
    std::set<std::string> corsOrigins;  // e.g. "http://127.0.0.1:8080"
    ServerClock clock;
    // How long a write waits for the replica's acknowledgement before it is answered 503.
    int replicaWaitMs = 1000;
    int submissionsPerMinute = 30;
    std::size_t maxBodyBytes = 4096;
    // A daily score that carries its recording: at most this much as received (gzip or plain),
    // and at most this much once unpacked.
    std::size_t maxRecordingBodyBytes = 256 * 1024;
    std::size_t maxUnpackedBodyBytes = 8 * 1024 * 1024;
    // The replayer executable (merge-trails-replay), its limits and how many run at once.
    std::string replayer;
    ReplayLimits replayLimits;
    int replaysAtOnce = 2;
    // A daily score that this many others or more beat would not make the board's top: it is
    // taken without its recording and not replayed (0: no daily score is replayed).
    std::int64_t checkedPlaces = 1000;
};

class LeaderboardServer {
public:
    LeaderboardServer(RedisPool& redis, ServerOptions options);

    httplib::Server& Http() { return http; }
    const ServerClock& Clock() const { return options.clock; }

private:
    void Routes();
    bool RefuseBody(const httplib::Request& req, httplib::Response& res) const;
    void CreatePlayer(const httplib::Request& req, httplib::Response& res);
    void Rename(const httplib::Request& req, httplib::Response& res);
    void Submit(const httplib::Request& req, httplib::Response& res, const std::string& body);
    // Replays a daily score's recording: true when it holds; otherwise the refusal is answered.
    bool Verify(const Board& board, const std::string& playerId, std::int64_t score,
                const std::string& recording, httplib::Response& res);
    void Top(const httplib::Request& req, httplib::Response& res);
    void Around(const httplib::Request& req, httplib::Response& res);
    // Runs a write and its wait for the replica as one pipeline: the script's reply, or nothing
    // (answered 503) when Redis is away or no connected replica acknowledged it in time.
    std::optional<Reply> Write(Command command);

    RedisPool& redis;
    ServerOptions options;
    httplib::Server http;
    Script createPlayer{scripts::kCreatePlayer, ""};
    Script rename{scripts::kRename, ""};
    Script submit{scripts::kSubmit, ""};
    Script enter{scripts::kEnter, ""};
    Script top{scripts::kTop, ""};
    Script around{scripts::kAround, ""};
    ReplaySlots replaySlots;
};

}  // namespace mt::server
