/*
 * Colours plates behind texts at layout time. A number plate is redone only when its cell's text
 * or fill colour differs from the last pass, while the alpha follower keeps no memory and copies
 * its text's alpha afresh.
 */
#include "scene/plates.h"

#include <algorithm>
#include <string>

namespace mt {

namespace {

bool SameShade(Color a, Color b) {
    // Half of one 8-bit colour step, so rounding doesn't count as a difference.
    constexpr float kEps = 1.0f / 512.0f;
    return std::abs(a.r - b.r) < kEps && std::abs(a.g - b.g) < kEps && std::abs(a.b - b.b) < kEps;
}

}  // namespace

Color NumberPlate::PlateColour(const std::vector<Color>& table, const std::string& text, Color fill) {
    if (table.empty() || text.empty() || fill.a < 0.5f) return kClear;
    long long n = 0;
    for (char ch : text) {
        // The size test comes before the multiplication, so n cannot overflow.
        if (ch < '0' || ch > '9' || n > (1LL << 40)) return kClear;
        n = n * 10 + (ch - '0');
    }
    // For 1, k - 1 would wrap round as unsigned and pick the last entry.
    if (n < 2) return kClear;
    int k = 0;  // log2 of the number, rounded down
    while ((n >> (k + 1)) > 0) ++k;
    // 8 gives k = 3, so entry 2.
    const std::size_t index = std::min(static_cast<std::size_t>(k - 1), table.size() - 1);
    const Color own = table[index];
    return SameShade(own, fill) ? kClear : Color(own.r, own.g, own.b, 1);
}

// The colour table isn't remapped: copies share it.
void NumberPlate::RemapReferences(const CloneMap& map) {
    fill = map.Map(fill);
    number = map.Map(number);
    plate = map.Map(plate);
}

void NumberPlate::OnLayout() {
    if (!plate || !fill || !number || !blockColours || !Object().ActiveInHierarchy()) return;
    const Color shown = fill->color;
    const std::string& text = number->Text();
    if (text == seenText_ && shown == seenFill_) return;
    seenText_ = text;
    seenFill_ = shown;
    plate->color = PlateColour(*blockColours, text, shown);
    // A clear plate is left out of the drawing altogether.
    plate->enabled = plate->color.a > 0;
    // Wide enough for the digits, never wider than the number's own box.
    const float width = std::min(0.86f, 0.38f + 0.2f * static_cast<float>(text.size()));
    // One digit gives 0.58, two 0.78, three or more 0.86.
    plate->size = {width, 0.7f};
}

void AlphaFollower::OnLayout() {
    if (!source || !plate || !Object().ActiveInHierarchy()) return;
    plate->color.a = source->color.a * alpha;
}

}  // namespace mt
