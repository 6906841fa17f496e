// Child processes for the server tests.
#include "tests/server/server_processes.h"

#include <fcntl.h>
#include <hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace mt::server::testing {

// Runs Redis, Sentinel and the server under test as child processes and waits until each is
// usable. A node's Start builds a command line, hands it to a ChildProcess with a log file, then
// polls through RedisCall or reads the first log line, and throws when nothing usable comes within
// 20 seconds. Destroying a ChildProcess kills it, so resetting a node ends its process. FreePort
// holds its port just until it returns; another process may take it before a node binds it, which
// is why RedisNode compares process ids.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(fd);
        throw std::runtime_error("bind");
    }
    close(fd);
    return ntohs(address.sin_port);
}

// Tests `done` before the clock, so it runs at least once even with a zero deadline. The steady
// clock ignores changes of the system time.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (true) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mt-server-test-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs a writable string, and `pattern` then
    // holds the real name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// Arguments, log name and parent pid are prepared before the fork. The child of a multithreaded
// process may make just async-signal-safe calls until exec, so it allocates nothing.
ChildProcess::ChildProcess(std::vector<std::string> argv, const std::filesystem::path& logFile) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const std::string log = logFile.string();
    const pid_t parent = getpid();
    pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        setpgid(0, 0);
        // Nothing outlives the test: the child dies with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, its death signal would never arrive; a
        // changed parent pid shows that, and the child leaves.
        if (getppid() != parent) _exit(127);
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    // Done on both sides of the fork, so the group exists whichever process runs first.
    setpgid(pid, pid);
}

ChildProcess::~ChildProcess() { Stop(SIGKILL); }

bool ChildProcess::IsRunning() {
    if (pid <= 0) return false;
    int status = 0;
    // waitpid also reaps an ended child, after which the kernel may reuse its pid, so the pid is
    // forgotten at once.
    if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return false;
    }
    return true;
}

void ChildProcess::Stop(int signal) {
    // Makes a second Stop do nothing; without this guard a pid of -1 would have kill signal every
    // process it may.
    if (pid <= 0) return;
    kill(pid, signal);
    const bool ended = WaitUntil(
        [&] {
            int status = 0;
            return waitpid(pid, &status, WNOHANG) == pid;
        },
        std::chrono::seconds(10));
    if (!ended) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    pid = -1;
}

std::optional<std::string> FirstLine(const std::filesystem::path& logFile, std::chrono::milliseconds deadline) {
    std::optional<std::string> line;
    WaitUntil(
        [&] {
            std::ifstream in(logFile);
            std::string text;
            // Reaching the end without a newline means the line is still being written, so it is
            // left for the next poll.
            if (std::getline(in, text) && !in.eof()) line = text;
            return line.has_value();
        },
        deadline);
    return line;
}

namespace {

// Nested arrays are walked depth first and their nesting is lost: [1, nil, [a]] becomes 1, (nil)
// and a, a line each.
void Flatten(const redisReply* reply, std::string& out) {
    switch (reply->type) {
    case REDIS_REPLY_ARRAY:
        for (std::size_t i = 0; i < reply->elements; ++i) {
            Flatten(reply->element[i], out);
        }
        break;
    case REDIS_REPLY_INTEGER: out += std::to_string(reply->integer) + "\n"; break;
    case REDIS_REPLY_NIL: out += "(nil)\n"; break;
    default: out += std::string(reply->str, reply->len) + "\n";
    }
}

}  // namespace

std::optional<std::string> RedisCall(int port, const std::vector<std::string>& args) {
    timeval timeout{2, 0};
    redisContext* context = redisConnectWithTimeout("127.0.0.1", port, timeout);
    if (!context || context->err) {
        if (context) redisFree(context);
        return std::nullopt;
    }
    redisSetTimeout(context, timeout);
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const auto& a : args) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
    }
    auto* reply = static_cast<redisReply*>(
        redisCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data()));
    std::optional<std::string> out;
    if (reply && reply->type != REDIS_REPLY_ERROR) {
        // Made before flattening, so an empty array returns an empty string; an error reply leaves
        // nothing, like a failed connection.
        out.emplace();
        Flatten(reply, *out);
    }
    if (reply) freeReplyObject(reply);
    redisFree(context);
    return out;
}

