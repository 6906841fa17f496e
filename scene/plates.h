#pragma once
// Plates behind texts, so that what lies under a text never shows through it.
//
// NumberPlate: a cell's number always sits on its own block colour. While a cell is painted in a trail's
// colour (being drawn, lifted, picked for removal) its number would stand on that colour,
// which neither the dark nor the white numbers read well on; a small plate in the block's own
// colour comes up behind the number then, and goes when the cell shows its block colour again.
#include <memory>
#include <vector>

#include "engine/components.h"

namespace mt {

class NumberPlate : public ComponentOf<NumberPlate> {
public:
    // The block colours, entry i for 2^(i+1) (numbers past the table take its last entry).
    std::shared_ptr<const std::vector<Color>> blockColours;
    // The cell's fill, its number and the plate (children of the cell).
    const SpriteRenderer* fill = nullptr;
    const TextLabel* number = nullptr;
    SpriteRenderer* plate = nullptr;

    // The plate's colour for a cell showing `text` on `fill`: clear unless the number stands
    // on a colour that is not its block's.
    static Color PlateColour(const std::vector<Color>& table, const std::string& text, Color fill);

    void RemapReferences(const CloneMap& map) override;
    void OnLayout() override;
    bool HasLayout() const override { return true; }

private:
    std::string seenText_;
    Color seenFill_{-1, -1, -1, -1};
};

// A plate that shows as much as a text does: its alpha is the text's alpha (times `alpha`), so
// it comes and goes with the text's own fades.
class AlphaFollower : public ComponentOf<AlphaFollower> {
public:
    const TextLabel* source = nullptr;
    SpriteRenderer* plate = nullptr;
    float alpha = 1;

    void OnLayout() override;
    bool HasLayout() const override { return true; }
};

}  // namespace mt
