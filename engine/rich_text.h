#pragma once
// Rich text as the game writes it: "<size=75%>Level <size=100%>\n12", "<i>Good</i>".
// Supported tags: <size=N%> / <size=N> / </size>, <i> </i>, <b> </b>, <color=#RRGGBB[AA]> </color>,
// <br>. A line break is the character '\n'. Anything else in angle brackets is shown as written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math.h"

namespace mt {

struct TextRun {
    std::string text;       // UTF-8, no markup, no line breaks
    float sizeScale = 1;    // relative to the label's font size
    bool isItalic = false;
    bool isBold = false;
    std::optional<Color> color;
    bool endsLine = false;  // a line break follows this run
};

struct RichTextLayout {
    std::vector<TextRun> runs;
    int characterCount = 0;  // characters shown (markup excluded; spaces and line breaks count)
    int lineCount = 1;
};

// `baseSize` is the label's font size, for absolute <size=N> tags.
RichTextLayout LayoutRichText(std::string_view text, float baseSize = 1.0f);

// Parses "#RRGGBB" or "#RRGGBBAA" (also without '#'); the game's colour tables are written so.
std::optional<Color> ParseHtmlColor(std::string_view text);

// Number of UTF-8 code points.
int CountCodePoints(std::string_view text);

}  // namespace mt
