// Daily scores checked by replaying their recordings (with the tests' stand-in replayer), and
// the limits on bodies, replays and the replayer's process.
#include <signal.h>
#include <zlib.h>

#include <cerrno>
#include <fstream>
#include <future>
#include <random>

#include "server/boards.h"
#include "tests/server/api_fixture.h"

namespace mt::server::testing {
namespace {

// Posts daily scores with made-up recordings and checks the status, error text and board that come
// back. A test takes an honest recording for a player, day and score, changes one thing about it
// and sends it through Claim or SendPacked; the board's total then shows whether anything refused
// was counted. Tests that need other replay limits restart the server with flags, as the limits
// come from its command line.
constexpr const char* kDay = "2026-12-25";
constexpr const char* kBoard = "daily-2026-12-25";

// Window bits of 15 + 16 ask zlib for a gzip header and trailer instead of its own. deflateBound
// is called after the init, so it knows that wrapper and gives a size that one Z_FINISH call fits
// in. A failed init returns an empty string.
std::string Gzip(const std::string& text) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Text that does not compress.
std::string Noise(std::size_t size) {
    // A fixed seed makes the same text on each run, so a body's size near a limit does not vary.
    std::mt19937 random(7);
    std::string text(size, ' ');
    for (char& c : text) c = static_cast<char>('a' + random() % 26);
    return text;
}

class Replays : public Api {
protected:
    Answer Claim(const Player& player, long long score, const FakeRecording& recording) {
        return SubmitBody(player, kBoard, json{{"score", score}, {"recording", recording.Text()}});
    }
    Answer SendPacked(const Player& player, const std::string& board, const std::string& body) {
        return Send("POST", "/v1/boards/" + board + "/scores", Gzip(body), player.token, {{"Content-Encoding", "gzip"}});
    }
    // Signal 0 delivers nothing and just looks the pid up. ESRCH alone counts as gone: EPERM would
    // mean the process exists, and an ended process that its parent has not reaped is still found.
    static bool IsGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }
    // Gives 0 when the file is missing or holds no number, which callers must rule out before
    // passing the pid to IsGone.
    static pid_t PidIn(const std::filesystem::path& file) {
        pid_t pid = 0;
        std::ifstream(file) >> pid;
        return pid;
    }
};

TEST_F(Replays, AnHonestDailyScoreIsTakenAndATamperedOneIsRefusedWithTheReason) {
    const Player ada = NewPlayer("Ada");
    const Player bo = NewPlayer("Bo");
    const FakeRecording honest = HonestRecording(ada, kDay, 1240);
    // Changes a copy, so each case departs from the honest recording in its own way and `honest`
    // itself stays fit for the accepted claim at the end.
    const auto with = [&](auto change) {
        FakeRecording r = honest;
        change(r);
        return r;
    };
    struct Case {
        const char* what;
        long long claimed;
        FakeRecording recording;
        std::string reason;  // part of the refusal
    };
    // The other day's case computes its seed anew, so the seed fits and just the day is wrong; the
    // chosen seed's case moves the seed alone. Otherwise one refusal could hide the other.
    const std::vector<Case> refused{
        {"a forged score", 5000, honest, "the replay scores 1240, not 5000"},
        {"another day", 1240, with([](auto& r) { r.day = "2026-12-24"; r.seed = ExpectedAttemptSeed(r.day, r.playerId, 1); }),
         "of 2026-12-24, not of 2026-12-25"},
        {"a chosen seed", 1240, with([](auto& r) { r.seed += 1; }), "seed"},
        {"another player's", 1240, HonestRecording(bo, kDay, 1240), "another player's"},
        {"not a level's", 1240, with([](auto& r) { r.day = ""; }), "not of a challenge day"},
        {"unplayable", 1240, with([](auto& r) { r.act = "refuse"; }), "cannot be replayed: made by another build"},
        {"no daily score", 1240, with([](auto& r) { r.dailyScore = -1; }), "no score for the day"},
        {"no verdict", 1240, with([](auto& r) { r.act = "garbage"; }), "no verdict"},
        {"a failing replayer", 1240, with([](auto& r) { r.act = "exit"; }), "status 3"},
        {"a crashing replayer", 1240, with([](auto& r) { r.act = "crash"; }), "signal 6"},
    };
    for (const Case& c : refused) {
        const Answer answer = Claim(ada, c.claimed, c.recording);
        ExpectError(answer, 422);
        EXPECT_NE(answer.body.value("error", "").find(c.reason), std::string::npos)
            << c.what << ": " << answer.body.dump();
    }
    // A replayer's long reason is cut, never in the middle of a character.
    std::string longReason;
    // Two bytes each make 600 bytes in all, well over the 240 allowed below, and a cut at an odd
    // byte of the reason would split a character.
    for (int i = 0; i < 300; ++i) longReason += "\xC3\xA9";  // é
    const Answer cut = Claim(ada, 1240, with([&](auto& r) {
        r.act = "refuse";
        r.reason = longReason;
    }));
    ExpectError(cut, 422);
    EXPECT_LT(cut.body.value("error", "").size(), 240u);

    const Answer none = SubmitBody(ada, kBoard, json{{"score", 1240}});
    ExpectError(none, 422);
    EXPECT_EQ(none.body["error"], "a daily score needs its recording");
    // Read before the first accepted claim: a total of 0 proves that none of the refusals above
    // left an entry.
    EXPECT_EQ(Send("GET", std::string("/v1/boards/") + kBoard + "/top").body["total"], 0);

    const Answer taken = Claim(ada, 1240, honest);
    EXPECT_EQ(taken.status, 200) << taken.body.dump();
    EXPECT_EQ(taken.body, (json{{"best", 1240}, {"rank", 1}, {"total", 1}}));
    // An attempt begun before the device had its online id carries the device's local id.
    const Answer local = Claim(bo, 900, with([](auto& r) {
        r.playerId = "local-1a2b3c4d";
        r.seed = ExpectedAttemptSeed(r.day, r.playerId, 1);
        r.dailyScore = 900;
    }));
    EXPECT_EQ(local.status, 200) << local.body.dump();
    // The level board is not replayed: a recording there changes nothing.
    EXPECT_EQ(Submit(ada, "level", 12).status, 200);
    EXPECT_EQ(SubmitBody(ada, "level", json{{"score", 13}, {"recording", "anything"}}).status, 200);
}

TEST_F(Replays, ADailyScoreOutsideTheTopThousandNeedsNoRecording) {
    // A full board: a thousand players at 1000, sent a minute before.
    const auto board = ParseBoard(kBoard);
    ASSERT_TRUE(board);
    // 60,000 ms before the server's noon. SortValue takes the time as well as the score, so these
    // thousand stay ahead of Ada's equal 1000 and she ranks 1001.
    const UtcMillis earlier = ParseIsoUtc(kChristmasNoon).value_or(0) - 60'000;
    // One ZADD takes all pairs of sort value and member, 2 + 2 × 1000 = 2002 arguments, in place
    // of a thousand requests.
    std::vector<std::string> add{"ZADD", std::string("mt:board:") + kBoard};
    for (int i = 0; i < 1000; ++i) {
        add.push_back(std::to_string(SortValue(*board, 1000, earlier)));
        add.push_back("someone-" + std::to_string(i));
    }
    ASSERT_TRUE(RedisCall(redis->port, add));
    const Player ada = NewPlayer("Ada");
    const Answer low = SubmitBody(ada, kBoard, json{{"score", 1000}});  // a tie comes after them
    EXPECT_EQ(low.status, 200) << low.body.dump();
    EXPECT_EQ(low.body["rank"], 1001);
    // 1001 would rank first, inside the replayed range, so without a recording it is refused.
    ExpectError(SubmitBody(ada, kBoard, json{{"score", 1001}}), 422);
    EXPECT_EQ(Submit(ada, "daily-2026-12-25", 1001).body["rank"], 1);

    // A server that replays nothing takes any daily score as sent.
    StartServer(kChristmasNoon, {"--replay-top", "0"});
    EXPECT_EQ(SubmitBody(ada, kBoard, json{{"score", 5000}}).body["rank"], 1);
}

TEST_F(Replays, BodiesAreLimitedAsReceivedAndUnpacked) {
    const Player ada = NewPlayer();
    FakeRecording recording = HonestRecording(ada, kDay, 300);
    recording.padding = Noise(200 * 1024);
    const std::string large = json{{"score", 300}, {"recording", recording.Text()}}.dump();
    EXPECT_EQ(Send("POST", std::string("/v1/boards/") + kBoard + "/scores", large, ada.token).status, 200)
        << "a plain body with its recording";
    const Answer packed = SendPacked(ada, kBoard, large);
    EXPECT_EQ(packed.status, 200) << packed.body.dump();

    recording.padding = Noise(300 * 1024);
    const std::string tooLarge = json{{"score", 300}, {"recording", recording.Text()}}.dump();
    ExpectError(Send("POST", std::string("/v1/boards/") + kBoard + "/scores", tooLarge, ada.token), 413);
    // 20 MB of one letter pack into some 20 KB.
    recording.padding = std::string(20 << 20, 'x');
    const std::string bomb = Gzip(json{{"score", 300}, {"recording", recording.Text()}}.dump());
    // The packed body has to fit the limit on received bytes; otherwise the 413 could come from
    // that limit and the unpacked one would go untested.
    ASSERT_LT(bomb.size(), 256u * 1024);
    const Answer exploded = Send("POST", std::string("/v1/boards/") + kBoard + "/scores", bomb, ada.token,
                                 {{"Content-Encoding", "gzip"}});
    ExpectError(exploded, 413);
    EXPECT_EQ(exploded.body["error"], "the body unpacks to over 8 MB");
    ExpectError(Send("POST", std::string("/v1/boards/") + kBoard + "/scores", "not gzip", ada.token,
                     {{"Content-Encoding", "gzip"}}),
                400);

    // Everything else keeps to 4 KB: a score without a recording, a level's, the other routes,
    // and only a score's body may come packed.
    const std::string pad(5000, 'x');
    ExpectError(SubmitBody(ada, kBoard, json{{"score", 1}, {"pad", pad}}), 413);
    ExpectError(SubmitBody(ada, "level", json{{"score", 1}, {"recording", pad}}), 413);
    ExpectError(SendPacked(ada, "level", json{{"score", 1}, {"pad", pad}}.dump()), 413);  // unpacked
    ExpectError(Send("PUT", "/v1/players/me/name", json{{"name", "Ada"}, {"pad", pad}}.dump(), ada.token), 413);
    ExpectError(Send("POST", "/v1/players", pad), 413);
    // Small and well formed once unpacked, so the encoding is the one thing left to refuse.
    ExpectError(Send("PUT", "/v1/players/me/name", Gzip(json{{"name", "Ada"}}.dump()), ada.token,
                     {{"Content-Encoding", "gzip"}}),
                415);
    EXPECT_EQ(Send("GET", "/v1/health").status, 200);
}

TEST_F(Replays, AReplayerOverItsLimitsIsRefusedAndNothingOfItIsLeftRunning) {
    // The clock limit of 2 s is longer than the 1 s of CPU time, so a replay that keeps a core
    // busy meets the CPU limit first, and one that merely waits meets the clock.
    StartServer(kChristmasNoon, {"--replay-timeout-ms", "2000", "--replay-cpu-seconds", "1", "--replay-memory-mb", "64"});
    const Player ada = NewPlayer();
    struct Case {
        const char* act;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"spin", "the replay went over its CPU limit"},
        {"hang", "the replay ran out of time"},
        {"allocate", "the replay stopped on signal"},
    };
    for (const Case& c : cases) {
        FakeRecording recording = HonestRecording(ada, kDay, 10);
        recording.act = c.act;
        recording.pidFile = (dir->Path() / (std::string(c.act) + ".pid")).string();
        const Answer answer = Claim(ada, 10, recording);
        ExpectError(answer, 422);
        EXPECT_NE(answer.body.value("error", "").find(c.reason), std::string::npos) << c.act << ": " << answer.body.dump();
        const pid_t pid = PidIn(recording.pidFile);
        // Must come before IsGone: kill with pid 0 addresses the test's own process group, which
        // says nothing about the replayer.
        ASSERT_GT(pid, 0) << c.act;
        // Checked right after the answer with no wait, so the server has to end and reap the
        // replayer before it replies.
        EXPECT_TRUE(IsGone(pid)) << c.act;
    }
    EXPECT_EQ(Send("GET", std::string("/v1/boards/") + kBoard + "/top").body["total"], 0);
}

