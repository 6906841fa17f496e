// The replayer as a child process: fork, limits, exec, the recording in, one line out.
#include "server/replay_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

namespace mt::server {

namespace {

using Clock = std::chrono::steady_clock;

// More than any verdict line; a replayer that says more is cut off and refused.
constexpr std::size_t kLongestOutput = 64 * 1024;

// Owns one descriptor, with -1 for none. Copying is disabled so that two objects never close the
// same number, and every early return closes what it holds.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd; }
    void Close() { Reset(-1); }
    void Reset(int newFd) {
        if (fd >= 0) close(fd);
        fd = newFd;
    }

private:
    int fd = -1;
};

// O_CLOEXEC is set as the pipe is created, so a process started by another thread at that moment
// can't carry the ends through its exec.
bool Pipe(Fd& readEnd, Fd& writeEnd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    readEnd.Reset(fds[0]);
    writeEnd.Reset(fds[1]);
    return true;
}

// Returns 0 once the deadline has passed or less than a millisecond is left. The cap makes a poll
// wake at least once a second: 2500 ms left gives 1000.
int MillisLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000));
}

// Only async-signal-safe calls between fork and exec: the server has many threads.
[[noreturn]] void BecomeReplayer(const char* path, char* const argv[], int in, int out, int devNull, int report,
                                 const ReplayLimits& limits) {
    // A process group of its own lets the server kill the replayer together with any children it
    // starts.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A duplicate made by dup2 doesn't inherit close-on-exec, so descriptors 0 to 2 survive exec
    // although their sources are closed.
    dup2(in, 0);
    dup2(out, 1);
    dup2(devNull, 2);
    // The error report's pipe moves to fd 3 (it closes itself at exec); everything else closes.
    if (report != 3) dup2(report, 3);
    // Since dup2 drops the flag, it is set again here. The server takes the resulting end of file
    // as the sign that exec worked.
    fcntl(3, F_SETFD, FD_CLOEXEC);
    close_range(4, ~0U, 0);
    // The server blocks its stop signals and ignores SIGPIPE; the replayer starts afresh.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    // Passing the soft limit raises SIGXCPU, which Ended reports by name; the hard limit one
    // second later kills a process that ignores it.
    const rlimit cpu{static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds + 1)};
    const rlimit memory{static_cast<rlim_t>(limits.memoryBytes), static_cast<rlim_t>(limits.memoryBytes)};
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CPU, &cpu);
    // This limits address space, not memory in use, so mappings and reservations count too.
    setrlimit(RLIMIT_AS, &memory);
    setrlimit(RLIMIT_CORE, &noCore);
    execv(path, argv);
    // Reached only when execv fails; errno is saved before write can change it.
    const int error = errno;
    [[maybe_unused]] const auto written = write(3, &error, sizeof error);
    // _exit skips the exit handlers and stdio buffers that the child copied from the server.
    _exit(127);
}

std::string Ended(int status) {
    if (WIFEXITED(status)) return "the replay ended with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGXCPU) return "the replay went over its CPU limit";
        return "the replay stopped on signal " + std::to_string(signal);
    }
    return "the replay ended abnormally";
}

}  // namespace

// Only "ok" is required. A field that is absent or null keeps its default, so a failure line with
// just "ok" and "reason" passes, but a wrong type or range refuses the whole line.
std::optional<ReplayVerdict> ParseVerdict(std::string_view line) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    ReplayVerdict v;
    const auto text = [&](const char* name, std::string& out) {
        const auto it = j.find(name);
        if (it == j.end() || it->is_null()) return true;
        if (!it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    const auto whole = [&](const char* name, auto& out, std::int64_t low, std::int64_t high) {
        const auto it = j.find(name);
        if (it == j.end() || it->is_null()) return true;
        if (!it->is_number_integer()) return false;
        // Compared as unsigned first, because 18446744073709551615 read as a signed value would
        // become -1, which the range for dailyScore admits.
        if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(high)) return false;
        const std::int64_t value = it->get<std::int64_t>();
        if (value < low || value > high) return false;
        out = static_cast<std::remove_reference_t<decltype(out)>>(value);
        return true;
    };
    const auto ok = j.find("ok");
    if (ok == j.end() || !ok->is_boolean()) return std::nullopt;
    v.ok = ok->get<bool>();
    if (!text("reason", v.reason) || !text("day", v.day) || !text("playerId", v.playerId) ||
        !whole("seed", v.seed, 0, UINT32_MAX) || !whole("attempt", v.attempt, 0, UINT32_MAX) ||
        !whole("dailyScore", v.dailyScore, -1, INT64_MAX)) {
        return std::nullopt;
    }
    return v;
}