void RedisNode::Start(std::optional<int> primaryPort) {
    std::filesystem::create_directories(dir);
    std::vector<std::string> argv{"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1",
                                  "--dir", dir.string(), "--daemonize", "no", "--appendonly", "yes",
                                  "--appendfsync", "everysec", "--save", "", "--lazyfree-lazy-expire", "yes"};
    if (primaryPort) {
        argv.insert(argv.end(), {"--replicaof", "127.0.0.1", std::to_string(*primaryPort)});
    }
    process = std::make_unique<ChildProcess>(argv, dir / "redis.log");
    // The Redis that answers must be this one, not another test's that took the port first.
    const std::string ours = "process_id:" + std::to_string(process->Pid()) + "\r\n";
    // A process that has died ends the wait early, so the second check tells a ready Redis from a
    // dead one.
    if (!WaitUntil(
            [&] {
                const auto info = RedisCall(port, {"INFO", "server"});
                return (info && info->find(ours) != std::string::npos) || !process->IsRunning();
            },
            std::chrono::seconds(20)) ||
        !process->IsRunning()) {
        throw std::runtime_error("redis-server on port " + std::to_string(port) + " did not start");
    }
}

void RedisNode::Stop(int signal) {
    if (process) process->Stop(signal);
    process.reset();
}

void SentinelNode::Start(const std::filesystem::path& dir, int primaryPort, const std::string& masterName) {
    port = FreePort();
    const auto own = dir / ("sentinel-" + std::to_string(port));
    std::filesystem::create_directories(own);
    const auto config = own / "sentinel.conf";
    // The temporary stream closes at the end of the statement, so the file is complete before
    // Sentinel reads it. The 2 after the port is the quorum: two Sentinels must agree that the
    // primary is down.
    std::ofstream(config) << "port " << port << "\nbind 127.0.0.1\ndaemonize no\ndir " << own.string()
                          << "\nsentinel monitor " << masterName << " 127.0.0.1 " << primaryPort << " 2\n"
                          << "sentinel down-after-milliseconds " << masterName << " 1000\n"
                          << "sentinel failover-timeout " << masterName << " 4000\n"
                          << "sentinel parallel-syncs " << masterName << " 1\n";
    process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"redis-sentinel", config.string()}, own / "sentinel.log");
    if (!WaitUntil([&] { return RedisCall(port, {"PING"}) == "PONG\n"; }, std::chrono::seconds(20))) {
        throw std::runtime_error("redis-sentinel did not answer");
    }
}

void ServerNode::Start(const std::filesystem::path& dir, const std::vector<std::string>& flags) {
    static int count = 0;
    // A new name for each start, because logs are appended to and FirstLine would otherwise read
    // an earlier server's address.
    log = dir / ("server-" + std::to_string(++count) + ".log");
    std::vector<std::string> argv{MT_SERVER_EXE, "--listen", "127.0.0.1:0"};
    // The tests' own replayer, unless a test names another.
    if (std::find(flags.begin(), flags.end(), "--replayer") == flags.end()) {
        argv.insert(argv.end(), {"--replayer", FakeReplayerPath()});
    }
    argv.insert(argv.end(), flags.begin(), flags.end());
    process = std::make_unique<ChildProcess>(argv, log);
    const auto line = FirstLine(log, std::chrono::seconds(20));
    constexpr std::string_view prefix = "http://127.0.0.1:";
    if (!line || line->rfind(prefix, 0) != 0) throw std::runtime_error("merge-trails-server did not start");
    url = *line;
    port = std::stoi(line->substr(prefix.size()));
}

std::string FakeReplayerPath() { return MT_FAKE_REPLAYER_EXE; }

void ServerNode::Stop() {
    if (process) process->Stop(SIGTERM);
    process.reset();
}

}  // namespace mt::server::testing
