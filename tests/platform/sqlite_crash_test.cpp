// The save file under the hardest treatment a phone or desktop gives it: the game killed
// (SIGKILL) at a random moment while it saves a frame, again and again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/sqlite_pref_store.h"
#include "tests/platform/sqlite_test_support.h"

namespace mt {
namespace {

constexpr int kKeysPerFrame = 20;

std::string KeyName(int index) {
    return "k" + std::to_string(index);
}

// The child: continues from the stored frame, and in each frame sets every key to the frame
// number and commits, then reports the committed frame down the pipe. Never returns.
[[noreturn]] void PlayFramesUntilKilled(const std::string& path, int reportFd) {
    SqlitePrefStore store(path, [](const std::string&) {});
    if (!store.IsPersistent()) _exit(3);
    for (std::int32_t frame = store.GetInt("frame") + 1;; ++frame) {
        for (int i = 0; i < kKeysPerFrame; ++i) store.SetInt(KeyName(i), frame);
        store.SetInt("frame", frame);
        store.Commit();
        if (store.HasPendingWrites()) _exit(4);
        if (write(reportFd, &frame, sizeof frame) != static_cast<ssize_t>(sizeof frame)) _exit(5);
    }
}

// The last frame the child reported as committed; 0 if none.
std::int32_t LastReportedFrame(int readFd) {
    std::int32_t last = 0;
    std::int32_t frame = 0;
    while (read(readFd, &frame, sizeof frame) == static_cast<ssize_t>(sizeof frame)) last = frame;
    return last;
}

TEST(SqlitePrefStoreCrash, KilledMidFrameKeepsEveryCommittedFrameWhole) {
    testing::TempDir dir;
    const std::string path = dir.File("progress.db");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("delay seed " + std::to_string(seed));
    std::mt19937 delays(seed);
    std::uniform_int_distribution<int> delayMillis(5, 60);

    std::int32_t storedBefore = 0;
    std::int32_t reportedEver = 0;
    for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2] = {-1, -1};
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            PlayFramesUntilKilled(path, fds[1]);
        }
        close(fds[1]);
        // Drains the pipe while the child runs, so it never blocks on a full pipe.
        std::int32_t reported = 0;
        std::thread reader([&] { reported = LastReportedFrame(fds[0]); });
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMillis(delays)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        reader.join();
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped by itself, exit code "
            << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

        {
            testing::RawDb raw(path);
            ASSERT_EQ(raw.Column("PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
        }
        std::vector<std::string> log;
        std::int32_t stored = 0;
        {
            SqlitePrefStore store(path, [&](const std::string& line) { log.push_back(line); });
            ASSERT_TRUE(store.IsPersistent());
            stored = store.GetInt("frame");
            // All or nothing: every key holds the same frame.
            if (stored > 0) {
                for (int i = 0; i < kKeysPerFrame; ++i) {
                    ASSERT_EQ(store.GetInt(KeyName(i)), stored) << KeyName(i);
                }
            }
        }
        EXPECT_TRUE(log.empty());
        // Nothing committed is lost: the stored frame is the last one reported, or the one
        // whose commit finished just before the kill and had no time to be reported.
        if (reported > 0) {
            EXPECT_GE(stored, reported);
            EXPECT_LE(stored, reported + 1);
        }
        EXPECT_GE(stored, storedBefore) << "the saved frame went backwards";
        storedBefore = stored;
        reportedEver = std::max(reportedEver, reported);
    }
    RecordProperty("frames_committed", reportedEver);
    // The children made real progress, so the checks above saw real kills during saving.
    EXPECT_GT(reportedEver, 15);
}

}  // namespace
}  // namespace mt
