/*
 * Turns level text into lines, header fields and cell tokens, and from those either a LevelLayout
 * or a list of errors. The reader is lenient, so a malformed number becomes 0 and reading goes on,
 * while the checker walks the same lines with the same split and parse functions and reports what
 * the reader would pass over. Both build the layout through ReadLevelAt, so a summary describes
 * the board a reader gets. The splitters return at least one element even for empty text, and
 * callers rely on that when they take the first or last one untested. The stage functions are
 * plain arithmetic: a StageSplit is made from a level's numbers and StageTarget reads the target
 * of one stage back out of it.
 */
#include "game/level_document.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace mt {

namespace {

// Whitespace around a header field: the set a .NET-style integer parse skips.
bool IsFieldWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Carriage returns and tabs are written as escapes so that a quoted token shows them in an error
// message; other characters, quotes and backslashes included, are copied as they are.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

}  // namespace

// ---- Lines and headers ----------------------------------------------------------------------

std::vector<std::string> SplitLines(std::string_view doc) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = doc.find('\n', start);
        if (end == std::string_view::npos) {
            // The tail after the last line feed is added even when it is empty: start may equal
            // the length here, which substr accepts. So "a\n" gives "a" and "".
            lines.emplace_back(doc.substr(start));
            return lines;
        }
        lines.emplace_back(doc.substr(start, end - start));
        start = end + 1;
    }
}

bool IsHeaderLine(std::string_view line) { return line.find('#') != std::string_view::npos; }

int CountLevels(const std::vector<std::string>& lines) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [](const std::string& line) { return IsHeaderLine(line); }));
}

int FindHeaderLine(const std::vector<std::string>& lines, int levelIndex) {
    if (levelIndex < 0) return -1;
    int count = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!IsHeaderLine(lines[i])) continue;
        // Compared before counting, so `count` is the number of headers before this one: level 0
        // is the first header.
        if (count == levelIndex) return static_cast<int>(i);
        ++count;
    }
    return -1;
}

std::vector<std::string> SplitHeaderFields(std::string_view header) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = header.find('|', start);
        if (end == std::string_view::npos) {
            fields.emplace_back(header.substr(start));
            return fields;
        }
        fields.emplace_back(header.substr(start, end - start));
        start = end + 1;
    }
}

