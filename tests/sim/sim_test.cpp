// merge-trails-sim: scripts, the state line, bad lines, level documents from outside.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "engine/engine.h"
#include "frontends/headless/simulator.h"
#include "bootstrap/game.h"
#include "game/main_script.h"
#include "platform/pref_store.h"
#include "tests/support/test_levels.h"

namespace mt {
namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome RunScript(const std::string& script, SimulatorOptions options = {}) {
    Simulator sim(options);
    std::ostringstream out, err;
    if (!sim.LoadDocuments(err)) return {2, out.str(), err.str()};
    std::istringstream in(script);
    const int status = sim.Run(in, out, err);
    return {status, out.str(), err.str()};
}

std::string TempFile(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(Simulator, StartRunStatePrintsTheGameAsJson) {
    const Outcome o = RunScript("now 2026-12-22T08:00:00Z\nseed 3\nstart\nrun 0.3\nstate\n");
    ASSERT_EQ(o.status, 0) << o.err;
    const auto state = nlohmann::ordered_json::parse(o.out);
    EXPECT_EQ(state["levelNumber"], 0);
    EXPECT_EQ(state["gameScreen"], "AtHome");  // both boards built, saved progress restored
    EXPECT_FALSE(state["board"].empty());
    EXPECT_EQ(state["texts"]["highScoreText"], "<size=75%>Tutorial <size=100%>\n0");
    EXPECT_NE(std::find(state["log"].begin(), state["log"].end(), "LoadingData"), state["log"].end());
    // Keys in the documented order.
    EXPECT_EQ(state.begin().key(), "gameScreen");
}

TEST(Simulator, PrefsPrintsTheStoreAndPrefWritesIt) {
    const Outcome o = RunScript("pref coins 37\nstart\nframes 1\nprefs\n");
    ASSERT_EQ(o.status, 0) << o.err;
    const auto prefs = nlohmann::json::parse(o.out);
    EXPECT_EQ(prefs["coins"], 37);
    EXPECT_EQ(prefs["update"], 8);
}

struct BadScript {
    const char* script;
    const char* error;
};

class SimulatorBadLines : public ::testing::TestWithParam<BadScript> {};

void PrintTo(const BadScript& b, std::ostream* os) { *os << b.error; }

TEST_P(SimulatorBadLines, StopWithTheLineNumberAndStatusTwo) {
    const Outcome o = RunScript(GetParam().script);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err.rfind(GetParam().error, 0), 0u) << o.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimulatorBadLines,
    ::testing::Values(BadScript{"start\nfly away\nstate\n", "line 2: unknown command fly"},
                      BadScript{"# a comment\n\nrun 1\n", "line 3: the scene is not started"},
                      BadScript{"start\nrun 0.3\ndown 999\n", "line 3: cell 999 is outside the board"},
                      BadScript{"start\ntap 123.456\n", "line 2: no object in the scene carries"},
                      BadScript{"start\ntap 0.2700001\n", "line 2: \"0.2700001\" is not a target code"},
                      BadScript{"start\ntap 33333333333333333333.27\n", "line 2: \"33333333333333333333.27\" is not a target code"},
                      BadScript{"start\nframes two\n", "line 2: frame count \"two\" is not a whole number"},
                      BadScript{"now yesterday\n", "line 1: \"yesterday\" is not a UTC time"},
                      BadScript{"start\nstate now\n", "line 2: state takes 0 arguments"},
                      BadScript{"start\nkey Q\n", "line 2: unknown key Q"},
                      BadScript{"relaunch\n", "line 1: the scene is not started"},
                      BadScript{"start\ntouch press 0 0\n", "line 2: touch press is not down, move, up or cancel"},
                      BadScript{"start\ntouch down 0\n", "line 2: touch down takes X Y and an optional finger"},
                      BadScript{"start\ntouch move 1 nowhere\n", "line 2: \"nowhere\" is not a world coordinate"},
                      BadScript{"start\ntouch cancel 0 1\n", "line 2: touch cancel takes an optional finger"},
                      BadScript{"start\ntouch up 0 0 12\n", "line 2: finger 12 is not 0 to 9"}));

TEST(Simulator, AStoredKeyThatIsNotUtf8IsPrintedNotFatal) {
    const Outcome o = RunScript("pref \xff\xfe 3\nstart\nframes 1\nprefs\nstate\n");
    ASSERT_EQ(o.status, 0) << o.err;
    std::istringstream lines(o.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
    }
}

TEST(Simulator, NothingAfterABadLineRuns) {
    const Outcome o = RunScript("start\nbogus\nstate\n");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
}

TEST(Simulator, ABadLevelDocumentIsRefusedWithItsLine) {
    SimulatorOptions options;
    options.levelsFile = TempFile("bad_levels.txt", "#0|40|300\n2 5 0 \n\n");
    const Outcome o = RunScript("start\nstate\n", options);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(*options.levelsFile + ":2: "), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
}

TEST(Simulator, CheckLevelsPrintsOneLinePerLevelOfTheShippedDocument) {
    std::ostringstream out, err;
    const int status = CheckLevelsCommand(MT_ASSETS_LEVELS, out, err);
    EXPECT_EQ(status, 0) << err.str();
    std::istringstream lines(out.str());
    std::string first;
    std::getline(lines, first);
    EXPECT_EQ(first.rfind("level 0: ", 0), 0u) << first;
}

// A daily document of `count` levels: the first ten have a 3x2 board with two 2s, the ones
// past them a 5x2 board with two 4s.
std::string DailyDocument(int count) {
    std::string doc;
    for (int k = 0; k < count; ++k) {
        doc += "#daily " + std::to_string(k) +
               (k < 10 ? "\n2 0 2 \n0 0 0 \n\n" : "\n4 0 0 0 4 \n0 0 0 0 0 \n\n");
    }
    return doc;
}

TEST(Simulator, CheckDailyTakesADailyDocumentOfAtLeastTenLevels) {
    for (const int count : {9, 10, 12}) {
        const std::string file =
            TempFile("daily_" + std::to_string(count) + ".txt", DailyDocument(count));
        std::ostringstream out, err;
        const int status = CheckDailyCommand(file, out, err);
        if (count < 10) {
            EXPECT_EQ(status, 2);
            EXPECT_EQ(err.str(), file + ":1: " + std::to_string(count) +
                                     " levels: the daily challenge needs at least 10\n");
            EXPECT_EQ(out.str(), "");
        } else {
            EXPECT_EQ(status, 0) << err.str();
            const std::string lines = out.str();
            EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), count) << lines;
        }
    }
    // The level document's rules are not the daily one's: its headers carry no divisor.
    std::ostringstream out, err;
    EXPECT_EQ(CheckLevelsCommand(TempFile("daily_as_levels.txt", DailyDocument(10)), out, err), 2);
}

