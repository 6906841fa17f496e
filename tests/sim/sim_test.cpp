// merge-trails-sim: scripts, the state line, bad lines, level documents from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "frontends/headless/simulator.h"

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
                      BadScript{"start\nframes two\n", "line 2: frame count \"two\" is not a whole number"},
                      BadScript{"now yesterday\n", "line 1: \"yesterday\" is not a UTC time"},
                      BadScript{"start\nstate now\n", "line 2: state takes 0 arguments"},
                      BadScript{"start\nkey Q\n", "line 2: unknown key Q"}));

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

}  // namespace
}  // namespace mt
