// Rich text as the game writes it, and the character count it reads back.
#include <gtest/gtest.h>

#include "engine/rich_text.h"

namespace mt {
namespace {

// A line break counts as a character, and empty text still has one line though it has no runs.
struct TextCase {
    const char* text;
    int characterCount;
    int lineCount;
    int runCount;
};

// The quotes keep the empty case visible in a failure message.
void PrintTo(const TextCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class RichText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RichText, CountsWhatIsShownNotTheMarkup) {
    const TextCase& c = GetParam();
    const RichTextLayout layout = LayoutRichText(c.text);
    EXPECT_EQ(layout.characterCount, c.characterCount) << c.text;
    EXPECT_EQ(layout.lineCount, c.lineCount) << c.text;
    EXPECT_EQ(static_cast<int>(layout.runs.size()), c.runCount) << c.text;
}

// In the level caption, 6 characters of "Level " plus the break plus 2 digits make 9. The last
// case is 5 bytes of UTF-8 but 3 characters, so bytes must not be counted.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichText,
    ::testing::Values(TextCase{"", 0, 1, 0}, TextCase{"2048", 4, 1, 1},
                      // The level caption: "Level ", a break, the number.
                      TextCase{"<size=75%>Level <size=100%>\n12", 9, 2, 2},
                      TextCase{"<i>Good</i>\n+5!", 8, 2, 2}, TextCase{"a<br>b", 3, 2, 2},
                      // Unknown tags and a lone '<' are shown as written.
                      TextCase{"<wave>hi", 8, 1, 1}, TextCase{"1 < 2", 5, 1, 1},
                      TextCase{"\xC3\xA9t\xC3\xA9", 3, 1, 1}));

TEST(RichTextStyle, SizesItalicsAndColoursApplyToTheirRuns) {
    const RichTextLayout layout =
        LayoutRichText("<size=75%>Level <size=100%>\n<i>12</i><color=#FF000080>x</color>y");
    // A new run starts where the style or the line changes: "Level ", "12", "x" and "y". The
    // second size tag replaces the first without a closing tag.
    ASSERT_EQ(layout.runs.size(), 4u);
    EXPECT_EQ(layout.runs[0].text, "Level ");
    EXPECT_FLOAT_EQ(layout.runs[0].sizeScale, 0.75f);
    EXPECT_TRUE(layout.runs[0].endsLine);
    EXPECT_EQ(layout.runs[1].text, "12");
    EXPECT_TRUE(layout.runs[1].isItalic);
    EXPECT_FLOAT_EQ(layout.runs[1].sizeScale, 1.0f);
    ASSERT_TRUE(layout.runs[2].color);
    // The last two hex digits are alpha: 0x80 is 128 of 255.
    EXPECT_FLOAT_EQ(layout.runs[2].color->a, 128 / 255.0f);
    EXPECT_EQ(layout.runs[3].text, "y");
    EXPECT_FALSE(layout.runs[3].color);
    EXPECT_FALSE(layout.runs[3].isItalic);
}

TEST(HtmlColor, ParsesTheGameColourTexts) {
    // The leading # is optional, and six digits mean full alpha. With eight, the last pair is
    // alpha, so 00FF0000 is a fully transparent green.
    EXPECT_EQ(ParseHtmlColor("#FFFFFF"), (Color{1, 1, 1, 1}));
    EXPECT_EQ(ParseHtmlColor("00FF0000"), (Color{0, 1, 0, 0}));
    // Wrong length, a non-hex digit and empty text each give no colour, rather than a default one.
    EXPECT_FALSE(ParseHtmlColor("#FFF"));
    EXPECT_FALSE(ParseHtmlColor("#GG0000"));
    EXPECT_FALSE(ParseHtmlColor(""));
}

}  // namespace
}  // namespace mt