TEST(Simulator, ADailyDocumentOfTwelveLevelsPlaysOnlyItsFirstTen) {
    SimulatorOptions options;
    options.dailyFile = TempFile("daily_twelve.txt", DailyDocument(12));
    // Day 10 of the challenge, which plays level 0 again (a cycle of all twelve would play
    // level 10, the 5x2 board of 4s).
    const Outcome o = RunScript(
        "now 2020-02-05T08:00:00Z\npref lvl 12\nstart\nrun 0.5\ntap 0.27\nrun 1.5\nstate\n", options);
    ASSERT_EQ(o.status, 0) << o.err;
    const auto state = nlohmann::json::parse(o.out);
    ASSERT_EQ(state["onDailyChallenge"], true);
    EXPECT_EQ(state["columns"], 3);
    EXPECT_EQ(state["board"], nlohmann::json::parse("[2, 0, 2, 0, 0, 0]"));
}

// The leaderboard screen as `state` tells it: closed, then the day's board with the score just
// made. Without a server the device's scores show, under the line that says so, each with its day.
TEST(Simulator, TheStateTellsWhatTheLeaderboardScreenShows) {
    for (const bool isOnline : {false, true}) {
        SimulatorOptions options;
        options.dailyFile = TempFile("daily_leaderboard.txt", DailyDocument(10));
        // Nothing listens on port 1.
        if (isOnline) options.leaderboardUrl = "http://127.0.0.1:1";
        // The daily leaderboard icon sits under the board, where `touch` reaches it.
        const Outcome o = RunScript(
            "now 2026-12-22T08:00:00Z\npref lvl 12\nstart\nrun 0.5\ntap 0.27\nrun 1.5\nstate\npath 0 1 2\n"
            "run 2\ntouch down 1.3 -7\nframes 1\ntouch up 1.3 -7\nrun 1\nstate\n",
            options);
        ASSERT_EQ(o.status, 0) << o.err;
        std::istringstream lines(o.out);
        std::string before, after;
        ASSERT_TRUE(std::getline(lines, before) && std::getline(lines, after)) << o.out;
        EXPECT_EQ(nlohmann::json::parse(before)["leaderboardScreen"],
                  nlohmann::json::parse(R"({"isOpen":false,"title":"","source":"","rows":[]})"));
        const auto screen = nlohmann::json::parse(after)["leaderboardScreen"];
        EXPECT_EQ(screen["isOpen"], true) << after;
        EXPECT_EQ(screen["title"], "Daily challenge 3");
        EXPECT_EQ(screen["source"], isOnline ? "showing this device's scores" : "");
        EXPECT_EQ(screen["rows"], nlohmann::json::parse(R"([{"rank":"1.","name":"2026-12-22","score":"4"}])"));
    }
}

