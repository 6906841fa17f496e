// Connections to the Redis primary, found through Sentinels after a failover.
#include "server/redis_link.h"

#include <sys/time.h>

#include <charconv>
#include <cstring>

namespace mt::server {

namespace {

// Runs pipelines of commands on pooled hiredis connections and replaces those connections when
// they break. Pipeline takes an idle connection or opens one, has RunOn send the commands and read
// their replies, then returns the connection to the pool or drops it. Opening one means finding
// the primary, confirming its role and loading the registered scripts. One mutex guards the idle
// list, the script list and the script digests; it is not held during network calls, so a slow
// Redis doesn't block other threads at the lock.
timeval ToTimeval(int ms) {
    timeval tv{};
    tv.tv_sec = ms / 1000;
    // 2500 ms becomes 2 s and 500000 µs; the remainder keeps tv_usec below one million.
    tv.tv_usec = (ms % 1000) * 1000;
    return tv;
}

struct ContextDeleter {
    void operator()(redisContext* context) const { redisFree(context); }
};
using Context = std::unique_ptr<redisContext, ContextDeleter>;

// The same timeout bounds the connection attempt and, through redisSetTimeout, each later read and
// write.
Context ConnectTo(const RedisAddress& address, int timeoutMs) {
    Context context{redisConnectWithTimeout(address.host.c_str(), address.port, ToTimeval(timeoutMs))};
    // hiredis can return a context that only carries an error, so both cases are checked; the
    // deleter frees such a context.
    if (!context || context->err) return nullptr;
    if (redisSetTimeout(context.get(), ToTimeval(timeoutMs)) != REDIS_OK) return nullptr;
    return context;
}

// Sends one command and waits for its reply; the result is null when the connection fails.
// Explicit lengths let arguments contain zero bytes. The pointers borrow from `args`, which
// outlives the call.
Reply Run(redisContext* context, const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const auto& a : args) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
    }
    return Reply{static_cast<redisReply*>(
        redisCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data()))};
}

// Matches error replies only, so ordinary data that begins with the same word is not mistaken for
// an error.
bool StartsWith(const redisReply* reply, const char* prefix) {
    return reply && reply->type == REDIS_REPLY_ERROR && reply->str &&
           std::strncmp(reply->str, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

std::optional<RedisAddress> ParseAddress(const std::string& text) {
    // Searching from the right leaves earlier colons to the host: "::1:6379" gives host "::1" and
    // port 6379.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    int port = 0;
    const char* begin = text.data() + colon + 1;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, port);
    // Requiring ptr to reach the end refuses trailing text such as "6379x"; an empty port already
    // fails in from_chars.
    if (ec != std::errc{} || ptr != end || port < 1 || port > 65535) return std::nullopt;
    return RedisAddress{text.substr(0, colon), port};
}

// Redis uses the key count to split keys from arguments: two keys and one argument give EVALSHA,
// "", "2", k1, k2, a1. The command keeps a pointer to the script, which must outlive it.
Command EvalScript(const Script& script, const std::vector<std::string>& keys,
                   const std::vector<std::string>& args) {
    // The digest goes in when the command is sent (RedisPool knows it once a connection has loaded it).
    Command command{{"EVALSHA", "", std::to_string(keys.size())}, &script};
    command.args.insert(command.args.end(), keys.begin(), keys.end());
    command.args.insert(command.args.end(), args.begin(), args.end());
    return command;
}

Command Plain(std::vector<std::string> args) { return Command{std::move(args), nullptr}; }

struct RedisPool::Connection {
    Context context;
};

RedisPool::RedisPool(RedisConfig config) : config(std::move(config)) {}

// Defined here, where Connection is complete, because destroying the idle list needs its full
// type.
RedisPool::~RedisPool() = default;

// Keeps a pointer, so the script must outlive the pool and stay at the same address.
void RedisPool::Register(Script& script) {
    std::lock_guard lock(mutex);
    scripts.push_back(&script);
}

// A direct address bypasses the Sentinels. Otherwise they are asked in order, and one that is
// unreachable or gives an unusable answer is skipped.
std::optional<RedisAddress> RedisPool::FindPrimary() {
    if (config.direct) return config.direct;
    for (const auto& sentinel : config.sentinels) {
        Context context = ConnectTo(sentinel, config.timeoutMs);
        if (!context) continue;
        Reply reply = Run(context.get(), {"SENTINEL", "get-master-addr-by-name", config.masterName});
        if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements != 2) continue;
        const redisReply* host = reply->element[0];
        const redisReply* port = reply->element[1];
        if (host->type != REDIS_REPLY_STRING || port->type != REDIS_REPLY_STRING) continue;
        // Joining the parts again lets ParseAddress apply its port checks to the Sentinel's
        // answer.
        if (auto address = ParseAddress(std::string(host->str, host->len) + ":" + std::string(port->str, port->len))) {
            return address;
        }
    }
    return std::nullopt;
}