// Starts the replayer, learns whether exec worked, exchanges input and output, collects the exit
// status and only then reads the verdict. One deadline, fixed before the fork, bounds both the
// exchange and the wait for the exit.
ReplayRun RunReplayer(const std::string& replayer, std::string_view recording, const ReplayLimits& limits) {
    ReplayRun run;
    const Clock::time_point deadline = Clock::now() + limits.timeout;
    Fd inRead, inWrite, outRead, outWrite, reportRead, reportWrite;
    Fd devNull(open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (!Pipe(inRead, inWrite) || !Pipe(outRead, outWrite) || !Pipe(reportRead, reportWrite) || devNull.Get() < 0) {
        run.problem = "no pipes for the replay";
        return run;
    }
    // The path and argument array are built before the fork, because allocating memory in the
    // child could hang on a lock held by another server thread.
    std::string path = replayer;
    std::vector<char*> argv{path.data(), nullptr};
    const pid_t pid = fork();
    if (pid < 0) {
        run.problem = "the replay could not start";
        return run;
    }
    if (pid == 0) {
        BecomeReplayer(path.c_str(), argv.data(), inRead.Get(), outWrite.Get(), devNull.Get(), reportWrite.Get(),
                       limits);
    }
    setpgid(pid, pid);  // as the child does: no race over which runs first
    // The server must close its copies of the child's ends: with a write end still open here,
    // neither the report pipe nor the output would reach end of file.
    inRead.Close();
    outWrite.Close();
    reportWrite.Close();
    devNull.Close();

    // Whether exec succeeded: the report pipe closes at exec, or brings exec's errno.
    int execError = 0;
    ssize_t got = -1;
    // Blocks until the child execs or fails: 0 bytes mean the pipe closed at exec, a full int
    // means exec's errno arrived.
    do {
        got = read(reportRead.Get(), &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    reportRead.Close();
    if (got == static_cast<ssize_t>(sizeof execError)) {
        int status = 0;
        // Collects the child, which has exited or is about to, so no zombie remains.
        waitpid(pid, &status, 0);
        run.problem = "the replayer cannot be started";
        return run;
    }

    // A blocking write could deadlock: with a recording larger than the pipe's buffer, the server
    // would wait on input while the replayer waits for its output to be read.
    fcntl(inWrite.Get(), F_SETFL, O_NONBLOCK);
    std::size_t sent = 0;
    // With nothing to send, closing the pipe at once gives the replayer its end of input.
    if (recording.empty()) inWrite.Close();
    std::string output;
    bool isTooLong = false;
    bool isOutputDone = false;
    // Only the end of the output sets isOutputDone; running out of time, a failed poll or too much
    // output leaves it false and leads to the kill below.
    while (!isOutputDone) {
        const int wait = MillisLeft(deadline);
        if (wait == 0) break;
        pollfd fds[2] = {{outRead.Get(), POLLIN, 0}, {inWrite.Get(), POLLOUT, 0}};
        // Once the input is closed, only the output is polled.
        const nfds_t count = inWrite.Get() >= 0 ? 2 : 1;
        if (poll(fds, count, wait) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (count == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(inWrite.Get(), recording.data() + sent, recording.size() - sent);
            if (n > 0) sent += static_cast<std::size_t>(n);
            // Everything written, or the replayer stopped reading: its input ends there.
            if (sent == recording.size() || (n < 0 && errno != EAGAIN && errno != EINTR)) inWrite.Close();
        }
        // A hang-up can arrive with data still in the pipe, so reading goes on until read returns
        // 0.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = read(outRead.Get(), buffer, sizeof buffer);
            if (n > 0) {
                output.append(buffer, static_cast<std::size_t>(n));
                if (output.size() > kLongestOutput) {
                    isTooLong = true;
                    break;
                }
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                isOutputDone = true;
            }
        }
    }
    inWrite.Close();
    outRead.Close();

    // The output has ended: the replayer's exit follows, within what is left of the deadline.
    int status = 0;
    bool hasEnded = false;
    if (isOutputDone) {
        // waitpid has no timeout, so the exit is polled every 2 ms until the deadline.
        hasEnded = waitpid(pid, &status, WNOHANG) == pid;
        while (!hasEnded && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            hasEnded = waitpid(pid, &status, WNOHANG) == pid;
        }
    }
    if (!hasEnded) {
        // The negative number addresses the whole group; the second kill reaches the child itself
        // even if the group was never set up.
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        // This wait may block because SIGKILL can't be caught or ignored; it also collects the
        // child.
        waitpid(pid, &status, 0);
        run.outcome = ReplayRun::Outcome::kRefused;
        run.problem = isTooLong ? "the replay said too much" : "the replay ran out of time";
        return run;
    }
    // Refusal is the outcome from here on unless every check below passes.
    run.outcome = ReplayRun::Outcome::kRefused;
    // The exit status is checked before the output, so a verdict line printed by a replayer that
    // then failed does not count.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.problem = Ended(status);
        return run;
    }
    // Only the first line is parsed. Without a newline, `end` is npos and substr takes the whole
    // output.
    const std::size_t end = output.find('\n');
    const auto verdict = ParseVerdict(std::string_view(output).substr(0, end));
    if (!verdict) {
        run.problem = "the replay gave no verdict";
        return run;
    }
    // kVerdict says that a well-formed verdict arrived, not that the replay was accepted; that is
    // in verdict.ok.
    run.outcome = ReplayRun::Outcome::kVerdict;
    run.verdict = *verdict;
    return run;
}

}  // namespace mt::server