// The process itself, flag and all, on the document the game ships with.
TEST(Simulator, TheProgramChecksTheShippedDailyDocument) {
    const std::string cmd = std::string(MT_SIM_PATH) + " --check-daily " + MT_ASSETS_DAILY;
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 10) << out;
    EXPECT_EQ(out.rfind("level 0: ", 0), 0u) << out;
}

TEST(Simulator, TheProgramRunsAScriptFromStandardInput) {
    // The whole process: the binary, not just the library.
    const std::string cmd = std::string("printf 'start\\nrun 0.3\\nstate\\n' | ") + MT_SIM_PATH;
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    const auto state = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(state.is_discarded()) << out;
    EXPECT_EQ(state["levelNumber"], 0);
}

// One JSON line printed by the script (the `n`th, from 0).
nlohmann::json Printed(const Outcome& o, int n) {
    std::istringstream lines(o.out);
    std::string line;
    for (int i = 0; i <= n; ++i) std::getline(lines, line);
    return nlohmann::json::parse(line, nullptr, false);
}

// A board of level number 12 on the small test document (its level 7): "2 0 0 2 / 0 0 0".
// Drawing 0 1 2 3 merges the two 2s and leaves nothing else to draw, so the turn resolves.
constexpr const char* kPlayATurn =
    "now 2026-12-22T08:00:00Z\nseed 1\npref lvl 12\npref update 8\nstart\nrun 0.5\n"
    "tap 8\nrun 2\npath 0 1 2 3\nrun 3\n";

TEST(SimulatorRelaunch, TheGameStartsAgainOnWhatTheStoreHeldWithoutItsPauseHandling) {
    SimulatorOptions options;
    options.levelsFile = TempFile("relaunch_levels.txt", testing::TestLevelDocument());
    // Killed while playing, without a pause or back: the turn was saved when its board settled.
    const Outcome killed = RunScript(std::string(kPlayATurn) + "state\nrelaunch\nrun 1\nstate\n", options);
    ASSERT_EQ(killed.status, 0) << killed.err;
    const auto before = Printed(killed, 0), after = Printed(killed, 1);
    ASSERT_GT(before["scores"], 0);
    EXPECT_EQ(after["gameScreen"], "AtHome");
    EXPECT_EQ(after["levelNumber"], 12);
    EXPECT_EQ(after["scores"], before["scores"]);
    EXPECT_EQ(after["board"], before["board"]);
    // Paused first, the points are in the store and come back.
    const Outcome paused = RunScript(std::string(kPlayATurn) + "pause\nstate\nrelaunch\nrun 1\nstate\n", options);
    ASSERT_EQ(paused.status, 0) << paused.err;
    EXPECT_EQ(Printed(paused, 1)["scores"], Printed(paused, 0)["scores"]);
    EXPECT_EQ(Printed(paused, 1)["board"], Printed(paused, 0)["board"]);
}

TEST(SimulatorRelaunch, AFileStoreLosesWhatItHadNotCommittedTheMemoryStoreNothing) {
    // `pref` writes without a frame; the next frame's commit makes them durable.
    const std::string script = "pref coins 5\nstart\nframes 1\npref coins 9\nrelaunch\nprefs\nrun 0.5\nprefs\n";
    const Outcome memory = RunScript(script);
    ASSERT_EQ(memory.status, 0) << memory.err;
    EXPECT_EQ(Printed(memory, 0)["coins"], 9);

    SimulatorOptions options;
    options.prefsFile = ::testing::TempDir() + "relaunch_prefs.sqlite3";
    std::remove(options.prefsFile->c_str());
    const Outcome file = RunScript(script, options);
    ASSERT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(Printed(file, 0)["coins"], 5);
    EXPECT_EQ(Printed(file, 1)["coins"], 5);
    // And the reopened file is the store from then on.
    const Outcome again = RunScript("prefs\n", options);
    EXPECT_EQ(Printed(again, 0)["coins"], 5);
}