std::unique_ptr<RedisPool::Connection> RedisPool::Connect() {
    const auto address = FindPrimary();
    if (!address) return nullptr;
    Context context = ConnectTo(*address, config.timeoutMs);
    if (!context) return nullptr;
    // A Sentinel may still name a primary that has just been turned into a replica.
    Reply role = Run(context.get(), {"ROLE"});
    if (!role || role->type != REDIS_REPLY_ARRAY || role->elements < 1 ||
        role->element[0]->type != REDIS_REPLY_STRING || std::string(role->element[0]->str) != "master") {
        return nullptr;
    }
    NoteRole(role.get());
    std::vector<Script*> toLoad;
    {
        // The list is copied so that the lock is free during the loading round trips.
        std::lock_guard lock(mutex);
        toLoad = scripts;
    }
    for (Script* script : toLoad) {
        Reply sha = Run(context.get(), {"SCRIPT", "LOAD", script->source});
        if (!sha || sha->type != REDIS_REPLY_STRING) return nullptr;
        // Other threads may be reading this digest in RunOn, which takes the same mutex.
        std::lock_guard lock(mutex);
        script->sha.assign(sha->str, sha->len);  // the same digest every time
    }
    auto connection = std::make_unique<Connection>();
    connection->context = std::move(context);
    return connection;
}

// A null reply or one without a replica list stores 0, replacing the earlier count.
std::size_t RedisPool::NoteRole(const redisReply* role) {
    // ROLE on a primary: {"master", offset, {{host, port, offset}, ...}}.
    std::size_t replicas = 0;
    if (role && role->type == REDIS_REPLY_ARRAY && role->elements >= 3 &&
        role->element[2]->type == REDIS_REPLY_ARRAY) {
        replicas = role->element[2]->elements;
    }
    connectedReplicas.store(static_cast<int>(replicas));
    return replicas;
}

// The lock ends before Connect, which waits on the network and takes the mutex itself.
std::unique_ptr<RedisPool::Connection> RedisPool::Acquire() {
    {
        std::lock_guard lock(mutex);
        if (!idle.empty()) {
            auto connection = std::move(idle.back());
            idle.pop_back();
            return connection;
        }
    }
    return Connect();
}

void RedisPool::Release(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(mutex);
    idle.push_back(std::move(connection));
}

// Tries the pipeline with digests first and, if Redis answers NOSCRIPT, once more with whole
// script sources. With isBroken set, the caller must not reuse the connection, as unread replies
// may remain on it.
std::optional<std::vector<Reply>> RedisPool::RunOn(Connection& connection, const std::vector<Command>& commands,
                                                   bool& isBroken) {
    redisContext* context = connection.context.get();
    const auto send = [&](bool wholeScripts) {
        for (const auto& command : commands) {
            // Works on a copy, since each round fills in the first two arguments differently.
            std::vector<std::string> args = command.args;
            if (command.script && args.size() >= 2) {
                if (wholeScripts) {
                    args[0] = "EVAL";
                    args[1] = command.script->source;
                } else {
                    std::lock_guard lock(mutex);
                    args[1] = command.script->sha;
                }
            }
            std::vector<const char*> argv;
            std::vector<std::size_t> lengths;
            for (const auto& a : args) {
                argv.push_back(a.data());
                lengths.push_back(a.size());
            }
            // This only formats the command into hiredis's output buffer, so the local arrays may
            // go at the end of each pass; redisGetReply does the sending.
            if (redisAppendCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data()) !=
                REDIS_OK) {
                return false;
            }
        }
        return true;
    };
    const auto receive = [&]() -> std::optional<std::vector<Reply>> {
        std::vector<Reply> replies;
        // One reply is read per command before any is judged, which leaves the stream empty for a
        // second round.
        for (std::size_t i = 0; i < commands.size(); ++i) {
            void* raw = nullptr;
            if (redisGetReply(context, &raw) != REDIS_OK || !raw) return std::nullopt;
            replies.emplace_back(static_cast<redisReply*>(raw));
        }
        return replies;
    };
    for (bool wholeScripts : {false, true}) {
        if (!send(wholeScripts)) break;
        auto replies = receive();
        if (!replies) break;
        bool lostScript = false;
        for (const auto& reply : *replies) {
            // These errors mean this server can't serve as primary now. Other errors, such as a
            // failing script, go back to the caller as ordinary replies.
            if (StartsWith(reply.get(), "READONLY") || StartsWith(reply.get(), "LOADING") ||
                StartsWith(reply.get(), "MASTERDOWN")) {
                isBroken = true;
                return std::nullopt;
            }
            // A script did not run: nothing of that pipeline changed anything that matters
            // (what follows a script only waits or reads), so it is sent again with the scripts.
            if (StartsWith(reply.get(), "NOSCRIPT")) lostScript = true;
        }
        if (!lostScript) return replies;
    }
    isBroken = true;
    return std::nullopt;
}

// Makes at most two attempts, without a pause between them; the second sends the whole pipeline
// again.
std::optional<std::vector<Reply>> RedisPool::Pipeline(const std::vector<Command>& commands) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto connection = Acquire();
        if (!connection) continue;
        bool isBroken = false;
        auto replies = RunOn(*connection, commands, isBroken);
        if (!isBroken) {
            Release(std::move(connection));
            return replies;
        }
        // A broken connection is dropped; pooled ones are likely broken the same way (the
        // primary went away), so they go too and the next connection asks the Sentinels again.
        std::lock_guard lock(mutex);
        // Connections that other threads are using aren't in this list and are judged by their own
        // Pipeline calls.
        idle.clear();
    }
    return std::nullopt;
}

}  // namespace mt::server
