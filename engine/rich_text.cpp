/*
 * Splits marked-up text into runs of one style each and counts characters and lines.
 * LayoutRichText scans the bytes once and gathers plain text in the current run, while ApplyTag
 * updates the State that new runs take their style from. A run gets its style when it is begun, so
 * each change of State must be followed by a fresh run.
 */
#include "rich_text.h"

#include <charconv>

#include "engine/number_text.h"

namespace mt {

int CountCodePoints(std::string_view text) {
    int n = 0;
    for (unsigned char c : text) {
        // Continuation bytes look like 10xxxxxx and are skipped, so a two-byte letter (C3 A9)
        // counts once.
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

std::optional<Color> ParseHtmlColor(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    int bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        int value = 0;
        const char* begin = text.data() + i * 2;
        auto [ptr, ec] = std::from_chars(begin, begin + 2, value, 16);
        // from_chars accepts a valid prefix, so the end is checked too: "1G" reads as 1 but stops
        // one character short.
        if (ec != std::errc() || ptr != begin + 2) return std::nullopt;
        bytes[i] = value;
    }
    return Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

namespace {

struct State {
    std::vector<float> sizes;
    std::vector<Color> colors;
    int italic = 0;
    int bold = 0;
};

// Applies a tag (the text between '<' and '>'); false if it is not one we know.
bool ApplyTag(std::string_view tag, State& st, float baseSize) {
    if (tag == "i") return ++st.italic, true;
    // Stopping at zero keeps a stray closing tag from cancelling a later opening one.
    if (tag == "/i") return st.italic = st.italic > 0 ? st.italic - 1 : 0, true;
    if (tag == "b") return ++st.bold, true;
    if (tag == "/b") return st.bold = st.bold > 0 ? st.bold - 1 : 0, true;
    if (tag == "/size") {
        if (!st.sizes.empty()) st.sizes.pop_back();
        return true;
    }
    if (tag == "/color") {
        if (!st.colors.empty()) st.colors.pop_back();
        return true;
    }
    if (tag.starts_with("size=")) {
        std::string_view v = tag.substr(5);
        const bool isPercent = !v.empty() && v.back() == '%';
        if (isPercent) v.remove_suffix(1);
        auto n = ParseDecimal(v);
        if (!n || *n < 0) return false;
        // Sizes are stored as multiples of the label's size: "75%" gives 0.75, and so does 30 with
        // a base of 40. Nested percentages do not multiply; the innermost one applies.
        st.sizes.push_back(isPercent ? *n / 100.0f : (baseSize > 0 ? *n / baseSize : 1.0f));
        return true;
    }
    if (tag.starts_with("color=")) {
        std::string_view v = tag.substr(6);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        auto c = ParseHtmlColor(v);
        if (!c) return false;
        st.colors.push_back(*c);
        return true;
    }
    return false;
}

}  // namespace

RichTextLayout LayoutRichText(std::string_view text, float baseSize) {
    RichTextLayout out;
    State st;
    TextRun current;
    auto style = [&](TextRun& run) {
        run.sizeScale = st.sizes.empty() ? 1.0f : st.sizes.back();
        run.isItalic = st.italic > 0;
        run.isBold = st.bold > 0;
        run.color = st.colors.empty() ? std::nullopt : std::optional<Color>(st.colors.back());
    };
    // Closes the current run. A break with no text before it goes to the previous run if that has
    // none yet, otherwise to an empty run: "a\n\nb" gives "a" with a break, an empty run with a
    // break, then "b".
    auto flush = [&](bool endsLine) {
        if (current.text.empty() && endsLine && !out.runs.empty() && !out.runs.back().endsLine) {
            out.runs.back().endsLine = true;  // the break follows the previous run
        } else if (!current.text.empty() || endsLine) {
            current.endsLine = endsLine;
            out.runs.push_back(std::move(current));
        }
        current = TextRun{};
        style(current);
    };
    style(current);
    std::size_t i = 0;
    while (i < text.size()) {
        const char ch = text[i];
        if (ch == '<') {
            const auto close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                if (tag == "br") {
                    flush(true);
                    ++out.characterCount;
                    ++out.lineCount;
                    i = close + 1;
                    continue;
                }
                if (ApplyTag(tag, st, baseSize)) {
                    // A style change ends the run so far (which keeps its own style).
                    if (!current.text.empty()) out.runs.push_back(std::move(current));
                    current = TextRun{};
                    style(current);
                    i = close + 1;
                    continue;
                }
            }
        }
        if (ch == '\n') {
            flush(true);
            ++out.characterCount;
            ++out.lineCount;
            ++i;
            continue;
        }
        // An unknown tag or unclosed '<' is taken byte by byte, so "<<i>" shows one '<' and then
        // starts italics.
        current.text.push_back(ch);
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++out.characterCount;
        ++i;
    }
    // Text that ends in a break adds no empty run here: "a\n" gives one run but a lineCount of 2.
    flush(false);
    return out;
}

}  // namespace mt