TEST(SimulatorTouch, RawEventsWaitForTheNextFrameAndSeveralLandInOne) {
    Simulator sim({});
    std::ostringstream out, err;
    auto run = [&](const std::string& line) { return sim.Execute(line, 1, out, err); };
    EXPECT_EQ(sim.GetGame(), nullptr);
    ASSERT_TRUE(run("now 2026-12-22T08:00:00Z"));
    ASSERT_TRUE(run("start"));
    ASSERT_TRUE(run("run 0.5"));
    const auto frames = sim.GetEngine().FrameCount();
    // The play button is at (0, 0.2); a second finger and its cancel are ignored.
    ASSERT_TRUE(run("touch down 0 0.2"));
    ASSERT_TRUE(run("touch down 3 3 1"));
    ASSERT_TRUE(run("touch cancel 1"));
    ASSERT_TRUE(run("touch up 0 0.2 0"));
    EXPECT_EQ(sim.GetEngine().FrameCount(), frames) << err.str();
    ASSERT_TRUE(run("run 2"));
    ASSERT_NE(sim.GetGame(), nullptr);
    EXPECT_EQ(sim.GetGame()->Main().gameScreen, GameScreen::AtPlay);
}

TEST(SimulatorObserver, IsCalledAfterEveryFrameAndSeesTheLogAsItIsWritten) {
    Simulator sim({});
    int frames = 0;
    std::vector<std::string> lines;
    sim.SetFrameObserver([&] { ++frames; });
    sim.SetLogObserver([&](const std::string& line) { lines.push_back(line); });
    std::ostringstream out, err;
    for (const char* line : {"start", "frames 5", "tap 8", "relaunch", "frames 3", "state"}) {
        ASSERT_TRUE(sim.Execute(line, 1, out, err)) << line << ": " << err.str();
    }
    EXPECT_EQ(frames, 5 + 2 + 3);
    // Both launches said so, and `state` still had the lines to print.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "LoadingData"), 2);
    EXPECT_NE(out.str().find("LoadingData"), std::string::npos);
}

// A save file whose writes of the key "poison" fail, as a full disk would.
std::string PoisonedSaveFile(const std::string& name) {
    const std::string path = ::testing::TempDir() + name;
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                           "CREATE TRIGGER full BEFORE INSERT ON prefs WHEN NEW.key = 'poison' "
                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    return path;
}

TEST(SimulatorExit, TheStoresLastWordsReachStandardError) {
    SimulatorOptions options;
    options.prefsFile = PoisonedSaveFile("last_words.sqlite3");
    std::ostringstream captured;
    std::streambuf* const saved = std::cerr.rdbuf(captured.rdbuf());
    {
        Simulator sim(options);
        std::ostringstream out, err;
        // Written after the last frame: the store can only try at exit, and fails.
        sim.Execute("pref poison 1", 1, out, err);
    }
    std::cerr.rdbuf(saved);
    EXPECT_NE(captured.str().find("closing with 1 unsaved changes"), std::string::npos) << captured.str();
}

TEST(SimulatorPrefs, ALargeStorePrintsInItsOwnKeyOrderInLinearTime) {
    Simulator sim({});
    constexpr int kKeys = 200000;
    for (int i = 0; i < kKeys; ++i) sim.Prefs().SetInt("k" + std::to_string(i), i);
    const auto begin = std::chrono::steady_clock::now();
    const std::string text = sim.PrefsJson();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // Searching the keys so far for every key took minutes here; a sorted insert takes well
    // under a second, even under the sanitizers.
    EXPECT_LT(seconds, 10.0);
    // The keys in the order printed (an ordered JSON object would be as slow to read back).
    std::vector<std::string> keys;
    const auto printed = nlohmann::json::parse(text, [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (event == nlohmann::json::parse_event_t::key) keys.push_back(parsed.get<std::string>());
        return true;
    });
    ASSERT_EQ(keys.size(), static_cast<std::size_t>(kKeys));
    const auto all = sim.Prefs().All();
    auto stored = all.begin();
    for (const std::string& key : keys) {
        ASSERT_EQ(key, stored->first);
        ASSERT_EQ(printed[key], stored->second);
        ++stored;
    }
}

}  // namespace
}  // namespace mt
