// merge-trails-server: the online leaderboards over Redis. See the README for the flags and the API.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <thread>

#include "server/leaderboard_server.h"
#include "server/players.h"

namespace {

using namespace mt::server;

constexpr const char* kUsage =
    "usage: merge-trails-server [--listen HOST:PORT] (--redis HOST:PORT | --sentinel HOST:PORT... "
    "[--master-name NAME])\n"
    "       [--cors-origin ORIGIN]... [--now ISO8601] [--pid-file FILE] [--replica-wait-ms MS]\n";

int Usage(const std::string& problem) {
    std::cerr << "merge-trails-server: " << problem << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    RedisConfig redisConfig;
    ServerOptions options;
    RedisAddress listen{"127.0.0.1", 8787};
    std::string pidFile;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (i + 1 >= argc) return Usage(flag + " needs a value");
        const std::string value = argv[++i];
        if (flag == "--listen") {
            const auto colon = value.rfind(':');
            if (colon == std::string::npos || colon == 0) return Usage("--listen takes HOST:PORT");
            listen.host = value.substr(0, colon);
            try {
                std::size_t used = 0;
                listen.port = std::stoi(value.substr(colon + 1), &used);
                if (used != value.size() - colon - 1 || listen.port < 0 || listen.port > 65535) throw 0;
            } catch (...) {
                return Usage("--listen takes HOST:PORT (PORT 0: any free port)");
            }
        } else if (flag == "--redis" || flag == "--sentinel") {
            const auto address = ParseAddress(value);
            if (!address) return Usage(flag + " takes HOST:PORT");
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
        } else {
            return Usage("unknown flag " + flag);
        }
    }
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
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    RedisPool redis(redisConfig);
    LeaderboardServer server(redis, options);
    httplib::Server& http = server.Http();
    int port = listen.port;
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
    if (!pidFile.empty()) {
        std::ofstream(pidFile) << getpid() << "\n";
    }
    std::printf("http://%s:%d\n", listen.host.c_str(), port);
    std::fflush(stdout);

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        http.stop();
    });
    http.listen_after_bind();
    if (!pidFile.empty()) std::remove(pidFile.c_str());
    // The listener ended on its own (not by a signal): wake the stopper so it can be joined.
    kill(getpid(), SIGTERM);
    stopper.join();
    return 0;
}
