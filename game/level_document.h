#pragma once
// The level document: plain text that holds the boards of the game's levels (and, in the same
// format, the daily-challenge boards). Pure functions, no engine.
//
// Format, as the game reads it:
//  - The text is split into lines at each line feed; a carriage return left at the end of a
//    line is whitespace.
//  - A line containing '#' anywhere is a header and starts a level; levels are numbered from 0
//    in the order of their headers. A header is split at '|': field 1 is the divisor D, field 2
//    the fixed target T (see ParseIntOrZero); field 0 and fields after 2 are not read.
//  - Up to 10 row lines follow the header, top row first. A row line is split at each single
//    whitespace character (see IsRowWhitespace) and its last token is discarded, so a row line
//    ends with exactly one blank (a CR of a CR LF line end serves). A row whose first token is
//    empty (an empty line, a line holding only whitespace, a line starting with a blank) ends
//    the board; after the 10th row nothing more is read.
//  - Each kept token is a cell: "---" is a gap (no cell), otherwise a decimal integer: 0 is an
//    empty playable cell, 2..2048 (powers of two) a block. The first row sets the column count.
//  - Lines that are neither headers nor rows are never read. Any line with '#' is a header, so
//    the document has no comment syntax.
//
// Stages: level numbers below kFixedTargetLevels play one stage of target T; later levels get
// the target A = StageTargetTotal(levelNumber, D), split by SplitStages into stages of 200, 400,
// 600, ... points.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mt {

// Level numbers up to this one are tutorial levels (they never spawn blocks).
inline constexpr int kTutorialLevelsCount = 5;
// Level numbers below this one play a single stage with the header's fixed target T.
inline constexpr int kFixedTargetLevels = kTutorialLevelsCount + 6;
// Past the document's end the levels cycle from this document level on.
inline constexpr int kFirstCycledLevel = kTutorialLevelsCount + 2;
// A level document needs the cycle's first level and at least one more.
inline constexpr int kMinLevelCount = kTutorialLevelsCount + 3;
// The daily challenge plays this many levels, the first of its document's (one per day,
// cycling); the document holds at least this many.
inline constexpr int kDailyLevelCount = 10;
// A board has at most this many rows, and (for the cell pool of 100) at most this many columns.
inline constexpr int kMaxRows = 10;
inline constexpr int kMaxColumns = 10;
// The largest stage target total.
inline constexpr int kMaxStageTargetTotal = 6000;

// ---- Lines and headers ----------------------------------------------------------------------

// The document split at each '\n'. Nothing else is removed: a CR stays at the end of its line.
// An empty document is one empty line; a document ending in '\n' ends with an empty line.
std::vector<std::string> SplitLines(std::string_view doc);

// A line containing '#' anywhere.
bool IsHeaderLine(std::string_view line);

// The number of header lines.
int CountLevels(const std::vector<std::string>& lines);

// The index (0-based) of the header line of level `levelIndex`, or -1 when the document has no
// such level (or levelIndex < 0).
int FindHeaderLine(const std::vector<std::string>& lines, int levelIndex);

// The header split at each '|' (always at least one field).
std::vector<std::string> SplitHeaderFields(std::string_view header);

// Reads a header field as an integer, or 0 when it is not one. Accepted: optional leading and
// trailing whitespace (space, \t, \n, \v, \f, \r), an optional '+' or '-', one or more decimal
// digits, and a value in the range of a 32-bit int. Anything else reads 0.
int ParseIntOrZero(std::string_view text);

// Strict form of the same rule: the integer, or nullopt when the text is not one.
std::optional<int> TryParseInt(std::string_view text);

// ---- Rows -----------------------------------------------------------------------------------

// The characters a row line is split at: space, \t, \r, \v, \f.
bool IsRowWhitespace(char c);

// RAW split of a row line at each single whitespace character, INCLUDING the last token that the
// game discards. Two adjacent whitespace characters give an empty token between them; a line
// ending in one blank gives an empty last token. Always at least one token ("" gives {""}).
std::vector<std::string> SplitRowTokens(std::string_view line);

// The cell tokens of a row line: SplitRowTokens without its last token. Empty when the line ends
// the board (first token empty) or has no whitespace at all.
std::vector<std::string> RowCellTokens(std::string_view line);

// The line ends the board: its first token is empty.
bool EndsBoard(std::string_view line);

// The token of a gap (no cell).
inline constexpr std::string_view kGapToken = "---";

// A block value the board can show: a power of two from 2 to 2048.
bool IsBlockNumber(int n);

// The number a (non-gap) cell token puts on the board: the integer when it is 0 or a block
// number, otherwise 0 (an empty cell). The checker reports every token this maps to 0 without
// being "0"; the game never gets a number it has no colour for.
int ParseCellNumber(std::string_view token);

