// The random player plays the whole game from fixed seeds: sessions on one store, every screen,
// popup and lifecycle event, legal and illegal paths, wild fingers. After every frame the
// invariants a player relies on must hold; a fault is reported with its shrunk script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <cstdio>
#include <functional>
#include <string>

#include "engine/engine.h"
#include "game/block_script.h"
#include "game/main_script.h"
#include "platform/pref_store.h"
#include "tests/play/player.h"

namespace mt::play {
namespace {

// Runs one random play and turns what it reports into test failures: refused script lines and
// findings, the latter with their shrunk script in the text. The failures are non-fatal, so the
// caller still gets the report and can decide whether its own checks make sense.
PlayReport PlayAndReport(std::uint32_t seed, long long events, Style style) {
    PlayerOptions options;
    options.seed = seed;
    options.events = events;
    options.style = style;
    options.shrinkSeconds = 15;
    const PlayReport report = Play(options);
    for (const std::string& line : report.refused) ADD_FAILURE() << "the simulator refused a line of the player: " << line;
    for (const Finding& finding : report.findings) ADD_FAILURE() << Describe(finding, seed);
    return report;
}

class RandomPlayer : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RandomPlayer, KeepsEveryInvariantAfterEveryFrame) {
    const PlayReport report = PlayAndReport(GetParam(), 8000, Style::Mixed);
    if (!report.findings.empty()) return;
    // It really played: turns resolved, stages reached, the daily challenge, relaunches.
    EXPECT_GT(report.seen.turns, 50);
    EXPECT_GT(report.seen.stages, 0);
    EXPECT_GT(report.seen.dailyPlays, 0);
    EXPECT_GT(report.seen.relaunches, 0);
}

// Each seed is a test of its own, so a failure points at the seed that replays it.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomPlayer, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

TEST(RandomPlayerStyles, WildFingersOnThePlayScreenNeverBreakThePathLists) {
    const PlayReport report = PlayAndReport(2026, 6000, Style::WildFingers);
    if (report.findings.empty()) {
        // 6000 events must yield over 60000 frames, more than ten each on average, so a play that
        // hardly ran does not pass as a clean one.
        EXPECT_GT(report.seen.frames, 60000);
    }
}

TEST(RandomPlayerStyles, PlayingWellThroughLevelsSixToTwentyCompletesStagesAndLevels) {
    const PlayReport report = PlayAndReport(6, 3000, Style::PlaysWell);
    if (!report.findings.empty()) return;
    // Guards against an empty pass: a player that got nowhere might show no faults either, but
    // would miss these counts.
    EXPECT_GT(report.seen.turns, 100);
    EXPECT_GT(report.seen.stages, 10);
    EXPECT_GT(report.seen.levels, 0);
}

// A seed is enough to repeat a play just as long as the play draws on nothing else that varies
// between runs, such as the real clock.
TEST(RandomPlayerStyles, TheSameSeedPlaysTheSameGame) {
    PlayerOptions options;
    options.seed = 99;
    options.events = 300;
    // Playing on after a fault lets the two runs be compared over more than their first finding.
    options.isStoppingAtFirstFault = false;
    // Shrinking is bounded by time, so its outcome could differ between runs; the comparison below
    // uses the unshrunk scripts.
    options.shrinkSeconds = 0;
    const PlayReport a = Play(options), b = Play(options);
    EXPECT_EQ(a.sessions, b.sessions);
    EXPECT_EQ(a.seen.frames, b.seen.frames);
    EXPECT_EQ(a.seen.turns, b.seen.turns);
    ASSERT_EQ(a.findings.size(), b.findings.size());
    for (std::size_t i = 0; i < a.findings.size(); ++i) EXPECT_EQ(a.findings[i].script, b.findings[i].script);
}

// --- The watcher sees what it is there to see. Each case breaks the game behind its back
// between two script lines and names the fault that must follow.

struct Breakage {
    // Becomes the test's name through the lambda at the end of the instantiation, so it must be
    // unique and hold just letters, digits and underscores.
    const char* name;
    std::vector<std::string> before;  // lines run first
    // Reaches into the running game between two script lines; the watcher has to notice during the
    // frames that the lines in `after` run.
    std::function<void(Watcher&)> breakIt;
    std::vector<std::string> after;   // lines that run frames
    const char* fault;
};

void PrintTo(const Breakage& b, std::ostream* os) { *os << b.name; }

// The `pref` lines come before `start`, so the game finds them in its store as it comes up.
const std::vector<std::string> kAtHome = {"now 2026-12-22T08:00:00Z", "seed 1", "pref lvl 12", "pref update 8", "start",
                                          "run 0.5"};
const std::vector<std::string> kAtPlay = {"now 2026-12-22T08:00:00Z", "seed 1", "pref lvl 12", "pref update 8", "start",
                                          "run 0.5", "tap 8", "run 2"};

// Ends on the tap with no `run` after it, which leaves room to kill the tweens before play has
// begun.
const std::vector<std::string> kAtHomeTappingPlay = {"now 2026-12-22T08:00:00Z", "seed 1", "start", "run 0.5", "tap 8"};

class WatcherSees : public ::testing::TestWithParam<Breakage> {};

TEST_P(WatcherSees, TheFaultItIsThereFor) {
    const Breakage& b = GetParam();
    Watcher watcher;
    for (const std::string& line : b.before) ASSERT_TRUE(watcher.Run(line)) << line << ": " << watcher.RefusedLine();
    // With a fault already present, the one expected below would prove nothing about the breakage.
    ASSERT_FALSE(watcher.Broken()) << watcher.Broken()->message;
    b.breakIt(watcher);
    // Run returns false once a fault is seen, so the lines left over are skipped. A refused line
    // stops the loop as well, and then the check that something was seen fails.
    for (const std::string& line : b.after) {
        if (!watcher.Run(line)) break;
    }
    ASSERT_TRUE(watcher.Broken()) << "nothing seen";
    EXPECT_EQ(watcher.Broken()->message, b.fault) << watcher.Broken()->detail;
}

// Wrong values show after a single frame, while states that last too long need a wait, hence `run
// 11` and `run 61`. The two restore cases change the store between `start` and the first `run`, so
// it no longer agrees with what was written before the start. The number in the logged message is
// masked: 4096 comes out as #.
INSTANTIATE_TEST_SUITE_P(
    Cases, WatcherSees,
    ::testing::Values(
        Breakage{"PointsFromNowhere", kAtHome, [](Watcher& w) { w.Main()->scores += 10; }, {"frames 1"},
                 "scored without its merge"},
        Breakage{"ACellOfThree", kAtPlay, [](Watcher& w) { BlockOf(w.Main()->allBlocks.at(0)).number = 3; },
                 {"frames 1"}, "a cell holds no block number"},
        Breakage{"CoinsBelowZero", kAtHome, [](Watcher& w) { w.Sim().Prefs().SetInt("coins", -1); }, {"frames 1"},
                 "negative coins"},
        Breakage{"AHandlerThrew", kAtHome,
                 [](Watcher& w) { w.Sim().GetEngine().Log().Write("Update failed: no block colour for 4096"); },
                 {"frames 1"}, "log: Update failed: no block colour for #"},
        Breakage{"APathJumps", kAtPlay,
                 [](Watcher& w) {
                     MainScript& m = *w.Main();
                     Cell* first = m.allBlocks.front();
                     Cell* last = m.allBlocks.back();
                     // A free cell in a live path is a fault of its own, as the next case shows,
                     // so both are marked taken and the jump is what remains.
                     BlockOf(first).isFree = BlockOf(last).isFree = false;
                     m.livePath = {first, last};
                 },
                 {"frames 1"}, "a path steps between cells that are no neighbours"},
        Breakage{"ALivePathOfFreeCells", kAtPlay,
                 [](Watcher& w) {
                     MainScript& m = *w.Main();
                     m.livePath = {m.allBlocks.front()};
                 },
                 {"frames 1"}, "path lists: a live path cell is free"},
        Breakage{"ATransitionWithoutEnd", kAtPlay, [](Watcher& w) { w.Main()->transitioning = true; }, {"run 11"},
                 "stuck in a transition"},
        Breakage{"ATurnWithoutEnd", kAtPlay, [](Watcher& w) { w.Main()->movingFinished = false; }, {"run 61"},
                 "a turn never ends"},
        Breakage{"CoinsChangedBehindTheGamesBack", {"now 2026-12-22T08:00:00Z", "pref coins 5", "start"},
                 [](Watcher& w) { w.Sim().Prefs().SetInt("coins", 6); }, {"run 1"}, "restored coins differ"},
        Breakage{"TheThemeNotRestored", {"now 2026-12-22T08:00:00Z", "pref dmIsOn 1", "start"},
                 [](Watcher& w) { w.Sim().Prefs().SetInt("dmIsOn", 0); }, {"run 1"}, "restored night theme differs"},
        Breakage{"ANegativeScore", kAtPlay, [](Watcher& w) { w.Main()->scores = -4; }, {"frames 1"}, "a negative score"},
        Breakage{"PlayThatNeverComes", kAtHomeTappingPlay, [](Watcher& w) { w.Sim().GetEngine().TweenCore().KillAll(); },
                 {"run 6"}, "play never began"}),
    [](const ::testing::TestParamInfo<Breakage>& info) { return std::string(info.param.name); });

// The counterpart to the cases above: plain taps, keys and a relaunch must raise nothing, or the
// faults caught there would mean little.
TEST(WatcherSees, NothingWrongInAPlainGameWithARelaunch) {
    Watcher watcher;
    for (const std::string& line : kAtPlay) ASSERT_TRUE(watcher.Run(line));
    for (const char* line : {"key G", "run 0.5", "relaunch", "run 1", "tap 8", "run 2", "key Escape", "run 2"}) {
        ASSERT_TRUE(watcher.Run(line)) << line << ": " << (watcher.Broken() ? watcher.Broken()->message : watcher.RefusedLine());
    }
    EXPECT_EQ(watcher.Seen().relaunches, 1);
}

// --- Shrinking: a fault the script itself makes (the store told a negative balance).

const std::vector<std::string> kLongWayToAFault = {
    "now 2026-12-22T08:00:00Z", "seed 4", "pref lvl 12", "pref update 8", "start", "run 0.5", "tap 8", "run 2",
    "key G", "tap 11", "run 1", "pref coins -5", "run 1", "tap 10", "run 1"};

TEST(Shrinking, LeavesOnlyTheLinesTheFaultNeeds) {
    const auto fault = Replay(kLongWayToAFault);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->message, "negative coins");
    EXPECT_EQ(fault->line, 13);  // the first frame after the write
    // Fifteen lines come down to six. Passing the message ties the shrinking to this fault rather
    // than to another one met on the way.
    const auto shrunk = Shrink(kLongWayToAFault, "negative coins", 30, 2);
    // (The balance is written once the game runs: one written before its first frame is put
    // right by the start-up.) The waits are down to the one frame each the fault needs.
    EXPECT_EQ(shrunk, (std::vector<std::string>{"now 2026-12-22T08:00:00Z", "seed 4", "start", "frames 1", "pref coins -5", "frames 1"}));
}

