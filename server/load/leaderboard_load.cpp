// The leaderboard's load test: fills one daily board with a million players and measures the
// API under it. Players are written straight into Redis (their token hashes and names, in
// pipelines of a thousand); every score goes through the API, from a few client threads with a
// connection each; then the top ten and around-me are read as often. Not part of the test run:
// server/load/run.sh starts Redis and the server for it (see the README).
#include <hiredis.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/boards.h"
#include "server/clock.h"
#include "server/players.h"
#include "server/redis_link.h"

namespace {

using namespace mt::server;
using Clock = std::chrono::steady_clock;

// Token and id come from the player's number alone, so the hashes stored by CreatePlayers and the
// bearer headers built in main agree without a list of tokens being kept. Player 7 has the token
// "load-player-7" and the id "load7".
std::string TokenOf(long player) { return "load-player-" + std::to_string(player); }
std::string IdOf(long player) { return "load" + std::to_string(player); }

// Port 0 stands for "not given": main prints the usage and ends unless --server sets it.
struct Options {
    std::string host = "127.0.0.1";
    int port = 0;
    RedisAddress redis{"127.0.0.1", 6379};
    long players = 1'000'000;
    int threads = 4;
    long reads = 20'000;
};

// Queues two commands per player and reads their replies batch by batch, so neither side has to
// buffer more than one batch. False means the connection could not be made or broke off on the
// way.
bool CreatePlayers(const Options& options) {
    timeval timeout{10, 0};
    redisContext* context = redisConnectWithTimeout(options.redis.host.c_str(), options.redis.port, timeout);
    if (!context || context->err) return false;
    constexpr long kBatch = 1000;
    for (long first = 0; first < options.players; first += kBatch) {
        const long last = std::min(options.players, first + kBatch);
        for (long p = first; p < last; ++p) {
            const std::string auth = "mt:auth:" + TokenHash(TokenOf(p));
            const std::string id = IdOf(p);
            const std::string player = "mt:player:" + id;
            const std::string name = "Load " + std::to_string(p);
            // Each %b takes a pointer and a size_t length. The command is formatted into the
            // context's output buffer here, so the strings may go out of scope before anything is
            // sent.
            redisAppendCommand(context, "SET %b %b", auth.data(), auth.size(), id.data(), id.size());
            redisAppendCommand(context, "HSET %b name %b", player.data(), player.size(), name.data(), name.size());
        }
        // The first redisGetReply sends the queued commands. Exactly as many replies must be read
        // as commands were queued, or the next batch would read this one's: with 2500 players the
        // last batch holds 500 and reads 1000 replies.
        for (long i = 0; i < 2 * (last - first); ++i) {
            void* reply = nullptr;
            if (redisGetReply(context, &reply) != REDIS_OK) {
                redisFree(context);
                return false;
            }
            freeReplyObject(reply);
        }
    }
    redisFree(context);
    return true;
}

// A thousand leaders above every score the test sends: a daily score outside the top thousand
// is taken without its recording, so the measured submissions never replay (what a replay
// costs is the replayer's own measure).
bool FillTheTop(const Options& options, const std::string& boardName) {
    const auto board = ParseBoard(boardName);
    if (!board) return false;
    timeval timeout{10, 0};
    redisContext* context = redisConnectWithTimeout(options.redis.host.c_str(), options.redis.port, timeout);
    if (!context || context->err) return false;
    std::vector<std::string> args{"ZADD", "mt:board:" + boardName};
    // The 2,000,000 lies above the highest score main sends, 999,999. The leaders share one value
    // but have different names, so they take a thousand places, which matches the default of
    // checkedPlaces; a server run with a larger --replay-top would need more of them.
    const std::string value = std::to_string(SortValue(*board, 2'000'000, WallClockNow()));
    for (int i = 0; i < 1000; ++i) {
        args.push_back(value);
        args.push_back("leader" + std::to_string(i));
    }
    // The pointers are collected only once args is complete, since a growing vector may move its
    // strings. Here that makes 2 + 2 * 1000 = 2002 arguments.
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const auto& a : args) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
    }
    auto* reply = static_cast<redisReply*>(
        redisCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data()));
    // ZADD answers with the number of members added, so a second run on the same board gets 0 and
    // still passes; an error reply has another type and fails.
    const bool ok = reply && reply->type == REDIS_REPLY_INTEGER;
    if (reply) freeReplyObject(reply);
    redisFree(context);
    return ok;
}

// One per client thread and written by that thread alone, so no lock is needed; Report reads them
// after the join.
struct Latencies {
    std::vector<double> ms;
    long failures = 0;
};