std::optional<int> TryParseInt(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsFieldWhitespace(text[begin])) ++begin;
    while (end > begin && IsFieldWhitespace(text[end - 1])) --end;
    // Only the ends are trimmed, and the sign is taken after that. " -5 " reads -5, but "- 5"
    // fails because the blank inside the body is not a digit.
    std::string_view body = text.substr(begin, end - begin);
    bool isNegative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        isNegative = body.front() == '-';
        body.remove_prefix(1);
    }
    // Catches empty text, text of whitespace alone and a lone sign, none of which would reach the
    // digit test in the loop.
    if (body.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : body) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Past any int: stop before the accumulator itself could overflow.
        if (value > static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (isNegative) value = -value;
    // The loop lets 2147483648 through because it is the magnitude of the smallest int. With a
    // minus sign it fits and is returned; without one it is rejected here.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

int ParseIntOrZero(std::string_view text) { return TryParseInt(text).value_or(0); }

// ---- Rows -----------------------------------------------------------------------------------

bool IsRowWhitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::vector<std::string> SplitRowTokens(std::string_view line) {
    std::vector<std::string> tokens;
    std::string current;
    for (char c : line) {
        if (IsRowWhitespace(c)) {
            // The token ends at every single whitespace character, so "2 --- 4 " gives "2", "---",
            // "4" and "". A moved-from string has no specified content, hence the clear before it
            // is used again.
            tokens.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    tokens.push_back(std::move(current));
    return tokens;
}

std::vector<std::string> RowCellTokens(std::string_view line) {
    std::vector<std::string> tokens = SplitRowTokens(line);
    if (tokens.front().empty()) return {};
    // What follows the last blank is dropped, whatever it is: "2 4 " keeps both cells, "2 4" keeps
    // only the 2.
    tokens.pop_back();
    return tokens;
}

// Gives the same answer as testing the first token of SplitRowTokens for emptiness, without
// splitting the line. The empty test must come first, since front() needs a character.
bool EndsBoard(std::string_view line) { return line.empty() || IsRowWhitespace(line.front()); }

// n & (n - 1) clears the lowest set bit, so it is 0 only when a single bit was set: 8 & 7 is 0, 6
// & 5 is 4. The range test is needed as well, because 0 and 1 would pass the bit test.
bool IsBlockNumber(int n) { return n >= 2 && n <= 2048 && (n & (n - 1)) == 0; }

int ParseCellNumber(std::string_view token) {
    // Cell tokens hold no whitespace (the row is split at it), so the strict parse sees the
    // token as it is.
    const std::optional<int> n = TryParseInt(token);
    // A 0 is not a block number and so takes this branch too, giving the same result as a bad
    // token. Callers that must tell the two apart have to use TryParseInt, as CheckBoard does.
    if (!n || !IsBlockNumber(*n)) return 0;
    return *n;
}

// ---- Level mapping and stages ---------------------------------------------------------------

int MapLevelNumber(int levelNum, int levelsCount, int tutorialLevelsCount) {
    if (levelNum < 0) return 0;
    if (levelNum <= levelsCount - 1) return levelNum;
    // The game's loop subtracts (levelsCount - first) until the number fits; with no positive
    // step it would never end.
    const std::int64_t first = static_cast<std::int64_t>(tutorialLevelsCount) + 2;
    // The number of levels in the cycle, first to last. The arithmetic is in 64 bits so that
    // neither the subtraction nor the rounding up below can overflow an int.
    const std::int64_t step = static_cast<std::int64_t>(levelsCount) - first;
    if (step <= 0) return std::max(levelsCount - 1, 0);
    const std::int64_t excess = static_cast<std::int64_t>(levelNum) - (levelsCount - 1);
    // Rounded up, so that the fewest whole steps are taken that bring the number back inside the
    // document. With 100 levels and 5 tutorial levels the step is 93; level 193 has an excess of
    // 94, (94 + 92) / 93 is 2, and 193 - 186 gives 7.
    const std::int64_t times = (excess + step - 1) / step;
    return static_cast<int>(static_cast<std::int64_t>(levelNum) - times * step);
}

int StageTargetTotal(int levelNumber, int divisor) {
    if (divisor <= 0) return kMaxStageTargetTotal;
    // Both operands are converted before dividing, which keeps the fraction: level 25 with divisor
    // 10 gives 2.5 * 60 = 150, where integer division would give 120.
    const float scaled = static_cast<float>(levelNumber) / static_cast<float>(divisor) * 60.0f;
    const float rounded = std::ceil(scaled);
    // The limits are applied while the value is still a float, because converting a float that
    // does not fit an int is undefined. A divisor of 1 with a very large level number would
    // otherwise get there.
    if (rounded >= static_cast<float>(kMaxStageTargetTotal)) return kMaxStageTargetTotal;
    if (rounded <= 0.0f) return 0;
    return static_cast<int>(rounded);
}

// Takes standard stages off the total one at a time and stops as soon as the remainder is too
// small for another full stage. A total of 1000 loses 200 and then 400; the remaining 400 is at
// least half of 600, so it becomes a third stage, and the targets are 200, 400 and 400.
StageSplit SplitStages(int total) {
    StageSplit split;
    if (total < 200) {
        split.stages = 1;
        split.lastStageTarget = total;
        split.firstTarget = total;
        return split;
    }
    std::int64_t rest = total;
    std::int64_t stages = 0;
    std::int64_t last = 0;
    while (true) {
        const std::int64_t standard = stages * 200 + 200;
        const std::int64_t remainder = rest - standard;
        ++stages;
        // `stages` has just been raised, so this is the standard target of the stage after the one
        // taken off: 400 once the first 200 are gone.
        const std::int64_t next = stages * 200 + 200;
        // Here `last` stays 0, which leaves the final stage its standard target. A total of 399
        // leaves 199, and 400 > 398 drops it, giving one stage of 200; a total of 400 leaves
        // exactly half and goes on.
        if (next > 2 * remainder) break;  // less than half the next stage: dropped
        if (remainder < next) {
            // Integer division rounds down to a multiple of 10: a total of 457 leaves 257, and the
            // last stage gets 250. The remainder is at least 200 here, so the result cannot become
            // 0 and be mistaken for the standard target.
            last = 10 * (remainder / 10);
            ++stages;
            break;
        }
        if (remainder <= 0) break;
        rest = remainder;
    }
    split.stages = static_cast<int>(stages);
    split.lastStageTarget = static_cast<int>(last);
    // StageTarget reads the two fields set above, so this has to come after them.
    split.firstTarget = StageTarget(split, 0);
    return split;
}

int StageTarget(const StageSplit& split, int currentStage) {
    // Stages before the last use the standard target, and so does the last one when
    // lastStageTarget is 0. Otherwise the stored target applies, also for a currentStage past the
    // last stage.
    if (currentStage < split.stages - 1 || (split.stages > 0 && split.lastStageTarget == 0)) {
        return currentStage * 200 + 200;
    }
    return split.lastStageTarget;
}

std::vector<int> StageTargets(const StageSplit& split) {
    std::vector<int> targets;
    for (int i = 0; i < split.stages; ++i) targets.push_back(StageTarget(split, i));
    return targets;
}

StageSplit LevelStageSplit(int levelNumber, int divisor, int fixedTarget) {
    // The divisor plays no part in these levels, and the fixed target is taken as it is, without
    // the cap that StageTargetTotal applies.
    if (levelNumber < kFixedTargetLevels) {
        StageSplit split;
        split.stages = 1;
        split.lastStageTarget = fixedTarget;
        split.firstTarget = fixedTarget;
        return split;
    }
    return SplitStages(StageTargetTotal(levelNumber, divisor));
}

// ---- Reading a level ------------------------------------------------------------------------

int RowCount(const LevelLayout& layout) { return static_cast<int>(layout.rows.size()); }

// Rows are summed one by one rather than multiplied by `columns`, since a layout may hold rows of
// different lengths.
int CellCount(const LevelLayout& layout) {
    int count = 0;
    for (const auto& row : layout.rows) count += static_cast<int>(row.size());
    return count;
}

int PlayableCellCount(const LevelLayout& layout) {
    int count = 0;
    for (const auto& row : layout.rows) {
        count += static_cast<int>(std::count_if(row.begin(), row.end(), [](const auto& c) { return c.has_value(); }));
    }
    return count;
}

// Tests has_value before reading the cell, because a gap holds no number; an empty playable cell
// is 0 and is not counted.
int BlockCount(const LevelLayout& layout) {
    int count = 0;
    for (const auto& row : layout.rows) {
        count += static_cast<int>(
            std::count_if(row.begin(), row.end(), [](const auto& c) { return c.has_value() && *c > 0; }));
    }
    return count;
}

namespace {

// The level whose header is line `header` (a valid index), read as the game builds it. `Lines`
// is the game's vector of lines or the checker's counted view of them.
template <typename Lines>
LevelLayout ReadLevelAt(const Lines& lines, int header) {
    LevelLayout layout;
    layout.headerLine = header;
    const std::vector<std::string> fields = SplitHeaderFields(lines[static_cast<std::size_t>(header)]);
    // Field 0 is the text before the first '|', so a header without any '|' has one field and
    // leaves both numbers at 0.
    layout.divisor = fields.size() > 1 ? ParseIntOrZero(fields[1]) : 0;
    layout.fixedTarget = fields.size() > 2 ? ParseIntOrZero(fields[2]) : 0;
    for (int r = 0; r < kMaxRows; ++r) {
        const std::size_t index = static_cast<std::size_t>(header) + 1 + static_cast<std::size_t>(r);
        if (index >= lines.size()) break;
        const std::vector<std::string> raw = SplitRowTokens(lines[index]);
        // The only content that ends the board. A '#' is not tested here, so a header following
        // directly on a row is taken as a row itself; CheckBoard reports that case.
        if (raw.front().empty()) break;
        std::vector<std::optional<int>> row;
        // Stops one short to discard the last token. A line without any whitespace has a single
        // token and therefore adds a row with no cells.
        for (std::size_t t = 0; t + 1 < raw.size(); ++t) {
            if (raw[t] == kGapToken) {
                row.emplace_back(std::nullopt);
            } else {
                // A token that is no valid number still makes a playable cell, an empty one, so
                // the cells after it keep their columns.
                row.emplace_back(ParseCellNumber(raw[t]));
            }
        }
        // Later rows do not change the column count, even when they are longer or shorter.
        if (r == 0) layout.columns = static_cast<int>(row.size());
        layout.rows.push_back(std::move(row));
    }
    return layout;
}

}  // namespace

std::optional<LevelLayout> ReadLevel(const std::vector<std::string>& lines, int levelIndex) {
    const int header = FindHeaderLine(lines, levelIndex);
    if (header < 0) return std::nullopt;
    return ReadLevelAt(lines, header);
}

// ---- Checking a document --------------------------------------------------------------------

namespace {

// The document's lines as the checker sees them, counting every look at one.
class CountedLines {
public:
    // Takes the lines by value and owns them, so the checker does not depend on the document's
    // text once it is split.
    explicit CountedLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    const std::string& operator[](std::size_t index) const {
        ++reads_;
        // at() throws for an index past the end instead of reading beyond the lines, so callers
        // compare with size() first.
        return lines_.at(index);
    }
    std::size_t size() const { return lines_.size(); }
    std::size_t Reads() const { return reads_; }

private:
    std::vector<std::string> lines_;
    // Mutable because reading a line through a const reference, as ReadLevelAt does, has to be
    // counted too.
    mutable std::size_t reads_ = 0;
};

// Holds one check from start to end, collecting errors as it goes. Run moves the result out, so an
// object serves for a single run, and the file name is only a view that must stay valid until
// then.
class Checker {
public:
    Checker(std::string_view doc, std::string_view fileName, DocumentKind kind)
        : lines_(SplitLines(doc)), fileName_(fileName), kind_(kind) {}

    LevelCheckResult Run() {
        // One pass finds every header; each level is then checked and read from its own header,
        // so the whole check stays linear in the document's length.
        std::vector<int> headers;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (IsHeaderLine(lines_[i])) headers.push_back(static_cast<int>(i));
        }
        const int levelsCount = static_cast<int>(headers.size());
        // Stored already at this point for the early return below; a document with headers
        // overwrites it at the end.
        result_.lineReads = lines_.Reads();
        if (levelsCount == 0) {
            Error(1, "no level header (a line containing \"#\")");
            return std::move(result_);
        }
        // A wrong level count is reported without stopping, so one run also lists the errors
        // inside the levels that are there.
        if (kind_ == DocumentKind::Levels && levelsCount < kMinLevelCount) {
            Error(1, std::to_string(levelsCount) + " levels: the level cycle needs at least " +
                         std::to_string(kMinLevelCount));
        }
        if (kind_ == DocumentKind::Daily && levelsCount < kDailyLevelCount) {
            Error(1, std::to_string(levelsCount) + " levels: the daily challenge needs at least " +
                         std::to_string(kDailyLevelCount));
        }
        std::vector<std::string> summary;
        for (int level = 0; level < levelsCount; ++level) {
            const int header = headers[static_cast<std::size_t>(level)];
            CheckHeader(level, header);
            CheckBoard(level, header);
            // Read even when the checks above found errors, which is possible because the reader
            // copes with malformed lines; the summary is then thrown away.
            const LevelLayout layout = ReadLevelAt(lines_, header);
            std::vector<int> targets;
            // Daily levels keep an empty list, which FormatLevelSummary prints as "no target".
            if (kind_ == DocumentKind::Levels) {
                targets = StageTargets(LevelStageSplit(level, layout.divisor, layout.fixedTarget));
            }
            summary.push_back(FormatLevelSummary(level, layout, targets));
        }
        if (result_.errors.empty()) result_.summary = std::move(summary);
        result_.lineReads = lines_.Reads();
        return std::move(result_);
    }

private:
    // `index` 0-based; reported 1-based.
    void ErrorAt(std::size_t index, const std::string& reason) { Error(static_cast<int>(index) + 1, reason); }

    void Error(int line, const std::string& reason) {
        result_.errors.push_back(std::string(fileName_) + ":" + std::to_string(line) + ": " + reason);
    }

    void CheckHeader(int level, int header) {
        if (kind_ == DocumentKind::Daily) return;  // the daily document's header fields are not read
        const std::size_t index = static_cast<std::size_t>(header);
        const std::vector<std::string> fields = SplitHeaderFields(lines_[index]);
        // Must return after the error, since the tests below index fields 1 and 2.
        if (fields.size() < 3) {
            ErrorAt(index, "header has " + std::to_string(fields.size()) +
                               (fields.size() == 1 ? " field" : " fields") + ", needs 3 (name|D|T)");
            return;
        }
        // Text that is not an integer parses to 0, so one comparison catches both that and a
        // number that is not positive.
        if (ParseIntOrZero(fields[1]) <= 0) {
            ErrorAt(index, "divisor D " + Quoted(fields[1]) + " is not a positive integer");
        }
        if (level < kFixedTargetLevels && ParseIntOrZero(fields[2]) <= 0) {
            ErrorAt(index, "fixed target T " + Quoted(fields[2]) + " is not a positive integer (level " +
                               std::to_string(level) + " plays its fixed target)");
        }
    }

    // Walks the board by the reader's rules but goes on past bad cells, to report them all in one
    // run. `rows` counts the lines taken as rows, as each break leaves before it is raised. Errors
    // about the board as a whole are given at the header's line, after those of its rows.
    void CheckBoard(int level, int header) {
        const std::string name = "level " + std::to_string(level);
        int columns = 0;
        int rows = 0;
        int playable = 0;
        bool isEnded = false;
        std::size_t index = static_cast<std::size_t>(header) + 1;
        for (; rows < kMaxRows; ++rows, ++index) {
            // Reached only with fewer than ten rows read: a tenth row may be the document's last
            // line, because nothing after it is needed to end the board. `index` is past the end
            // here, so the error is placed on the last line.
            if (index >= lines_.size()) {
                ErrorAt(lines_.size() - 1, "the document ends inside " + name +
                                               "'s board: follow its last row with an empty line");
                isEnded = true;
                break;
            }
            const std::string& line = lines_[index];
            if (EndsBoard(line)) {
                // A line of whitespace alone ends the board quietly; only one that has something
                // after its leading blank is reported, since that looks like a row.
                if (line.find_first_not_of(" \t\r\v\f") != std::string::npos) {
                    ErrorAt(index, "row starts with a blank: it ends " + name + "'s board and is never read");
                }
                isEnded = true;
                break;
            }
            // Tested before the line is split, so that a header's text is not reported cell by
            // cell as bad tokens.
            if (IsHeaderLine(line)) {
                ErrorAt(index, name + "'s board runs into this header: end the board with an empty line");
                isEnded = true;
                break;
            }
            const std::vector<std::string> raw = SplitRowTokens(line);
            // A row that ends with a blank has an empty last token. For "2 4" the last token is
            // "4", which the reader discards.
            if (!raw.back().empty()) {
                ErrorAt(index, "row does not end with a blank: its last cell " + Quoted(raw.back()) + " is lost");
            }
            const std::size_t cellCount = raw.size() - 1;
            for (std::size_t t = 0; t < cellCount; ++t) {
                const std::string cell = "cell " + std::to_string(t);
                const std::string& token = raw[t];
                if (token == kGapToken) continue;
                // Tested ahead of the parse to give the exact cause: "2  4 " splits into "2", "",
                // "4" and "", and the empty token would otherwise be reported as not being an
                // integer.
                if (token.empty()) {
                    ErrorAt(index, cell + " is empty: two blanks in a row");
                    continue;
                }
                const std::optional<int> n = TryParseInt(token);
                if (!n) {
                    ErrorAt(index, cell + " is " + Quoted(token) + ": not \"---\" or a decimal integer");
                    continue;
                }
                if (*n != 0 && !IsBlockNumber(*n)) {
                    ErrorAt(index, cell + " is " + Quoted(token) + ": not a power of two from 2 to 2048");
                    continue;
                }
                // Reached by valid numbers only, so a board whose cells are all gaps or bad tokens
                // also gets the error about having no playable cell.
                ++playable;
            }
            if (rows == 0) {
                columns = static_cast<int>(cellCount);
                if (columns > kMaxColumns) {
                    ErrorAt(index, "row has " + std::to_string(columns) + " cells, at most " +
                                       std::to_string(kMaxColumns) + " fit");
                }
            } else if (static_cast<int>(cellCount) != columns) {
                ErrorAt(index, "row has " + std::to_string(cellCount) + " cells, the first row has " +
                                   std::to_string(columns));
            }
        }
        // `isEnded` is still false only when all ten rows were read, and `index` is then the line
        // after the tenth. An empty line, a line starting with a blank, a header or the document's
        // end may stand there.
        if (!isEnded && index < lines_.size() && !EndsBoard(lines_[index]) && !IsHeaderLine(lines_[index])) {
            ErrorAt(index, "an 11th row is never read: a board has at most 10 rows");
        }
        if (rows == 0) {
            ErrorAt(static_cast<std::size_t>(header), name + " has no rows");
        } else if (playable == 0) {
            ErrorAt(static_cast<std::size_t>(header), name + " has no playable cell");
        }
    }

    CountedLines lines_;
    std::string_view fileName_;
    DocumentKind kind_;
    LevelCheckResult result_;
};

}  // namespace

LevelCheckResult CheckLevelDocument(std::string_view doc, std::string_view fileName, DocumentKind kind) {
    return Checker(doc, fileName, kind).Run();
}

std::string FormatLevelSummary(int levelIndex, const LevelLayout& layout, const std::vector<int>& targets) {
    std::string out = "level " + std::to_string(levelIndex) + ": " + std::to_string(layout.columns) + "x" +
                      std::to_string(RowCount(layout)) + ", " + std::to_string(PlayableCellCount(layout)) +
                      " cells, " + std::to_string(BlockCount(layout)) + " blocks, ";
    // Returns before the word "targets" is added, so the line ends in exactly one of the two
    // forms.
    if (targets.empty()) return out + "no target";
    out += "targets";
    for (int target : targets) out += " " + std::to_string(target);
    return out;
}

}  // namespace mt
