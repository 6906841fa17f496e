#pragma once
// The server's link to Redis: a pool of hiredis connections to the primary, found directly
// (--redis) or through Sentinels (--sentinel), found again after a connection breaks (a
// failover). Each request sends its commands as one pipeline: one round trip.
#include <hiredis.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mt::server {

struct RedisAddress {
    std::string host;
    int port = 0;
};

// "HOST:PORT" with a port in 1..65535.
std::optional<RedisAddress> ParseAddress(const std::string& text);

struct RedisConfig {
    std::optional<RedisAddress> direct;
    std::vector<RedisAddress> sentinels;
    std::string masterName = "merge-trails";
    int timeoutMs = 2000;
};

struct ReplyDeleter {
    void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

// A Lua script run by EVALSHA (loaded on every new connection; sent whole when Redis has lost it).
struct Script {
    std::string source;
    std::string sha;  // filled in by RedisPool once a connection has loaded it
};

struct Command {
    std::vector<std::string> args;
    const Script* script = nullptr;  // set when args[0] is "EVALSHA"
};

Command EvalScript(const Script& script, const std::vector<std::string>& keys,
                   const std::vector<std::string>& args);
Command Plain(std::vector<std::string> args);

class RedisPool {
public:
    explicit RedisPool(RedisConfig config);
    ~RedisPool();
    RedisPool(const RedisPool&) = delete;
    RedisPool& operator=(const RedisPool&) = delete;

    // Computes the script's SHA1 (through Redis, at the first connection).
    void Register(Script& script);

    // Sends the commands as one pipeline and returns every reply, in order. Nothing when Redis
    // cannot be reached or answers as a replica or while loading: the connection is dropped,
    // and the primary found again, once more at once and then at the next call.
    std::optional<std::vector<Reply>> Pipeline(const std::vector<Command>& commands);

    // Replicas connected to the primary at the last look (at a connection, and at each write's
    // ROLE); NoteRole reads a ROLE reply and returns the count.
    int ConnectedReplicas() const { return connectedReplicas.load(); }
    std::size_t NoteRole(const redisReply* role);

private:
    struct Connection;
    std::unique_ptr<Connection> Acquire();
    void Release(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> Connect();
    std::optional<RedisAddress> FindPrimary();
    std::optional<std::vector<Reply>> RunOn(Connection& connection, const std::vector<Command>& commands,
                                            bool& isBroken);

    RedisConfig config;
    std::mutex mutex;
    std::vector<std::unique_ptr<Connection>> idle;
    std::vector<Script*> scripts;
    std::atomic<int> connectedReplicas{1};
};

}  // namespace mt::server
