#pragma once
// The leaderboard's HTTP+JSON API on cpp-httplib, over Redis (see the README for the routes).
#include <httplib.h>

#include <memory>
#include <set>
#include <string>

#include "server/clock.h"
#include "server/redis_link.h"
#include "server/scripts.h"

namespace mt::server {

struct ServerOptions {
    std::set<std::string> corsOrigins;  // e.g. "http://127.0.0.1:8080"
    ServerClock clock;
    // How long a write waits for the replica's acknowledgement before it is answered 503.
    int replicaWaitMs = 1000;
    int submissionsPerMinute = 30;
    std::size_t maxBodyBytes = 4096;
};

class LeaderboardServer {
public:
    LeaderboardServer(RedisPool& redis, ServerOptions options);

    httplib::Server& Http() { return http; }
    const ServerClock& Clock() const { return options.clock; }

private:
    void Routes();
    void CreatePlayer(const httplib::Request& req, httplib::Response& res);
    void Rename(const httplib::Request& req, httplib::Response& res);
    void Submit(const httplib::Request& req, httplib::Response& res);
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
    Script top{scripts::kTop, ""};
    Script around{scripts::kAround, ""};
};

}  // namespace mt::server
