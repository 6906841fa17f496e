// merge-trails-server: the online leaderboards over Redis. See the README for the flags and the API.
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <cstring>
#include <fstream>
#include <iostream>
#include <thread>

#include "server/attempt_seeds.h"
#include "server/leaderboard_server.h"
#include "server/players.h"

namespace {

using namespace mt::server;

constexpr const char* kUsage =
    "usage: merge-trails-server [--listen HOST:PORT] (--redis HOST:PORT | --sentinel HOST:PORT... "
    "[--master-name NAME])\n"
    "       [--cors-origin ORIGIN]... [--now ISO8601] [--pid-file FILE] [--replica-wait-ms MS]\n"
    "       [--replayer PATH] [--replay-timeout-ms MS] [--replay-cpu-seconds S] [--replay-memory-mb MB]\n"
    "       [--replays N] [--replay-top N]\n";

// The replayer's default place: beside this executable.
std::string BesideThisProgram(const std::string& name) {
    // The link names the running executable whatever the working directory or argv[0], so
    // /opt/mt/merge-trails-server gives /opt/mt/merge-trails-replay. If it can't be read, the bare
    // name is returned.
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return name;
    return (self.parent_path() / name).string();
}

// A whole number from `low` to `high`, or nothing.
std::optional<long long> WholeNumber(const std::string& text, long long low, long long high) {
    long long value = 0;
    // from_chars doesn't throw and skips no spaces. The end check refuses trailing text, so "10ms"
    // fails at the "m"; an empty text or a number too large for long long comes back as an error
    // code.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// Returns the exit status, so that main can write "return Usage(...)": 2 for a bad command line,
// while a failed start gives 1.
int Usage(const std::string& problem) {
    std::cerr << "merge-trails-server: " << problem << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    RedisConfig redisConfig;
    ServerOptions options;
    // Set before the flags are read, so that --replayer replaces it.
    options.replayer = BesideThisProgram("merge-trails-replay");
    RedisAddress listen{"127.0.0.1", 8787};
    std::string pidFile;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Tested before the value check below, since help is the one flag without a value.
        if (flag == "--help" || flag == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (i + 1 >= argc) return Usage(flag + " needs a value");
        const std::string value = argv[++i];
        if (flag == "--listen") {
            // The last colon splits host from port, so a host may contain colons itself:
            // "::1:8787" gives "::1" and 8787.
            const auto colon = value.rfind(':');
            if (colon == std::string::npos || colon == 0) return Usage("--listen takes HOST:PORT");
            listen.host = value.substr(0, colon);
            try {
                std::size_t used = 0;
                listen.port = std::stoi(value.substr(colon + 1), &used);
                // The whole rest must be digits stoi used: for "8787x" it uses 4 of 5 characters.
                // The throw joins stoi's own exceptions in the catch below, so every bad port gets
                // the same message.
                if (used != value.size() - colon - 1 || listen.port < 0 || listen.port > 65535) throw 0;
            } catch (...) {
                return Usage("--listen takes HOST:PORT (PORT 0: any free port)");
            }
        } else if (flag == "--redis" || flag == "--sentinel") {
            const auto address = ParseAddress(value);
            if (!address) return Usage(flag + " takes HOST:PORT");
            // A repeated --redis replaces the earlier address, while each --sentinel adds one.
            if (flag == "--redis") redisConfig.direct = address;
            else redisConfig.sentinels.push_back(*address);
        } else if (flag == "--master-name") {
            redisConfig.masterName = value;
        } else if (flag == "--cors-origin") {
            options.corsOrigins.insert(value);
        } else if (flag == "--now") {
            const auto at = ParseIsoUtc(value);
            if (!at) return Usage("--now takes an ISO 8601 UTC time, e.g. 2026-12-25T07:00:00Z");
            options.clock = ServerClock(*at);
        } else if (flag == "--pid-file") {
            pidFile = value;
        } else if (flag == "--replica-wait-ms") {
            try {
                options.replicaWaitMs = std::stoi(value);
            } catch (...) {
                return Usage("--replica-wait-ms takes milliseconds");
            }
        } else if (flag == "--replayer") {
            options.replayer = value;
        } else if (flag == "--replay-timeout-ms") {
            const auto ms = WholeNumber(value, 1, 600'000);
            if (!ms) return Usage("--replay-timeout-ms takes milliseconds, 1 to 600000");
            options.replayLimits.timeout = std::chrono::milliseconds(*ms);
        } else if (flag == "--replay-cpu-seconds") {
            const auto seconds = WholeNumber(value, 1, 600);
            if (!seconds) return Usage("--replay-cpu-seconds takes seconds, 1 to 600");
            options.replayLimits.cpuSeconds = static_cast<int>(*seconds);
        } else if (flag == "--replay-memory-mb") {
            const auto mb = WholeNumber(value, 16, 65'536);
            if (!mb) return Usage("--replay-memory-mb takes megabytes, 16 to 65536");
            // Megabytes to bytes: 512 becomes 536,870,912. Widened to 64 bits before the shift, as
            // the upper limit of 65,536 MB is 2^36 bytes.
            options.replayLimits.memoryBytes = static_cast<std::uint64_t>(*mb) << 20;
        } else if (flag == "--replay-top") {
            const auto places = WholeNumber(value, 0, 1'000'000'000);
            if (!places) return Usage("--replay-top takes a count of places, 0 or more");
            options.checkedPlaces = *places;
        } else if (flag == "--replays") {
            const auto count = WholeNumber(value, 1, 256);
            if (!count) return Usage("--replays takes a count, 1 to 256");
            options.replaysAtOnce = static_cast<int>(*count);
        } else {
            return Usage("unknown flag " + flag);
        }
    }
    // The two sides are equal when both kinds of address were given or neither was, and both cases
    // are refused.
    if (redisConfig.direct.has_value() == !redisConfig.sentinels.empty()) {
        return Usage("give either --redis or one or more --sentinel");
    }
    if (!InitialiseCrypto()) {
        std::cerr << "merge-trails-server: libsodium could not start\n";
        return 1;
    }

    // SIGINT and SIGTERM stop the server from a thread of their own (stop() is not for a
    // signal handler); every thread started after this inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before the pool and the server are made, so that no thread of theirs can take the
    // signal and end the process by its default action. A signal that arrives during the start
    // stays pending until sigwait collects it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the other side has closed then fails with an error instead of ending
    // the process.
    signal(SIGPIPE, SIG_IGN);

    // The server keeps a reference to the pool, so the pool is declared first and destroyed last.
    RedisPool redis(redisConfig);
    LeaderboardServer server(redis, options);
    httplib::Server& http = server.Http();
    int port = listen.port;
    // Both branches use port 0 for a failed bind, which the check below turns into exit status 1.
    if (port == 0) {
        port = http.bind_to_any_port(listen.host.c_str());
        if (port < 0) port = 0;
    } else if (!http.bind_to_port(listen.host.c_str(), port)) {
        port = 0;
    }
    if (port == 0) {
        std::cerr << "merge-trails-server: cannot listen on " << listen.host << ":" << listen.port << "\n";
        return 1;
    }
    // Written only once the port is bound, so a start that fails to bind leaves no pid file
    // behind.
    if (!pidFile.empty()) {
        std::ofstream(pidFile) << getpid() << "\n";
    }
    // Prints the port really bound, which is how a caller that asked for port 0 learns it. The
    // flush matters when stdout is a pipe or a file, where the line would otherwise sit in the
    // buffer.
    std::printf("http://%s:%d\n", listen.host.c_str(), port);
    std::fflush(stdout);
    // After the address, which is the first line of the output.
    if (access(options.replayer.c_str(), X_OK) != 0) {
        std::cerr << "merge-trails-server: no replayer at " << options.replayer
                  << ": daily scores that need their recording checked are answered 503\n";
    }

    // sigwait takes the blocked signal as an ordinary return, so stop() runs in normal thread
    // context and makes listen_after_bind below return.
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        http.stop();
    });
    http.listen_after_bind();
    if (!pidFile.empty()) std::remove(pidFile.c_str());
    // The listener ended on its own (not by a signal): wake the stopper so it can be joined.
    kill(getpid(), SIGTERM);
    // When a signal did stop the server, the stopper has already left sigwait; the extra SIGTERM
    // is blocked and just stays pending, so the exit status is still 0.
    stopper.join();
    return 0;
}