TEST_F(Replays, ReplaysBeyondTheSlotsAreAskedToComeBackAndAMissingReplayerIsNotARefusal) {
    StartServer(kChristmasNoon, {"--replays", "1"});
    const Player ada = NewPlayer();
    const Player bo = NewPlayer();
    FakeRecording slow = HonestRecording(ada, kDay, 10);
    slow.act = "slow";
    // Claim blocks until its answer, so it runs on a thread of its own and holds the single slot
    // meanwhile.
    auto first = std::async(std::launch::async, [&] { return Claim(ada, 10, slow); });
    // The slow replay must also outlast this pause and the next request, or the slot would be free
    // again.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the first replay has begun
    const Answer second = Claim(bo, 20, HonestRecording(bo, kDay, 20));
    ExpectError(second, 503);
    EXPECT_EQ(second.headers.count("Retry-After"), 1u);
    // Waiting for the first answer frees the slot, so Bo's same claim is then accepted: the 503
    // passed no judgement on the score.
    EXPECT_EQ(first.get().status, 200);
    EXPECT_EQ(Claim(bo, 20, HonestRecording(bo, kDay, 20)).status, 200);

    // Nothing creates this path, so no replay can start. The answer is again a 503 to retry, not a
    // 422, and a level score, which needs no replay, still goes through.
    StartServer(kChristmasNoon, {"--replayer", (dir->Path() / "no-such-replayer").string()});
    const Answer unchecked = Claim(bo, 30, HonestRecording(bo, kDay, 30));
    ExpectError(unchecked, 503);
    EXPECT_EQ(unchecked.body["error"], "scores cannot be checked now, try again");
    EXPECT_EQ(unchecked.headers.count("Retry-After"), 1u);
    EXPECT_EQ(Submit(bo, "level", 3).status, 200);
}

}  // namespace
}  // namespace mt::server::testing
