// The level document: format rules, stages, level mapping, the checker, and the shipped
// level documents (including a solver proving the tutorial targets can be reached).
#include "game/level_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#ifndef MT_ASSETS_DIR
// Pins down the level parser, the stage arithmetic, the level mapping and the checker with small
// literal documents, then turns the same functions on the two shipped files. Text goes through
// SplitLines, and ReadLevel picks a level by its position and returns a LevelLayout with cells,
// divisor and fixed target. CheckLevelDocument takes the whole text instead and reports faults
// that ReadLevel quietly reads past. At the end TutorialSolver plays the first shipped boards out
// in every possible way, using scoring rules written out here, and its lowest and highest scores
// are compared with the fixed targets.
#define MT_ASSETS_DIR "assets"
#endif

namespace mt {
namespace {

// ---- Stage split ----------------------------------------------------------------------------

struct StageSplitCase {
    // Points to share out over the stages. The standard targets are 200, 400, 600 and so on, so n
    // full stages use up 100 * n * (n + 1) points.
    int total;
    int stages;
    std::vector<int> targets;
};
void PrintTo(const StageSplitCase& c, std::ostream* os) { *os << "A = " << c.total; }

class StageSplitTable : public testing::TestWithParam<StageSplitCase> {};

TEST_P(StageSplitTable, SplitsTheTotalIntoStageTargets) {
    const StageSplitCase& c = GetParam();
    const StageSplit split = SplitStages(c.total);
    EXPECT_EQ(split.stages, c.stages);
    EXPECT_EQ(StageTargets(split), c.targets);
    // Not a constant 200: a total of 150 makes 150 the first target.
    EXPECT_EQ(split.firstTarget, c.targets.front());
}

// What is left after the full stages either becomes a shorter last stage or is dropped. 1000 fills
// 200 + 400 and its remaining 400 becomes the third target, while the spare 100 of 700 and 34 of
// 1234 vanish. 599 leaves 399 after the first stage and gets 390, a multiple of ten. 6000 fills
// seven stages, 5600 points, and drops 400.
INSTANTIATE_TEST_SUITE_P(StageSplitWorked, StageSplitTable,
                         testing::Values(StageSplitCase{150, 1, {150}}, StageSplitCase{200, 1, {200}},
                                         StageSplitCase{350, 1, {200}}, StageSplitCase{450, 2, {200, 250}},
                                         StageSplitCase{599, 2, {200, 390}}, StageSplitCase{600, 2, {200, 400}},
                                         StageSplitCase{700, 2, {200, 400}},
                                         StageSplitCase{1000, 3, {200, 400, 400}},
                                         StageSplitCase{1234, 3, {200, 400, 600}},
                                         StageSplitCase{6000, 7, {200, 400, 600, 800, 1000, 1200, 1400}}));

// Zero here means that the last stage plays its standard target, not that it needs no points: 600
// is exactly 200 + 400. Callers that want the real number go through StageTargets.
TEST(StageSplit, LastStageTargetIsZeroOnlyForAStandardLastStage) {
    EXPECT_EQ(SplitStages(600).lastStageTarget, 0);
    EXPECT_EQ(SplitStages(450).lastStageTarget, 250);
    EXPECT_EQ(SplitStages(150).lastStageTarget, 150);  // one short stage keeps its own target
}

// The total is level / divisor * 60, rounded up and capped at 6000: 20 / 40 * 60 = 30. The largest
// int times 60 does not fit an int, so the cap has to apply before the result is turned back into
// one.
TEST(StageSplit, TotalUsesSinglePrecisionRealDivisionAndTheCap) {
    EXPECT_EQ(StageTargetTotal(20, 40), 30);
    EXPECT_EQ(StageTargetTotal(400, 40), 600);
    EXPECT_EQ(StageTargetTotal(11, 6), 110);
    // Single precision: 49 / 6 * 60 comes out just above 490 in floats (491), 25 / 6 * 60 just
    // below 250 (250); in doubles it is the other way round.
    EXPECT_EQ(StageTargetTotal(49, 6), 491);
    EXPECT_EQ(StageTargetTotal(25, 6), 250);
    EXPECT_EQ(StageTargetTotal(1, 7), 9);     // real division: 8.57 rounds up, not 0
    EXPECT_EQ(StageTargetTotal(100000, 1), 6000);
    EXPECT_EQ(StageTargetTotal(2147483647, 1), 6000);
    EXPECT_EQ(StageTargetTotal(12, 0), 6000);  // no divisor: safe value, the checker reports it
}

// Level 10 still plays its fixed target and level 11 is the first to use the divisor. Level 400
// gives 400 / 40 * 60 = 600, which then splits into two stages.
TEST(StageSplit, FixedTargetLevelsPlayOneStageOfTWhateverDSays) {
    const StageSplit fixed = LevelStageSplit(10, 40, 300);
    EXPECT_EQ(StageTargets(fixed), std::vector<int>{300});
    const StageSplit divided = LevelStageSplit(11, 40, 300);
    EXPECT_EQ(StageTargets(divided), std::vector<int>{17});  // ceil(11 / 40 * 60)
    EXPECT_EQ(StageTargets(LevelStageSplit(400, 40, 300)), (std::vector<int>{200, 400}));
}

// ---- Format rules ---------------------------------------------------------------------------

TEST(LevelDocumentFormat, LinesSplitAtLineFeedsOnlyAndKeepTheirCarriageReturn) {
    // The carriage return has to stay on the line: the last cell of a row is kept when a
    // whitespace character follows it, and in a CRLF document that character is the '\r'.
    EXPECT_EQ(SplitLines("a\r\nb\n\nc"), (std::vector<std::string>{"a\r", "b", "", "c"}));
    EXPECT_EQ(SplitLines("a\n"), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(SplitLines(""), std::vector<std::string>{""});
}

// A blank at the end produces an empty last token. RowCellTokens drops the last token whatever it
// holds, so "2 0 --- 4 " keeps four cells, while the same row without its blank loses the 4.
TEST(LevelDocumentFormat, RowsSplitAtEachSingleWhitespaceCharacter) {
    EXPECT_EQ(SplitRowTokens("2 0 --- 4 "), (std::vector<std::string>{"2", "0", "---", "4", ""}));
    EXPECT_EQ(SplitRowTokens("2\t0\r"), (std::vector<std::string>{"2", "0", ""}));
    EXPECT_EQ(SplitRowTokens("2  0 "), (std::vector<std::string>{"2", "", "0", ""}));  // two blanks
    EXPECT_EQ(SplitRowTokens(""), std::vector<std::string>{""});
    EXPECT_EQ(RowCellTokens("2 0 --- 4"), (std::vector<std::string>{"2", "0", "---"}));  // last cell lost
    EXPECT_EQ(RowCellTokens("2 0 --- 4\r"), (std::vector<std::string>{"2", "0", "---", "4"}));
    EXPECT_TRUE(RowCellTokens(" 2 0 ").empty());  // a leading blank ends the board
}

// Levels are found by position: this one is named 12 and is read as level 0. Its twelve cells less
// two gaps leave ten playable ones, and the blocks are 2, 4, 2 and 2. The empty line ends the
// board, so the text below it never becomes a row.
TEST(LevelDocumentFormat, ReadsTheExampleLevel) {
    const auto lines = SplitLines("#12|40|300\n2 0 --- 4 \n0 0 0 0 \n--- 2 0 2 \n\nnot read\n");
    const std::optional<LevelLayout> level = ReadLevel(lines, 0);
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(level->headerLine, 0);
    EXPECT_EQ(level->divisor, 40);
    EXPECT_EQ(level->fixedTarget, 300);
    EXPECT_EQ(level->columns, 4);
    ASSERT_EQ(RowCount(*level), 3);
    EXPECT_EQ(PlayableCellCount(*level), 10);
    EXPECT_EQ(BlockCount(*level), 4);
    EXPECT_EQ(level->rows[0], (std::vector<std::optional<int>>{2, 0, std::nullopt, 4}));
    EXPECT_EQ(level->rows[2], (std::vector<std::optional<int>>{std::nullopt, 2, 0, 2}));
    // There is one level, so 1 is past the end; a position outside the document gives no layout
    // rather than a default one.
    EXPECT_FALSE(ReadLevel(lines, 1).has_value());
    EXPECT_FALSE(ReadLevel(lines, -1).has_value());
}

TEST(LevelDocumentFormat, RowWithoutTrailingBlankLosesItsLastCellAndCrLfWorks) {
    const auto lost = ReadLevel(SplitLines("#0|1|2\n2 0 --- 4\n\n"), 0);
    ASSERT_TRUE(lost.has_value());
    EXPECT_EQ(lost->rows.at(0), (std::vector<std::optional<int>>{2, 0, std::nullopt}));

    // In "4\r" the carriage return splits off an empty last token, which is the one dropped, so
    // the 4 survives without a trailing blank.
    const auto crlf = ReadLevel(SplitLines("#0|6|10\r\n2 0 --- 4\r\n0 0 0 8\r\n\r\n#1|6|10\r\n"), 0);
    ASSERT_TRUE(crlf.has_value());
    EXPECT_EQ(crlf->fixedTarget, 10);  // "10\r" reads 10
    EXPECT_EQ(crlf->columns, 4);
    ASSERT_EQ(RowCount(*crlf), 2);
    EXPECT_EQ(crlf->rows[1], (std::vector<std::optional<int>>{0, 0, 0, 8}));
}

// The row limit ends a board even when more rows follow, and the end of the text ends it when no
// empty line does.
TEST(LevelDocumentFormat, BoardStopsAfterTenRowsAndAtTheDocumentEnd) {
    std::string doc = "#0|1|2\n";
    for (int r = 0; r < 11; ++r) doc += "2 0 \n";
    EXPECT_EQ(RowCount(ReadLevel(SplitLines(doc), 0).value()), 10);
    EXPECT_EQ(RowCount(ReadLevel(SplitLines("#0|1|2\n2 0 "), 0).value()), 1);  // no line after: no crash
}

// A power of two is not enough: 1 is below the smallest block and 4096 above the largest a
// document may hold. Reading turns such cells into 0 so that a level still builds; reporting them
// is the checker's work.
TEST(LevelDocumentFormat, CellsTheBoardCannotShowReadAsEmpty) {
    EXPECT_EQ(ParseCellNumber("2048"), 2048);
    EXPECT_EQ(ParseCellNumber("0"), 0);
    for (const char* token : {"5", "4096", "1", "-2", "x", "", "2x"}) {
        EXPECT_EQ(ParseCellNumber(token), 0) << token;
    }
}

struct IntCase {
    const char* text;
    int value;
};
// The quotes make blanks at either end visible in a failure message.
void PrintTo(const IntCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class LevelDocumentHeaderField : public testing::TestWithParam<IntCase> {};

TEST_P(LevelDocumentHeaderField, ReadsLikeATryParseOrZero) {
    EXPECT_EQ(ParseIntOrZero(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Whitespace around the number and a single sign are accepted, anything else left over gives 0.
// Out-of-range values give 0 as well and are not clamped: 2147483647 reads as itself, 2147483648
// as 0. The lowest int is written as a subtraction because 2147483648 is not an int literal.
INSTANTIATE_TEST_SUITE_P(
    LevelDocumentFields, LevelDocumentHeaderField,
    testing::Values(IntCase{"40", 40}, IntCase{" 40 ", 40}, IntCase{"300\r", 300}, IntCase{"\t-7", -7},
                    IntCase{"+12", 12}, IntCase{"007", 7}, IntCase{"2147483647", 2147483647},
                    IntCase{"-2147483648", -2147483647 - 1}, IntCase{"2147483648", 0},
                    IntCase{"99999999999999999999", 0}, IntCase{"", 0}, IntCase{"   ", 0}, IntCase{"abc", 0},
                    IntCase{"12a", 0}, IntCase{"1 2", 0}, IntCase{"1.5", 0}, IntCase{"+", 0},
                    IntCase{"--1", 0}, IntCase{"0x10", 0}));

// Bad or absent fields do not stop the level from being read. A divisor of 0 then leads to the
// capped total of 6000 in StageTargetTotal.
TEST(LevelDocumentFormat, HeaderFieldsThatAreNotIntegersReadZero) {
    const auto level = ReadLevel(SplitLines("#a|forty|x3\n2 2 \n\n"), 0);
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(level->divisor, 0);
    EXPECT_EQ(level->fixedTarget, 0);
    const auto missing = ReadLevel(SplitLines("#only\n2 2 \n\n"), 0);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->divisor, 0);
    EXPECT_EQ(missing->fixedTarget, 0);
}

TEST(LevelDocumentFormat, AnyLineWithAHashIsAHeader) {
    const auto lines = SplitLines("#0|1|1\n2 2 \n\nnotes # here\n2 2 \n\n");
    EXPECT_EQ(CountLevels(lines), 2);
    EXPECT_EQ(FindHeaderLine(lines, 1), 3);
    EXPECT_EQ(FindHeaderLine(lines, 2), -1);
}

// ---- Level mapping --------------------------------------------------------------------------

TEST(LevelDocumentMapping, CyclesFromLevelSevenPastTheEnd) {
    // With 100 levels the cycle runs from 7 to 99 and is 93 long: 100 - 93 = 7 and 193 - 93 - 93 =
    // 7, while 192 - 93 = 99.
    std::string doc;
    for (int k = 0; k < 100; ++k) doc += "#" + std::to_string(k) + "|6|10\n2 0 2 \n\n";
    const auto lines = SplitLines(doc);
    ASSERT_EQ(CountLevels(lines), 100);
    EXPECT_EQ(ReadLevel(lines, MapLevelNumber(100, CountLevels(lines), 5)).value().headerLine, 7 * 3);
    EXPECT_EQ(MapLevelNumber(0, 100, 5), 0);
    EXPECT_EQ(MapLevelNumber(99, 100, 5), 99);
    EXPECT_EQ(MapLevelNumber(100, 100, 5), 7);
    EXPECT_EQ(MapLevelNumber(101, 100, 5), 8);
    EXPECT_EQ(MapLevelNumber(193, 100, 5), 7);
    EXPECT_EQ(MapLevelNumber(192, 100, 5), 99);
    // The loop the game describes, for a range of numbers and document sizes.
    for (int count : {8, 9, 64}) {
        for (int n = 0; n < 1000; ++n) {
            int expected = n;
            while (expected > count - 1) expected = expected - count + 5 + 2;
            ASSERT_EQ(MapLevelNumber(n, count, 5), expected) << n << " of " << count;
        }
    }
    // With a step of 1, taking steps one by one would need about two billion of them, so the
    // mapping has to be computed directly.
    EXPECT_EQ(MapLevelNumber(2147483647, 8, 5), 7);
}

// With seven levels a step takes off 7 - 7 = 0, and repeated steps would never come to an end.
// Below eight levels the result is therefore clamped to the last level, or to 0 when there is
// none; negative numbers also give 0.
TEST(LevelDocumentMapping, DocumentsTooShortToCycleGiveSafeValues) {
    EXPECT_EQ(MapLevelNumber(3, 7, 5), 3);   // inside the document: unchanged
    EXPECT_EQ(MapLevelNumber(50, 7, 5), 6);  // no cycle possible: the last level
    EXPECT_EQ(MapLevelNumber(50, 0, 5), 0);
    EXPECT_EQ(MapLevelNumber(-4, 100, 5), 0);
}

// ---- Checker --------------------------------------------------------------------------------

// A valid level document of `count` levels whose level 0 is `first` (header and rows, ending
// with its empty line); the other levels are "#k|6|10" over one row "2 0 2 ".
std::string DocWithFirstLevel(const std::string& first, int count = 8) {
    // The next header is appended straight after the first level, so that text must bring its own
    // empty line. The RunsIntoNextHeader case leaves it out on purpose.
    std::string doc = first;
    for (int k = 1; k < count; ++k) doc += "#" + std::to_string(k) + "|6|10\n2 0 2 \n\n";
    return doc;
}

// A document with a single fault and the full message it must produce. Line numbers in messages
// count from 1, cell and level numbers from 0.
struct BadDocCase {
    const char* name;
    std::string doc;
    std::string error;  // the only error expected
    DocumentKind kind = DocumentKind::Levels;
};

void PrintTo(const BadDocCase& c, std::ostream* os) { *os << c.name; }

class LevelDocumentCheckErrors : public testing::TestWithParam<BadDocCase> {};

// The whole error list is compared, so a fault that sets off a second message fails too. A
// document with an error gets no summary, not even for its good levels.
TEST_P(LevelDocumentCheckErrors, ReportsFileLineAndReason) {
    const BadDocCase& c = GetParam();
    const LevelCheckResult result = CheckLevelDocument(c.doc, "f.txt", c.kind);
    EXPECT_EQ(result.errors, std::vector<std::string>{c.error});
    EXPECT_TRUE(result.summary.empty());
}

// A board of the full ten rows, each with its trailing blank but with no empty line after the
// last.
std::string TenRows() {
    std::string rows;
    for (int r = 0; r < 10; ++r) rows += "2 0 2 \n";
    return rows;
}

// The zeros in the default header would be faults in a level document; the daily kind accepts
// them.
std::string DailyDoc(int count, const std::string& header = "#d|0|0") {
    std::string doc;
    for (int k = 0; k < count; ++k) doc += header + "\n2 0 2 \n\n";
    return doc;
}

INSTANTIATE_TEST_SUITE_P(
    LevelDocumentReasons, LevelDocumentCheckErrors,
    testing::Values(
        BadDocCase{"NoHeader", "2 0 2 \n0 0 0 \n", "f.txt:1: no level header (a line containing \"#\")"},
        BadDocCase{"TwoHeaderFields", DocWithFirstLevel("#0|6\n2 0 2 \n\n"),
                   "f.txt:1: header has 2 fields, needs 3 (name|D|T)"},
        BadDocCase{"ZeroDivisor", DocWithFirstLevel("#0|0|10\n2 0 2 \n\n"),
                   "f.txt:1: divisor D \"0\" is not a positive integer"},
        BadDocCase{"TextDivisor", DocWithFirstLevel("#0|ten|10\n2 0 2 \n\n"),
                   "f.txt:1: divisor D \"ten\" is not a positive integer"},
        BadDocCase{"NoFixedTarget", DocWithFirstLevel("#0|6|\r\n2 0 2 \n\n"),
                   "f.txt:1: fixed target T \"\\r\" is not a positive integer (level 0 plays its fixed target)"},
        BadDocCase{"CellNotAnInteger", DocWithFirstLevel("#0|6|10\n2 x 2 \n\n"),
                   "f.txt:2: cell 1 is \"x\": not \"---\" or a decimal integer"},
        BadDocCase{"TwoBlanks", DocWithFirstLevel("#0|6|10\n2 0 2 \n2  2 \n\n"),
                   "f.txt:3: cell 1 is empty: two blanks in a row"},
        BadDocCase{"NotAPowerOfTwo", DocWithFirstLevel("#0|6|10\n2 5 2 \n\n"),
                   "f.txt:2: cell 1 is \"5\": not a power of two from 2 to 2048"},
        BadDocCase{"AboveTheLargestBlock", DocWithFirstLevel("#0|6|10\n2 0 4096 \n\n"),
                   "f.txt:2: cell 2 is \"4096\": not a power of two from 2 to 2048"},
        BadDocCase{"NegativeCell", DocWithFirstLevel("#0|6|10\n-2 0 2 \n\n"),
                   "f.txt:2: cell 0 is \"-2\": not a power of two from 2 to 2048"},
        BadDocCase{"RaggedRow", DocWithFirstLevel("#0|6|10\n2 0 2 \n0 0 \n\n"),
                   "f.txt:3: row has 2 cells, the first row has 3"},
        BadDocCase{"NoTrailingBlank", DocWithFirstLevel("#0|6|10\n2 0 \n0 0 0\n\n"),
                   "f.txt:3: row does not end with a blank: its last cell \"0\" is lost"},
        BadDocCase{"NoRows", DocWithFirstLevel("#0|6|10\n\n"), "f.txt:1: level 0 has no rows"},
        BadDocCase{"ElevenColumns", DocWithFirstLevel("#0|6|10\n2 0 0 0 0 0 0 0 0 0 2 \n\n"),
                   "f.txt:2: row has 11 cells, at most 10 fit"},
        BadDocCase{"NoPlayableCell", DocWithFirstLevel("#0|6|10\n--- --- \n--- --- \n\n"),
                   "f.txt:1: level 0 has no playable cell"},
        BadDocCase{"RunsIntoNextHeader", DocWithFirstLevel("#0|6|10\n2 0 2 \n"),
                   "f.txt:3: level 0's board runs into this header: end the board with an empty line"},
        BadDocCase{"RowStartsWithBlank", DocWithFirstLevel("#0|6|10\n2 0 2 \n 2 0 2 \n\n"),
                   "f.txt:3: row starts with a blank: it ends level 0's board and is never read"},
        BadDocCase{"EleventhRow", DocWithFirstLevel("#0|6|10\n" + TenRows() + "2 0 2 \n\n"),
                   "f.txt:12: an 11th row is never read: a board has at most 10 rows"},
        BadDocCase{"LastLevelNotEnded", DocWithFirstLevel("#0|6|10\n2 0 2 \n\n", 7) + "#7|6|10\n2 0 2 ",
                   "f.txt:23: the document ends inside level 7's board: follow its last row with an empty line"},
        BadDocCase{"TooFewLevels", DocWithFirstLevel("#0|6|10\n2 0 2 \n\n", 7),
                   "f.txt:1: 7 levels: the level cycle needs at least 8"},
        BadDocCase{"DailyNineLevels", DailyDoc(9), "f.txt:1: 9 levels: the daily challenge needs at least 10",
                   DocumentKind::Daily},
        BadDocCase{"DailyBoardFault", DailyDoc(10) + "#d\n2 3 \n\n",
                   "f.txt:32: cell 1 is \"3\": not a power of two from 2 to 2048", DocumentKind::Daily}),
    [](const testing::TestParamInfo<BadDocCase>& param) { return std::string(param.param.name); });

// Sizes read columns x rows, and cells leaves out the gaps: 4x2 with one gap gives 7. Levels 0 and
// 7 both show their fixed target, not one worked out from the divisor.
TEST(LevelDocumentCheck, AcceptsValidDocumentsAndSummarisesEachLevel) {
    const LevelCheckResult result =
        CheckLevelDocument(DocWithFirstLevel("#0|6|300\r\n2 0 --- 4\r\n0 0 0 0\r\n\r\n"), "f.txt");
    EXPECT_TRUE(result.IsOk()) << testing::PrintToString(result.errors);
    ASSERT_EQ(result.summary.size(), 8u);
    EXPECT_EQ(result.summary[0], "level 0: 4x2, 7 cells, 2 blocks, targets 300");
    EXPECT_EQ(result.summary[7], "level 7: 3x1, 3 cells, 2 blocks, targets 10");

    // A ten-row last level needs no empty line after it; notes between levels are never read.
    const LevelCheckResult tenRows =
        CheckLevelDocument(DocWithFirstLevel("#0|6|10\n2 0 2 \n\nnotes are fine\n", 7) + "#7|6|10\n" +
                               TenRows().substr(0, TenRows().size() - 1),
                           "f.txt");
    // The document ends right after the blank of the tenth row. The board is full by then, so
    // nothing can be cut off and the missing empty line is no fault.
    EXPECT_TRUE(tenRows.IsOk()) << testing::PrintToString(tenRows.errors);

    // The daily document's header fields are not read; past its first ten levels (the ones the
    // game plays) it may hold more.
    const LevelCheckResult daily = CheckLevelDocument(DailyDoc(10, "#daily"), "d.txt", DocumentKind::Daily);
    // A lone name is enough as a daily header, where a level document needs three fields.
    EXPECT_TRUE(daily.IsOk()) << testing::PrintToString(daily.errors);
    EXPECT_EQ(daily.summary.at(9), "level 9: 3x1, 3 cells, 2 blocks, no target");
    const LevelCheckResult twelve = CheckLevelDocument(DailyDoc(12, "#daily"), "d.txt", DocumentKind::Daily);
    EXPECT_TRUE(twelve.IsOk()) << testing::PrintToString(twelve.errors);
    EXPECT_EQ(twelve.summary.size(), 12u);
}

// Designers check documents of tens of thousands of levels: the check looks at each line a few
// times, never once per level before it.
TEST(LevelDocumentCheck, ReadsEachLineAFewTimesHoweverManyLevelsThereAre) {
    // At 3000 levels the document has 9010 lines, which allows 36040 reads. Searching from the top
    // for each level would take around 13 million, far past the limit; at ten levels such a search
    // could still slip through.
    for (const int count : {10, 3000}) {
        const std::string doc = DocWithFirstLevel("#0|6|10\n" + TenRows() + "\n", count);
        const LevelCheckResult result = CheckLevelDocument(doc, "f.txt");
        ASSERT_TRUE(result.IsOk()) << testing::PrintToString(result.errors);
        ASSERT_EQ(result.summary.size(), static_cast<std::size_t>(count));
        EXPECT_LE(result.lineReads, 4 * SplitLines(doc).size()) << count << " levels";
    }
}

// The lost cell is reported first, then the others from left to right. The lost 0 itself is not
// judged, since reading never reaches it.
TEST(LevelDocumentCheck, ReportsEveryFaultOfARowInOrder) {
    const LevelCheckResult result = CheckLevelDocument(DocWithFirstLevel("#0|6|10\n2 3 x 4096 0\n\n"), "f.txt");
    EXPECT_EQ(result.errors, (std::vector<std::string>{
                                 "f.txt:2: row does not end with a blank: its last cell \"0\" is lost",
                                 "f.txt:2: cell 1 is \"3\": not a power of two from 2 to 2048",
                                 "f.txt:2: cell 2 is \"x\": not \"---\" or a decimal integer",
                                 "f.txt:2: cell 3 is \"4096\": not a power of two from 2 to 2048",
                             }));
}

// The formatter prints the targets it is handed and works none out. The board has 30 cells less
// one gap, with a single block.
TEST(LevelDocumentSummary, FormatsDivisorLevelsWithAllTheirStages) {
    LevelLayout layout;
    layout.columns = 5;
    layout.rows.assign(6, std::vector<std::optional<int>>(5, 0));
    layout.rows[0][0] = std::nullopt;
    layout.rows[0][1] = 2;
    EXPECT_EQ(FormatLevelSummary(12, layout, StageTargets(SplitStages(600))),
              "level 12: 5x6, 29 cells, 1 blocks, targets 200 400");
}

// ---- Shipped documents ----------------------------------------------------------------------

std::string ReadAsset(const char* path) {
    // Binary mode keeps carriage returns as they are on disk, which the search for '\r' in the
    // shipped levels relies on. A file that cannot be opened gives an empty string, so callers
    // check for that first.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Read at the first call and kept until the program ends, so the tests share one copy and may hold
// references into it.
const std::string& LevelsDoc() {
    static const std::string doc = ReadAsset(MT_ASSETS_DIR "/levels.txt");
    return doc;
}

const std::string& DailyDocAsset() {
    static const std::string doc = ReadAsset(MT_ASSETS_DIR "/daily.txt");
    return doc;
}

TEST(LevelsShipped, LevelDocumentPassesTheChecker) {
    ASSERT_FALSE(LevelsDoc().empty()) << "missing " MT_ASSETS_DIR "/levels.txt";
    const LevelCheckResult result = CheckLevelDocument(LevelsDoc(), "levels.txt");
    EXPECT_TRUE(result.IsOk()) << testing::PrintToString(result.errors);
    // A lower bound, so levels can be added without touching the test.
    EXPECT_GE(result.summary.size(), 60u);
    EXPECT_EQ(LevelsDoc().find('\r'), std::string::npos);
}

TEST(LevelsShipped, DailyDocumentPassesTheCheckerWithTenLevels) {
    ASSERT_FALSE(DailyDocAsset().empty()) << "missing " MT_ASSETS_DIR "/daily.txt";
    const LevelCheckResult result = CheckLevelDocument(DailyDocAsset(), "daily.txt", DocumentKind::Daily);
    EXPECT_TRUE(result.IsOk()) << testing::PrintToString(result.errors);
    // The checker would accept more than ten; the shipped file is held to exactly the number that
    // is played.
    EXPECT_EQ(result.summary.size(), 10u);
    // Well-formed headers, although the daily challenge does not read them.
    const auto lines = SplitLines(DailyDocAsset());
    for (int level = 0; level < CountLevels(lines); ++level) {
        const auto fields = SplitHeaderFields(lines.at(static_cast<std::size_t>(FindHeaderLine(lines, level))));
        ASSERT_GE(fields.size(), 3u) << "daily level " << level;
        EXPECT_GT(ParseIntOrZero(fields[1]), 0) << "daily level " << level;
        // TryParseInt tells a written 0 from text that is no number, which ParseIntOrZero cannot.
        // The target may be 0 here, the divisor may not.
        EXPECT_EQ(TryParseInt(fields[2]).has_value(), true) << "daily level " << level;
    }
}

TEST(LevelsShipped, EveryRowEndsWithOneBlankAndShortBoardsWithAnEmptyLine) {
    const auto lines = SplitLines(LevelsDoc());
    for (int level = 0; level < CountLevels(lines); ++level) {
        const LevelLayout layout = ReadLevel(lines, level).value();
        for (int r = 0; r < RowCount(layout); ++r) {
            const std::string& row = lines.at(static_cast<std::size_t>(layout.headerLine + 1 + r));
            // The size test comes first because the last two characters are read. Demanding a
            // non-blank before the blank rules out two in a row, which would add an empty cell.
            ASSERT_TRUE(row.size() >= 2 && row.back() == ' ' && row[row.size() - 2] != ' ') << "level " << level;
        }
        // A board of kMaxRows rows ends by its count and needs no empty line.
        if (RowCount(layout) < kMaxRows) {
            EXPECT_EQ(lines.at(static_cast<std::size_t>(layout.headerLine + 1 + RowCount(layout))), "")
                << "level " << level;
        }
    }
}

// The board is centred on the world origin with cells one unit apart and the score label sits
// above it (y = 3.24, the daily challenge's at 3.85): a seventh row would run under the score.
// The format allows 10 rows; the boards the game ships with keep to 6.
TEST(LevelsShipped, NoShippedBoardIsTallerThanSixRows) {
    constexpr int kMaxShippedRows = 6;
    for (const auto& [name, doc] : {std::pair{"levels.txt", &LevelsDoc()}, std::pair{"daily.txt", &DailyDocAsset()}}) {
        const auto lines = SplitLines(*doc);
        // Without this a missing file would have no levels to loop over and the test would pass.
        ASSERT_GT(CountLevels(lines), 0) << name;
        for (int level = 0; level < CountLevels(lines); ++level) {
            const LevelLayout layout = ReadLevel(lines, level).value();
            EXPECT_LE(RowCount(layout), kMaxShippedRows) << name << " level " << level;
            EXPECT_LE(layout.columns, kMaxColumns) << name << " level " << level;
        }
    }
}

// The tutorial's finger follows fixed board positions: level 3's finger walks down columns 0, 2
// and 4 (2s, 4s, 8s), level 2's finger draws right 2, down 2, right 2 from the top-left cell.
TEST(LevelsShipped, TutorialBoardsFitTheFingerDemonstrations) {
    const auto lines = SplitLines(LevelsDoc());
    ASSERT_GE(CountLevels(lines), 4);
    const LevelLayout level2 = ReadLevel(lines, 2).value();
    ASSERT_EQ(level2.columns, 5);
    ASSERT_EQ(RowCount(level2), 3);
    // Cells as (row, column) from the top left. None may be a gap, and the first must hold a block
    // for the swipe to start on.
    const std::array<std::pair<int, int>, 7> route{{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 3}, {2, 4}}};
    for (auto [r, c] : route) EXPECT_TRUE(level2.rows.at(r).at(c).has_value()) << r << "," << c;
    EXPECT_GT(level2.rows[0][0].value_or(0), 0);

    const LevelLayout level3 = ReadLevel(lines, 3).value();
    ASSERT_EQ(level3.columns, 5);
    // 2 << k gives 2, 4 and 8 for columns 0, 2 and 4; a gap compares unequal to any number and
    // fails too.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(level3.rows.at(0).at(2 * k), 2 << k) << "column " << 2 * k;
}

// ---- Tutorial solver ------------------------------------------------------------------------
//
// Tutorial levels never spawn, so their boards alone must reach the fixed target. A turn is a
// set of disjoint paths drawn until no further path can be drawn (the turn resolves at the lift
// that leaves no legal path). A path starts on a block of number N, runs through empty cells
// and through blocks holding the number looked for (N, then 2N, ...), and ends on its last
// such merge cell, which doubles; its start and other merge cells are emptied. Points of a path
// with k combos (merge cells after the first): 2N + sum over combos j = 1..k of 2 * (N * 2^j),
// plus 5 * j for the j-th combo.

struct SolverPath {
    std::uint64_t mask = 0;  // cells passed, start through end
    // Cell indexes in reading order, row * columns + column. Bit i of the mask is the same cell i.
    int start = 0;
    int end = 0;
    int points = 0;
};

// merges counts the merge cells and must be at least 1; the combos are one fewer. For a start of 2
// and three merges: 4, then 8 + 5, then 16 + 10, together 43.
int PathPoints(int startNumber, int merges) {
    int points = 2 * startNumber;
    for (int j = 1; j < merges; ++j) points += 2 * (startNumber << j) + 5 * j;
    return points;
}

// Searches the complete plays of one board. Solve asks Paths for the legal paths, Turns tries the
// sets of them that make a full turn and calls Solve on the board each one leaves. A path empties
// at least its start and creates no new block, so the number of blocks falls with each turn and
// the search ends. IsSolvable has to hold before BestAndWorst, and IsOverBudget has to be asked
// after it.
class TutorialSolver {
public:
    explicit TutorialSolver(const LevelLayout& layout) : columns_(layout.columns) {
        for (const auto& row : layout.rows) {
            // Gaps become -1 and empty cells stay 0, so a value above 0 means a block.
            for (const auto& cell : row) start_.push_back(cell.has_value() ? *cell : -1);
        }
        rows_ = RowCount(layout);
    }

    // Rows of unequal length would break the index arithmetic, and more than 64 cells would not
    // fit the path masks.
    bool IsSolvable() const { return columns_ > 0 && static_cast<int>(start_.size()) == columns_ * rows_ && start_.size() <= 64; }

    // Highest and lowest final score over every complete play (until no path is left).
    std::pair<int, int> BestAndWorst() { return Solve(start_); }

    // Once the budget is spent, branches are dropped and the scores prove nothing, so this is
    // checked before they are used.
    bool IsOverBudget() const { return work_ > kWorkBudget; }

private:
    static constexpr long kWorkBudget = 20'000'000;

    // Tries each block as a start. The order of the result matters within a turn, because Turns
    // refers to paths by index.
    std::vector<SolverPath> Paths(const std::vector<int>& board) const {
        std::set<std::tuple<std::uint64_t, int, int>> seen;
        std::vector<SolverPath> paths;
        for (int s = 0; s < static_cast<int>(board.size()); ++s) {
            if (board[s] <= 0) continue;
            Walk(board, s, s, board[s], std::uint64_t{1} << s, 0, seen, paths);
        }
        return paths;
    }

    // Extends a path depth first from the cell at. The number looked for starts as the start's own
    // and doubles after each merge: 2, 4, 8. The mask keeps the path from crossing itself, which
    // also bounds the recursion.
    void Walk(const std::vector<int>& board, int start, int at, int lookingFor, std::uint64_t mask, int merges,
              std::set<std::tuple<std::uint64_t, int, int>>& seen, std::vector<SolverPath>& paths) const {
        const int r = at / columns_;
        const int c = at % columns_;
        const std::array<std::pair<int, int>, 4> steps{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};
        for (auto [dr, dc] : steps) {
            const int nr = r + dr;
            const int nc = c + dc;
            // The column test stops a step from the end of one row to the start of the next, which
            // index + 1 alone would allow.
            if (nr < 0 || nr >= rows_ || nc < 0 || nc >= columns_) continue;
            const int next = nr * columns_ + nc;
            const std::uint64_t bit = std::uint64_t{1} << next;
            const int number = board[static_cast<std::size_t>(next)];
            if ((mask & bit) != 0 || number < 0) continue;
            // A path cannot end on an empty cell, so it is passed over and not recorded.
            if (number == 0) {
                Walk(board, start, next, lookingFor, mask | bit, merges, seen, paths);
            } else if (number == lookingFor) {
                // Different routes over the same cells with the same start and end count once. The
                // walk enters nothing but empty cells and merge cells, so an equal mask means
                // equal blocks, equal points and the same board afterwards.
                if (seen.emplace(mask | bit, start, next).second) {
                    paths.push_back({mask | bit, start, next, PathPoints(board[start], merges + 1)});
                }
                // Going on after recording gives both choices: on 2 0 2 0 4 the path that stops at
                // the second 2 and the one that runs on to the 4.
                Walk(board, start, next, lookingFor * 2, mask | bit, merges + 1, seen, paths);
            }
        }
    }

    // Returns the best and worst points still to be won from this board, without those already
    // scored. That makes a stored result valid however the board was reached.
    std::pair<int, int> Solve(const std::vector<int>& board) {
        if (auto it = memo_.find(board); it != memo_.end()) return it->second;
        const std::vector<SolverPath> paths = Paths(board);
        std::pair<int, int> result{0, 0};
        if (!paths.empty()) {
            // Starting values that any finished turn replaces: -1 lies below every score and 1 <<
            // 30 is meant to lie above them.
            result = {-1, 1 << 30};
            std::vector<int> chosen;
            Turns(board, paths, 0, 0, chosen, result);
        }
        memo_[board] = result;
        return result;
    }

    // Builds sets of paths that share no cell, adding them in rising index order so that a set
    // comes up once and not in each of its orders. chosen is shared by the recursion, so what is
    // pushed is popped again.
    void Turns(const std::vector<int>& board, const std::vector<SolverPath>& paths, std::size_t from,
               std::uint64_t used, std::vector<int>& chosen, std::pair<int, int>& result) {
        if (++work_ > kWorkBudget) return;
        // Looks at all paths, not just those after from. With two separate paths 0 and 1, starting
        // with 1 leaves 0 free, so the turn is not complete, and the loop finds nothing further.
        // The full set was already met by starting with 0.
        const bool isMaximal = std::none_of(paths.begin(), paths.end(),
                                            [used](const SolverPath& p) { return (p.mask & used) == 0; });
        if (isMaximal) {
            std::vector<int> next = board;
            int points = 0;
            for (int index : chosen) {
                const SolverPath& p = paths[static_cast<std::size_t>(index)];
                points += p.points;
                for (int cell = 0; cell < static_cast<int>(next.size()); ++cell) {
                    if ((p.mask >> cell & 1) == 0 || next[cell] <= 0) continue;
                    // The end cell doubles and the other blocks on the path are emptied, so 2 0 2
                    // becomes 0 0 4. As the paths share no cell, the order of applying them makes
                    // no difference.
                    next[cell] = cell == p.end ? next[cell] * 2 : 0;
                }
            }
            const auto [best, worst] = Solve(next);
            result.first = std::max(result.first, points + best);
            result.second = std::min(result.second, points + worst);
            return;
        }
        for (std::size_t i = from; i < paths.size(); ++i) {
            if ((paths[i].mask & used) != 0) continue;
            chosen.push_back(static_cast<int>(i));
            Turns(board, paths, i + 1, used | paths[i].mask, chosen, result);
            chosen.pop_back();
        }
    }

    int columns_ = 0;
    int rows_ = 0;
    std::vector<int> start_;
    std::map<std::vector<int>, std::pair<int, int>> memo_;
    // Counts calls of Turns over the whole search, not per board.
    long work_ = 0;
};

LevelLayout OneRow(std::vector<std::optional<int>> cells) {
    LevelLayout layout;
    // The size has to be read before the cells are moved into the layout.
    layout.columns = static_cast<int>(cells.size());
    layout.rows.push_back(std::move(cells));
    return layout;
}

TEST(LevelsTutorialSolver, ScoresPathsAsTheGameDoes) {
    // 2 -> empty -> empty -> 2: +4. 2 -> empty -> 2 -> empty -> 4 in one swipe: 4 + 8 + 5 = 17;
    // stopping at the first 2 instead gives 4, then the two 4s give 8.
    TutorialSolver single(OneRow({2, 0, 0, 2}));
    EXPECT_EQ(single.BestAndWorst(), std::make_pair(4, 4));
    TutorialSolver combo(OneRow({2, 0, 2, 0, 4}));
    EXPECT_EQ(combo.BestAndWorst(), std::make_pair(17, 12));
    // Two separate pairs must both be drawn before the turn resolves: 4 + 8 either way.
    TutorialSolver pairs(OneRow({2, 2, std::nullopt, 4, 4}));
    // The gap keeps the pairs apart, so best and worst agree: neither pair can be left for a later
    // turn.
    EXPECT_EQ(pairs.BestAndWorst(), std::make_pair(12, 12));
    EXPECT_EQ(PathPoints(2, 5), 4 + 8 + 16 + 32 + 64 + 5 + 10 + 15 + 20);
}

// Levels 0 to 5 never spawn. Level 2 restarts itself when no move is left, so its target only
// has to be reachable (it asks for the swipe the finger shows); the others have no way out of a
// board without moves, so every way of playing them must reach the target.
TEST(LevelsTutorialSolver, TutorialTargetsAreReachableFromTheLevelsOwnBlocks) {
    const auto lines = SplitLines(LevelsDoc());
    ASSERT_GE(CountLevels(lines), kTutorialLevelsCount + 1);
    // The upper bound is included, hence the demand for kTutorialLevelsCount + 1 levels above.
    for (int level = 0; level <= kTutorialLevelsCount; ++level) {
        const LevelLayout layout = ReadLevel(lines, level).value();
        TutorialSolver solver(layout);
        ASSERT_TRUE(solver.IsSolvable()) << "level " << level;
        const auto [best, worst] = solver.BestAndWorst();
        ASSERT_FALSE(solver.IsOverBudget()) << "level " << level << " is too large to prove";
        EXPECT_GE(best, layout.fixedTarget) << "level " << level << " cannot reach its target";
        if (level != 2) {
            EXPECT_GE(worst, layout.fixedTarget) << "level " << level << " can end below its target";
        }
        // With a target of 0 the comparisons above would pass on a board that scores nothing.
        EXPECT_GT(layout.fixedTarget, 0) << "level " << level;
    }
}

}  // namespace
}  // namespace mt
