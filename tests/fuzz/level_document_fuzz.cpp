// The level document and the daily document, as a designer's file would bring them: the
// readers never crash, agree with each other, and a document the checker accepts starts the
// game and plays its first frames without a failure.
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "bootstrap/game.h"
#include "game/level_document.h"
#include "game/main_script.h"
#include "game/shipped_documents.h"
#include "platform/utc_time.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/harness.h"

namespace mt::fuzz {
namespace {

constexpr int kEdgeNumbers[] = {INT_MIN, -1, 0, 1, 7, 10, 11, 12, 63, 64, 100, 1000, 1 << 20, INT_MAX};

void CheckSplit(const StageSplit& split, int total, const std::string& what) {
    Check(split.stages >= 1 && split.stages <= 7, what + ": stage count " + std::to_string(split.stages));
    const std::vector<int> targets = StageTargets(split);
    Check(static_cast<int>(targets.size()) == split.stages, what + ": targets and stages differ");
    Check(split.firstTarget == targets.front(), what + ": first target");
    long long sum = 0;
    for (int t : targets) {
        Check(t >= 0, what + ": negative stage target");
        sum += t;
    }
    Check(sum <= total || total < 200, what + ": the stages ask for more than the total");
}

// The level numbers and totals the game derives from a level's header.
void CheckNumbers(const LevelLayout& layout, int levelsCount) {
    for (int levelNum : kEdgeNumbers) {
        const int mapped = MapLevelNumber(levelNum, levelsCount);
        Check(mapped >= 0 && mapped < std::max(levelsCount, 1),
              "level number " + std::to_string(levelNum) + " maps outside the document");
        if (levelNum >= 0 && levelNum < levelsCount) Check(mapped == levelNum, "a level inside the document moved");
        const int total = StageTargetTotal(levelNum, layout.divisor);
        Check(total >= 0 && total <= kMaxStageTargetTotal, "stage total " + std::to_string(total));
        // Levels past the fixed-target ones always have a total of at least 1.
        if (levelNum >= kFixedTargetLevels) {
            Check(total >= 1, "no points to score at level " + std::to_string(levelNum));
            CheckSplit(SplitStages(total), total, "total " + std::to_string(total));
        }
        const StageSplit split = LevelStageSplit(levelNum, layout.divisor, layout.fixedTarget);
        if (levelNum < kFixedTargetLevels) {
            Check(split.stages == 1 && split.firstTarget == layout.fixedTarget, "a fixed-target level");
        }
    }
}

// Reads every level the way the game does and checks what the readers promise.
void CheckReaders(std::string_view doc) {
    const std::vector<std::string> lines = SplitLines(doc);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += lines[i];
    }
    Check(joined == doc, "the lines do not join back into the document");
    const int levelsCount = CountLevels(lines);
    Check(FindHeaderLine(lines, -1) == -1 && FindHeaderLine(lines, levelsCount) == -1, "a header past the levels");
    Check(!ReadLevel(lines, levelsCount).has_value(), "a level past the last");
    for (int level = 0; level < levelsCount; ++level) {
        const std::optional<LevelLayout> layout = ReadLevel(lines, level);
        Check(layout.has_value(), "level " + std::to_string(level) + " cannot be read");
        Check(IsHeaderLine(lines.at(static_cast<std::size_t>(layout->headerLine))), "the header is no header");
        Check(RowCount(*layout) <= kMaxRows, "more rows than a board has");
        Check(BlockCount(*layout) <= PlayableCellCount(*layout) && PlayableCellCount(*layout) <= CellCount(*layout),
              "cell counts out of order");
        for (const auto& row : layout->rows) {
            for (const auto& cell : row) {
                Check(!cell || *cell == 0 || IsBlockNumber(*cell), "a cell number the board has no colour for");
            }
        }
        const std::vector<std::string> fields = SplitHeaderFields(lines.at(static_cast<std::size_t>(layout->headerLine)));
        for (const std::string& field : fields) {
            Check(ParseIntOrZero(field) == TryParseInt(field).value_or(0), "the two integer readers disagree");
        }
        CheckNumbers(*layout, levelsCount);
    }
}

void CheckResult(const LevelCheckResult& result, int levelsCount, std::size_t lineCount) {
    for (const std::string& error : result.errors) {
        Check(error.rfind("fuzz.txt:", 0) == 0, "an error without the file name: " + error);
        const int line = std::atoi(error.c_str() + 9);
        Check(line >= 1 && static_cast<std::size_t>(line) <= lineCount, "an error outside the document: " + error);
    }
    if (result.IsOk()) {
        Check(static_cast<int>(result.summary.size()) == levelsCount, "a summary line per level");
    } else {
        Check(result.summary.empty(), "a summary beside errors");
    }
}

// The game on the accepted documents: one second from the start, a tap on the board's button
// (play, or the daily board), half a second more.
void PlayFirstSecond(std::string levels, std::string daily, int levelNumber, int day, double button, int digits) {
    testing::Harness h;
    h.clock.SetUtcMillis(ParseIsoUtc("2026-12-22T08:00:00Z").value_or(0) + std::int64_t{day} * 86'400'000);
    if (levelNumber > 0) h.prefs.SetInt("lvl", levelNumber);
    GameOptions options;
    options.levelDocument = std::move(levels);
    options.dailyDocument = std::move(daily);
    std::string failures;
    {
        Game game(h.engine, options);
        h.RunSeconds(1);
        if (SceneObject* target = FindByTargetCode(h.engine, button, digits)) h.Tap(TapPoint(*target));
        h.RunSeconds(0.5);
        failures = FailureLines(h.engine.Log().Lines());
    }
    Check(failures.empty(), "an accepted document breaks the game: " + failures);
}

}  // namespace
}  // namespace mt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mt;
    using namespace mt::fuzz;
    const std::string_view doc(reinterpret_cast<const char*>(data), size);
    CheckReaders(doc);
    const std::vector<std::string> lines = SplitLines(doc);
    const int levelsCount = CountLevels(lines);
    const LevelCheckResult asLevels = CheckLevelDocument(doc, "fuzz.txt", DocumentKind::Levels);
    const LevelCheckResult asDaily = CheckLevelDocument(doc, "fuzz.txt", DocumentKind::Daily);
    CheckResult(asLevels, levelsCount, lines.size());
    CheckResult(asDaily, levelsCount, lines.size());
    if (asLevels.IsOk()) Check(levelsCount >= kMinLevelCount, "a level document too short for the cycle");
    if (asDaily.IsOk()) Check(levelsCount >= kDailyLevelCount, "a daily document too short for the calendar");
    // Which level is played and which day it is come from the document's length, so that every
    // level of an accepted document gets its turn across inputs.
    if (asLevels.IsOk()) {
        PlayFirstSecond(std::string(doc), std::string(ShippedDailyDocument()),
                        static_cast<int>(size % static_cast<std::size_t>(2 * levelsCount + 1)), 0, 8, 0);
    }
    if (asDaily.IsOk()) {
        PlayFirstSecond(std::string(ShippedLevelDocument()), std::string(doc), 10,
                        static_cast<int>(size % kDailyLevelCount), 0.27, 2);
    }
    return 0;
}
