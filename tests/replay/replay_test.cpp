// Recording play and playing it again: a recorded run replays to the state it ended in, a
// recording converts to a script that records it again, and what does not fit is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "frontends/headless/simulator.h"
#include "replay/recorder.h"
#include "replay/replay.h"

namespace mt {
namespace {

// The directory is shared, so every test uses file names of its own; a repeated name would let one
// test overwrite another's recording.
std::string TempPath(const std::string& name) { return ::testing::TempDir() + name; }

// Binary mode keeps line ends as they are, since recordings are compared byte for byte. A file
// that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a script; returns what it printed (the status must be 0).
std::string RunScript(const std::string& script) {
    // A new simulator for each call, so two runs share nothing but the files they name.
    Simulator sim({});
    std::ostringstream out, err;
    std::istringstream in(script);
    // EXPECT rather than ASSERT, which needs a function returning void. A failed script is
    // reported with its error text, and its output still goes back to the caller.
    EXPECT_EQ(sim.Run(in, out, err), 0) << err.str();
    return out.str();
}

// A level past the tutorial, played over a relaunch, with a pause, a slow frame, a raw touch and
// the back key on the way.
std::string LevelPlay(const std::string& recordFile) {
    // Seed 11 deals level 12 a 2 at cells 4 and 8: the first path merges them.
    return "now 2026-12-22T08:00:00Z\nseed 11\npref lvl 12\npref update 8\npref coins 9\n"
           "record " + recordFile + "\nstart\nrun 0.5\ntap 8\nrun 2\n"
           "path 4 9 8\nrun 3\npath 2 3\nrun 2\npath 10 11\nrun 2\n"
           "pause\nresume\ndt 0.05\nplayer 5f0c2a9e1b3d4c6a\n"
           "pointer down 174 360\nframes 1\npointer move 222 360\nframes 1\npointer up 222 360\nrun 2\n"
           "relaunch\nrun 1\ntap 8\nrun 2\npath 19 18\nrun 2\npath 25 24\nrun 2\nkey Escape\nrun 2\n"
           "state\nstop\n";
}

TEST(Recording, ReplaysAChainOfLaunchesToTheStateThePlayEndedIn) {
    const std::string file = TempPath("level_play.txt");
    const std::string live = RunScript(LevelPlay(file));
    // Cuts out the last line of the output. The search starts at size - 2 to pass over the final
    // line break: in "a\nb\n" it finds the break at 1 and yields "b\n". With a single line nothing
    // is found, and npos + 1 wraps to 0, the whole text. A score above zero shows that the paths
    // really merged something.
    ASSERT_GT(nlohmann::json::parse(live.substr(live.rfind('\n', live.size() - 2) + 1))["scores"].get<int>(), 0);
    const ReplayResult replay = ReplayRecording(ReadAll(file));
    ASSERT_TRUE(replay.ok) << replay.reason;
    // The whole state line: board, points, paths, texts, sounds and reports alike.
    EXPECT_EQ(replay.stateJson + "\n", live.substr(live.rfind('\n', live.size() - 2) + 1));
    EXPECT_EQ(replay.levelNumber, 12);
    // A level attempt has no day, and its daily score stays at -1, which cannot be mistaken for a
    // score of 0.
    EXPECT_EQ(replay.day, "");
    EXPECT_GE(replay.attempt, 1u);
    // Searching backwards from position 0 tests for a prefix. The attempt keeps the device's id,
    // although the script names another player midway.
    EXPECT_EQ(replay.playerId.rfind("local-", 0), 0u);
    EXPECT_EQ(replay.dailyScore, -1);
}

TEST(Recording, TheSameAttemptDealsTheSameBlocksWhateverTheLaunchSeed) {
    auto play = [](int launchSeed, int player) {
        return nlohmann::json::parse(RunScript("now 2026-12-22T08:00:00Z\nseed " + std::to_string(launchSeed) +
                                         "\npref lvl 12\npref update 8\npref playerLocal " + std::to_string(player) +
                                         "\nstart\nrun 0.5\ntap 8\nrun 2\npath 0 1 2\nrun 2\npath 3 4 5\nrun 2\nstate\n"))["board"];
    };
    // Only the launch seed differs here, while the fixed playerLocal keeps the player's id and
    // with it the attempt's seed. The next check turns this round: same launch seed, another
    // player, another board.
    EXPECT_EQ(play(1, 77), play(2, 77));
    EXPECT_NE(play(1, 77), play(1, 78));
}

TEST(Recording, ARelaunchMidAttemptDealsTheBlocksItWouldHaveDealt) {
    // Level 12 from seed 11, turn after turn; the board is settled after the fifth path.
    const char* paths[] = {"4 9 8", "2 7 6 11 10", "19 24 25", "7 6 11", "8 12 16 21 26 25", "6 7 8 9",
                           "10 11", "17 22 21 20 19", "12 16 21", "6 5 10 14", "9 13 12 16 21"};
    // Plays the same eleven paths either straight through or with a relaunch after the fifth, and
    // returns the score with the board. Six paths follow the relaunch, so a source that restarted
    // or skipped a draw would show in the result.
    auto play = [&](bool isRelaunched) {
        std::string script = "now 2026-12-22T08:00:00Z\nseed 11\npref lvl 12\npref update 8\nstart\nrun 0.5\ntap 8\nrun 2\n";
        for (std::size_t i = 0; i < std::size(paths); ++i) {
            script += std::string("path ") + paths[i] + "\nrun 3\n";
            // Index 4 is the fifth path. The tap and the wait afterwards repeat the opening steps,
            // because the level has to be entered again before the next path.
            if (i == 4 && isRelaunched) script += "relaunch\nrun 1\ntap 8\nrun 2\n";
        }
        const nlohmann::json s = nlohmann::json::parse(RunScript(script + "state\n"));
        return std::make_pair(s["scores"].get<int>(), s["board"]);
    };
    const auto straight = play(false);
    EXPECT_GT(straight.first, 40);  // the spawns after the relaunch are part of what is compared
    // Score and board must both match: equal scores alone could hide different blocks.
    EXPECT_EQ(play(true), straight);
}

TEST(Recording, ADailyAttemptNamesItsDayAndItsBestReportedScore) {
    // Seed 11's daily board on 2026-12-22: six paths that score 16, reported on the way home.
    const std::string file = TempPath("daily_play.txt");
    std::string play = "now 2026-12-22T08:00:00Z\nseed 11\npref lvl 12\npref update 8\nrecord " + file +
                       "\nstart\nrun 0.5\ntap 0.27\nrun 1.5\n";
    // Every path depends on the blocks dealt after the ones before it, so changing one path, the
    // seed or the date invalidates those that follow.
    for (const char* path : {"35 28 20 19 18 17 16 9 8", "20 28 27 26 25 33 32", "20 28 27 26 25 33 32",
                             "12 11 19 18 17 16 9 8", "32 24 16 9 8", "31 23 15 8"}) {
        play += std::string("path ") + path + "\nframes 150\n";
    }
    // The state is printed before Escape, while the attempt's score is still on the board. It is
    // the script's only output, so the whole text parses as one JSON value.
    const nlohmann::json live = nlohmann::json::parse(RunScript(play + "state\nkey Escape\nrun 2\nstop\n"));
    ASSERT_EQ(live["scores"], 16);
    const ReplayResult replay = ReplayRecording(ReadAll(file));
    ASSERT_TRUE(replay.ok) << replay.reason;
    EXPECT_EQ(replay.day, "2026-12-22");
    // The reverse of a level attempt: the day is set and the level number is 0.
    EXPECT_EQ(replay.levelNumber, 0);
    EXPECT_EQ(replay.dailyScore, 16);
    EXPECT_EQ(replay.reports, (std::vector<std::pair<int, std::string>>{{16, "merge_trails.daily_3"}}));
}

TEST(Recording, AsAScriptItRecordsTheIdenticalRecordingAgain) {
    const std::string file = TempPath("to_script.txt");
    RunScript(LevelPlay(file));
    const std::string recording = ReadAll(file);
    std::string script, reason;
    // The second recording needs a path of its own, since the script built below carries the path
    // it records to.
    const std::string again = TempPath("to_script_again.txt");
    ASSERT_TRUE(RecordingToScript(recording, again, script, reason)) << reason;
    RunScript(script);
    // Comparing the whole text catches an input, a frame or a number's spelling that is lost on
    // the way to the script or back.
    EXPECT_EQ(ReadAll(again), recording);
}

TEST(Recording, TakenInsideAFrameItHoldsThatFrame) {
    // A daily score is reported from inside the frame that ends the attempt, and its recording
    // is taken then: without that frame the replay would stop short of the report.
    struct Case {
        double dt;
        const char* tail;
    };
    // Two frames are finished and a third has begun. If it is as long as the others it joins their
    // count, giving "frames 3"; at 0.05 it gets a dt line of its own after "frames 2".
    for (const Case& c : {Case{1.0 / 60.0, "pointer down 1 2\nframes 3\n"}, Case{0.05, "pointer down 1 2\nframes 2\ndt 0.05\n"}}) {
        Recorder r("00000000");
        r.Launch(0, 1, {});
        r.Pointer("down", {1, 2}, 0);
        r.Frame(1.0 / 60.0);
        r.Frame(1.0 / 60.0);
        // Opens the third frame without finishing it, the moment at which a report from inside a
        // frame would ask for the text.
        r.FrameBegins(c.dt);
        const std::string inside = r.Text();
        EXPECT_TRUE(inside.ends_with(c.tail)) << inside;
        // Finishing the frame must settle the open one, not add another: the first case stays at
        // three frames and does not become four.
        r.Frame(c.dt);
        EXPECT_EQ(r.Text(), inside) << "the frame is counted once";
    }
}

TEST(Recording, RefusesWhatThisBuildCannotPlayOrWhatWasTamperedWith) {
    const std::string file = TempPath("refused.txt");
    RunScript(LevelPlay(file));
    const std::string good = ReadAll(file);
    // The recording is cut into its first line, its second line and the rest, each with its line
    // break, so that a case can change one part and leave the others intact.
    const std::size_t second = good.find('\n') + 1;
    const std::string header = good.substr(0, second);
    const std::string attempt = good.substr(second, good.find('\n', second) + 1 - second);
    const std::string body = good.substr(second + attempt.size());
    // Changes the first match only. If nothing matches, the text comes back unchanged, and the
    // case then fails below because the good recording is accepted.
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    // The attempt line splits into six words, of which the cases use w[3], the player, w[4], the
    // attempt's number, and w[5], its seed.
    std::istringstream words(attempt);
    std::string w[6];
    for (auto& word : w) words >> word;
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Each case spoils one thing, so the reason must name that very thing. Two offsets depend on
    // the header's layout: "merge-trails-recording 1 " is 25 characters long, so the search from
    // 25 finds the end of the build's name, and the last 9 characters are the eight-digit levels
    // mark and the line break.
    const Case cases[] = {
        {"empty", "", "empty recording"},
        {"a script", "start\nrun 1\n", "not a merge-trails recording"},
        {"a later format", replace(good, "merge-trails-recording 1 ", "merge-trails-recording 2 "), "recording format 2"},
        {"another build", replace(good, header.substr(0, header.find(' ', 25)), "merge-trails-recording 1 9.9.9"), "recorded by build 9.9.9"},
        {"other levels", header.substr(0, header.size() - 9) + "00000000\n" + attempt + body, "recorded on levels 00000000"},
        {"no attempt line", header, "no attempt line"},
        {"a forged seed", header + replace(attempt, " " + w[5] + "\n", " 12345\n") + body, "is not the recorded one"},
        {"another player", header + replace(attempt, w[3], "local-00000001") + body, "is not the recorded one"},
        {"an attempt never played", header + replace(attempt, " " + w[4] + " ", " 99 ") + body, "never played attempt 99"},
        {"a board smuggled into a later launch", replace(good, "relaunch\n", "pref L0 1024\nrelaunch\n"), "stored values after the first launch"},
        {"an unknown command", replace(good, "start\n", "start\nteleport 3\n"), "unknown command teleport"},
        {"input before start", header + attempt + "pointer down 1 1\n", "before start"},
        {"an endless run", header + attempt + "start\nframes 20000000\n", "out of range"},
    };
    for (const Case& c : cases) {
        const ReplayResult r = ReplayRecording(c.text);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.what << ": " << r.reason;
        // The reason has to stay on one line even where it quotes the recording, as with the
        // unknown command's name.
        EXPECT_EQ(r.reason.find('\n'), std::string::npos) << c.what;
    }
}

TEST(Recording, TheProgramReplaysAndRefusesWithItsStatus) {
    const std::string file = TempPath("program.txt");
    RunScript(LevelPlay(file));
    const std::string sim = MT_SIM_PATH;
    EXPECT_EQ(std::system((sim + " --replay " + file + " > " + TempPath("program_out.txt")).c_str()), 0);
    const std::string out = ReadAll(TempPath("program_out.txt"));
    // Exactly one line break: the program prints the result as a single line and nothing else.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_EQ(nlohmann::json::parse(out)["levelNumber"], 12);
    // The unnamed stream closes at the end of the statement, so the file is fully written before
    // the program opens it.
    std::ofstream(TempPath("forged.txt")) << "merge-trails-recording 7 x y\nattempt none\n";
    const int status = std::system((sim + " --replay " + TempPath("forged.txt") + " 2> /dev/null").c_str());
    // std::system returns a wait status, not the exit code itself, so the 2 for a refused
    // recording has to be extracted. A plain comparison is enough where 0 is expected.
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(std::system((sim + " --replay " + file + " --script > " + TempPath("program_script.txt")).c_str()), 0);
    // With --script the program prints the converted script instead of a result, and the record
    // command has to come directly before start so that the first launch is recorded.
    EXPECT_NE(ReadAll(TempPath("program_script.txt")).find("record replayed-recording.txt\nstart\n"), std::string::npos);
}

}  // namespace
}  // namespace mt
