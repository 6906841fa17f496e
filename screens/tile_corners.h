#pragma once
// Tiles drawn with the rounded-square material: each tile looks at its eight neighbours once,
// when play starts, so a group of tiles is rounded only on its outer corners and a gap among
// them fills the inner corners around it. MaterialManager previews the same material by hand.
#include <memory>

#include "engine/engine.h"

namespace mt {

struct SceneContent;

class TileManager : public ComponentOf<TileManager> {
public:
    // The corner radius written into the material every tile shares.
    static inline float Radius = 0.25f;

    TileManager() = default;
    // The values the scene gives a tile (the tile loads as soon as it is attached, so they
    // come with it).
    TileManager(bool isTileActive, Color tileColor, int tileMask)
        : isActive(isTileActive), activeColor(tileColor), collisionMask(tileMask) {}

    bool isActive = true;  // a solid tile, or a gap that only fills the inner corners around it
    Color activeColor = kWhite;
    int collisionMask = LayerBit(0);         // the layers whose colliders count as tiles
    std::shared_ptr<Material> thisMaterial;  // this tile's own copy, set at start
    std::shared_ptr<Material> allMaterial;   // the copy every tile shares, set at start

    void Awake() override;  // the tile loads: shown in its colour; only solid tiles collide
    void Start() override;  // the corner shaping, once

    // The neighbours found at start, in probe order: N, NE, E, SE, S, SW, W, NW.
    enum Probe { N, NE, E, SE, S, SW, W, NW, kProbeCount };
    bool HasNeighbour(Probe probe) const {
        const int i = static_cast<int>(probe);
        return i >= 0 && i < kProbeCount && hasNeighbour_[i];
    }

private:
    bool hasNeighbour_[kProbeCount] = {};
};

// A toggle's state, as the preview's controls report it.
struct ToggleState {
    bool isOn = false;
};
// A slider's state.
struct SliderState {
    float value = 0.25f;
};

class MaterialManager : public ComponentOf<MaterialManager> {
public:
    std::shared_ptr<Material> roundedSquare;
    ToggleState TopLeftToggle;
    ToggleState TopRightToggle;
    ToggleState BottomLeftToggle;
    ToggleState BottomRightToggle;
    ToggleState InvertToggle;
    SliderState RoundnessSlider;

    void Start() override { UpdateMaterial(); }
    // Writes the controls into the material; called again whenever a control changes.
    void UpdateMaterial();
};

// Puts a TileManager on the example squares of the how-to-play panel, so the row reads as one
// trail: rounded at its two ends, square where the squares meet. Call once after the scene is
// built; squares that already have one are left alone.
void AttachTileManagers(Engine& engine, const SceneContent& content);

}  // namespace mt