// The rate is the number of requests over the wall time of the whole run, not over the summed
// latencies, as the threads overlap. Failed requests count in both the rate and the percentiles.
void Report(const char* what, std::vector<Latencies>& perThread, double seconds) {
    std::vector<double> all;
    long failures = 0;
    for (auto& l : perThread) {
        all.insert(all.end(), l.ms.begin(), l.ms.end());
        failures += l.failures;
    }
    std::sort(all.begin(), all.end());
    // Takes the sample at the rounded-down rank: for 20,000 samples p99 is index 0.99 * 19,999 =
    // 19,799. Needs the sorted vector; without samples it gives 0.
    const auto at = [&](double q) { return all.empty() ? 0.0 : all[static_cast<std::size_t>(q * (all.size() - 1))]; };
    std::printf("%-8s %9zu requests %9.0f /s   p50 %7.3f ms   p99 %7.3f ms   failures %ld\n", what, all.size(),
                static_cast<double>(all.size()) / seconds, at(0.5), at(0.99), failures);
}

// Runs `count` requests split over the threads; `request(client, i)` sends the i-th and says
// whether it was answered 200.
template <typename Request>
void Measure(const char* what, const Options& options, long count, Request request) {
    // Sized before any thread starts and not resized afterwards, so the reference each thread
    // takes to its own element stays valid.
    std::vector<Latencies> perThread(static_cast<std::size_t>(options.threads));
    std::vector<std::thread> threads;
    const auto begin = Clock::now();
    for (int t = 0; t < options.threads; ++t) {
        threads.emplace_back([&, t] {
            // The client belongs to one thread and keeps its connection, so connecting is not paid
            // for again with each request.
            httplib::Client client(options.host, options.port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(30, 0);
            Latencies& mine = perThread[static_cast<std::size_t>(t)];
            // Room for the largest share, so that the vector does not reallocate during the run:
            // 10 requests over 4 threads give thread 0 the numbers 0, 4 and 8, which is 10 / 4 + 1
            // = 3.
            mine.ms.reserve(static_cast<std::size_t>(count / options.threads + 1));
            // Each thread steps by the number of threads from its own index, so every number below
            // count is sent exactly once without a shared counter.
            for (long i = t; i < count; i += options.threads) {
                const auto start = Clock::now();
                const bool ok = request(client, i);
                mine.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                if (!ok) ++mine.failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    Report(what, perThread, std::chrono::duration<double>(Clock::now() - begin).count());
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--server") {
            const auto address = ParseAddress(value.substr(value.find("//") == std::string::npos ? 0 : value.find("//") + 2));
            if (!address) return 2;
            options.host = address->host;
            options.port = address->port;
        } else if (flag == "--redis") {
            if (auto address = ParseAddress(value)) options.redis = *address;
        } else if (flag == "--players") {
            options.players = std::stol(value);
        } else if (flag == "--threads") {
            options.threads = std::stoi(value);
        } else if (flag == "--reads") {
            options.reads = std::stol(value);
        }
    }
    if (options.port == 0) {
        std::cerr << "usage: merge-trails-leaderboard-load --server http://127.0.0.1:PORT --redis HOST:PORT "
                     "[--players N] [--threads T] [--reads N]\n";
        return 2;
    }
    if (!InitialiseCrypto()) return 1;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The name is worked out once, so a run that crosses into the next day stays on one board.
    const std::string board = DailyBoardName(ChallengeDayCounter(WallClockNow()));
    std::printf("board %s, %ld players, %d client threads\n", board.c_str(), options.players, options.threads);

    const auto created = Clock::now();
    // Both must be done before the first submission: the players so that their tokens are known,
    // the leaders so that the scores fall outside the checked places.
    if (!CreatePlayers(options) || !FillTheTop(options, board)) {
        std::cerr << "could not write the players into Redis\n";
        return 1;
    }
    std::printf("players written into Redis in %.1f s\n",
                std::chrono::duration<double>(Clock::now() - created).count());

    // Scatters the scores so that they don't arrive in rising order: player 1 gets 435,761 and
    // player 2 gets 871,522. The multiplier shares no factor with 1,000,000, so the first million
    // players get a million different scores.
    const auto scoreOf = [](long p) { return static_cast<long>((p * 2654435761L) % 1'000'000L); };
    const auto bearer = [](long p) { return httplib::Headers{{"Authorization", "Bearer " + TokenOf(p)}}; };
    Measure("submit", options, options.players, [&](httplib::Client& client, long p) {
        const auto result = client.Post("/v1/boards/" + board + "/scores", bearer(p),
                                        "{\"score\": " + std::to_string(scoreOf(p)) + "}", "application/json");
        return result && result->status == 200;
    });
    Measure("top", options, options.reads, [&](httplib::Client& client, long) {
        const auto result = client.Get("/v1/boards/" + board + "/top?limit=10");
        return result && result->status == 200;
    });
    // The fixed seed picks the same players on each run with the same counts. They are drawn
    // beforehand because the generator must not be shared between threads, and so that drawing is
    // not timed.
    std::mt19937_64 random(7);
    std::vector<long> who(static_cast<std::size_t>(options.reads));
    for (auto& p : who) p = static_cast<long>(random() % static_cast<std::uint64_t>(options.players));
    Measure("around", options, options.reads, [&](httplib::Client& client, long i) {
        const auto result = client.Get("/v1/boards/" + board + "/around/me?above=5&below=5",
                                       bearer(who[static_cast<std::size_t>(i)]));
        return result && result->status == 200;
    });
    return 0;
}
