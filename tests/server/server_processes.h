#pragma once
// What the server tests run: redis-server, redis-sentinel and merge-trails-server as child
// processes on free 127.0.0.1 ports in a temporary directory, each stopped by its pid (and
// killed with the test process if that dies first).
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mt::server::testing {

// A port nobody listens on now (bound and released by the kernel's choice).
int FreePort();

// Polls `done` every 50 ms until it holds or `deadline` passes; whether it held.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline);

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

class ChildProcess {
public:
    // Starts `argv` in a process group of its own; its stdout and stderr go to `logFile`.
    ChildProcess(std::vector<std::string> argv, const std::filesystem::path& logFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid; }
    bool IsRunning();
    // Sends `signal` to the process and waits for it to end (SIGKILL after 10 s).
    void Stop(int signal);

private:
    pid_t pid = -1;
};

// The first line a process wrote to its log (polled until `deadline`), without the newline.
std::optional<std::string> FirstLine(const std::filesystem::path& logFile, std::chrono::milliseconds deadline);

// A Redis command line through hiredis (for checks from the test); nothing when Redis is away.
// Arrays come back one element a line; integers and strings as text.
std::optional<std::string> RedisCall(int port, const std::vector<std::string>& args);

struct RedisNode {
    RedisNode(int port, std::filesystem::path dir) : port(port), dir(std::move(dir)) {}
    int port = 0;
    std::filesystem::path dir;
    std::unique_ptr<ChildProcess> process;

    // Starts redis-server on `port` with its data in `dir` (append-only file, every second),
    // optionally a replica of `primaryPort`, and waits until it answers PING.
    void Start(std::optional<int> primaryPort = std::nullopt);
    void Stop(int signal);
};

struct SentinelNode {
    int port = 0;
    std::unique_ptr<ChildProcess> process;
    void Start(const std::filesystem::path& dir, int primaryPort, const std::string& masterName);
};

// The tests' stand-in replayer (fake_replayer.cpp), which every ServerNode gets unless its flags
// name another.
std::string FakeReplayerPath();

struct ServerNode {
    std::string url;  // "http://127.0.0.1:PORT"
    int port = 0;
    std::filesystem::path log;
    std::unique_ptr<ChildProcess> process;

    // Starts merge-trails-server on a free port with the given flags (e.g. --redis, --now)
    // and reads its address from its first line.
    void Start(const std::filesystem::path& dir, const std::vector<std::string>& flags);
    void Stop();
};

}  // namespace mt::server::testing