TEST(Shrinking, TheReportedScriptReplaysInTheSimulatorProgram) {
    Finding finding;
    finding.fault = *Replay(kLongWayToAFault);
    finding.script = kLongWayToAFault;
    finding.shrunk = Shrink(kLongWayToAFault, finding.fault.message, 30, 2);
    finding.replayed = Replay(finding.shrunk);
    ASSERT_TRUE(finding.IsReproduced());
    const std::string text = Describe(finding, 4);
    // What the report says to paste: from the command line to its end marker.
    const auto begin = text.find("build/frontends/headless/merge-trails-sim <<'EOF'\n");
    ASSERT_NE(begin, std::string::npos) << text;
    // Steps over the command line: the script starts after its newline and stops where the closing
    // marker begins.
    const auto scriptBegin = text.find('\n', begin) + 1;
    const std::string script = text.substr(scriptBegin, text.find("EOF\n", scriptBegin) - scriptBegin);
    const std::string path = ::testing::TempDir() + "shrunk_script.txt";
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs(script.c_str(), f);
        std::fclose(f);
    }
    FILE* pipe = popen((std::string(MT_SIM_PATH) + " < " + path).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // The output has been read to its end by now, so the program is not cut off while writing; 0
    // means it exited with success.
    EXPECT_EQ(pclose(pipe), 0);
    // The negative balance in the output shows that the pasted script brings the simulator to the
    // faulty state.
    EXPECT_NE(out.find("\"coins\":-5"), std::string::npos) << out;
}

// --- Every fault the player once found, as the script it was shrunk to: each plays clean now.

TEST(FoundBefore, EveryShrunkScriptPlaysWithoutAFault) {
    // Counts the scripts replayed, since a directory without any would otherwise pass.
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MT_PLAY_REGRESSIONS)) {
        if (entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path());
        std::vector<std::string> script;
        for (std::string line; std::getline(in, line);) script.push_back(line);
        const auto fault = Replay(script);
        // The streamed message is evaluated only when the check fails, which is exactly when
        // `fault` holds a value to read.
        EXPECT_FALSE(fault) << entry.path().filename() << ": line " << fault->line << ": " << fault->message;
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace mt::play