// ---- Level mapping and stages ---------------------------------------------------------------

// The document level played for the player's level number `levelNum`: level numbers inside the
// document play their own level; past the end they cycle through the document's levels from
// tutorialLevelsCount + 2 to the last (with 100 levels: 100 -> 7, 101 -> 8, 193 -> 7).
// Safe values outside the game's preconditions: a negative levelNum gives 0; with levelsCount
// not above tutorialLevelsCount + 2 there is no cycle, and a levelNum past the end gives the
// last level (0 when the document has no level at all).
int MapLevelNumber(int levelNum, int levelsCount, int tutorialLevelsCount = kTutorialLevelsCount);

// The stage target total A of a level past the fixed-target levels:
// min(6000, ceil(levelNumber / divisor * 60)) in single precision (real division). Safe values
// outside the preconditions: divisor <= 0 gives 6000, and A is never below 0.
int StageTargetTotal(int levelNumber, int divisor);

// How a level's target splits into stages. lastStageTarget 0 means the last stage keeps its
// standard target (stage i's standard target is 200 * i + 200).
struct StageSplit {
    int stages = 1;           // 1 to 7 for A <= 6000
    int lastStageTarget = 0;  // 0 = standard
    int firstTarget = 0;      // the target of stage 0
};

// Splits the total A into stages: A < 200 is one stage of A; otherwise standard stages of 200,
// 400, ... are taken from A while the rest allows; a rest of at least half the next standard
// target becomes a last, shorter stage (rounded down to a multiple of 10), a smaller rest is
// dropped.
StageSplit SplitStages(int total);

// The target of stage `currentStage` (the game's SetStageTarget).
int StageTarget(const StageSplit& split, int currentStage);

// Every stage's target, stage 0 first.
std::vector<int> StageTargets(const StageSplit& split);

// The stages of the player's level number `levelNumber` whose header holds divisor and
// fixedTarget: one stage of fixedTarget below kFixedTargetLevels, else SplitStages of
// StageTargetTotal.
StageSplit LevelStageSplit(int levelNumber, int divisor, int fixedTarget);

// ---- Reading a level ------------------------------------------------------------------------

struct LevelLayout {
    int headerLine = 0;  // 0-based index of the header in the document's lines
    int divisor = 0;     // header field 1 (0 when missing or not an integer)
    int fixedTarget = 0; // header field 2 (0 when missing or not an integer)
    int columns = 0;     // the first row's cell count (0 when the level has no rows)
    // The rows top first, cells left to right; nullopt is a gap, otherwise the cell's number
    // (ParseCellNumber). Rows keep the document's cell counts, even when they differ.
    std::vector<std::vector<std::optional<int>>> rows;
};

// Number of rows, of cells (gaps included) and of playable cells (gaps excluded), and blocks.
int RowCount(const LevelLayout& layout);
int CellCount(const LevelLayout& layout);
int PlayableCellCount(const LevelLayout& layout);
int BlockCount(const LevelLayout& layout);

// Level `levelIndex` of the document (0 = first header) read as the game builds it: the header's
// fields, then rows from the next line on, at most 10, until a row whose first token is empty or
// the document's end. nullopt when the document has no such level.
std::optional<LevelLayout> ReadLevel(const std::vector<std::string>& lines, int levelIndex);

// ---- Checking a document --------------------------------------------------------------------

enum class DocumentKind {
    Levels,  // the level document: every header needs D > 0, levels 0..10 need T > 0, >= 8 levels
    Daily,   // the daily-challenge document: header fields are not read, >= 10 levels
};

struct LevelCheckResult {
    // "FILE:LINE: reason", LINE 1-based, in document order; document-wide errors (no header,
    // wrong level count) are given at line 1.
    std::vector<std::string> errors;
    // One FormatLevelSummary line per level, only when there are no errors.
    std::vector<std::string> summary;
    // How many times the check looked at one of the document's lines: a few times a line,
    // however many levels the document holds.
    std::size_t lineReads = 0;
    bool IsOk() const { return errors.empty(); }
};

// Checks a level document given from outside (a designer's file): everything the format relies
// on is reported, nothing is assumed.
LevelCheckResult CheckLevelDocument(std::string_view doc, std::string_view fileName,
                                    DocumentKind kind = DocumentKind::Levels);

// One summary line, stable format:
//   "level 12: 5x6, 28 cells, 3 blocks, targets 200 400"
// columns x rows, playable cells, blocks on the board, then the stage targets of the level's
// first appearance (level number = document index). Without targets (daily levels):
//   "level 3: 6x6, 30 cells, 4 blocks, no target"
std::string FormatLevelSummary(int levelIndex, const LevelLayout& layout, const std::vector<int>& targets);

}  // namespace mt
