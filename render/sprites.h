#pragma once
// The game's sprites: vector art drawn through the Painter, sharp at every size.
//
// A sprite is drawn centred on the origin of the painter's current transform, filling a box of
// `size` local units, with y pointing DOWN (the renderer flips the world's y-up frame), so "top"
// is the smaller y. Icons are one-colour glyphs in the given colour; the coin, coin stack, chest
// and hand have their own palette, tinted (multiplied) by the colour.
//
// The family: icons share one stroke weight (kIconStroke of the icon's box), round caps and
// joins, and filled shapes have softly rounded corners; squares use a corner radius of a
// quarter of their side, like the board's cells.
#include <string_view>
#include <vector>

#include "engine/components.h"
#include "render/painter.h"

namespace mt {

struct SpriteParams {
    Vec2 size{1, 1};
    Color color = kWhite;
    const Material* material = nullptr;  // the rounded square's corner flags, radius, inversion
    float fillAmount = 1;                // images: the part shown, 0..1
    FillMethod fillMethod = FillMethod::Horizontal;
};

// Stroke weight of the icons, as a fraction of the icon's box.
inline constexpr float kIconStroke = 0.085f;
// The rounded square's corner radius, as a fraction of its shorter side, without a material.
inline constexpr float kSquareRadius = 0.25f;

// Draws the named sprite. An unknown name draws a plain rounded square and returns false.
bool DrawSprite(Painter& painter, std::string_view name, const SpriteParams& params);

// Whether the sprite is drawn in overlapping parts, so that drawn translucent it needs a layer
// (Painter::BeginLayer) to look like one translucent picture.
bool IsLayeredSprite(std::string_view name);

// For a backdrop sprite (one that fills its whole box, a colour or a vertical gradient): its
// colours along the box's top and bottom edges. False for every other sprite.
bool BackdropEdgeColors(std::string_view name, const SpriteParams& params, Color& top, Color& bottom);

// Every sprite name the art knows.
const std::vector<std::string_view>& SpriteNames();
bool IsKnownSprite(std::string_view name);

}  // namespace mt
