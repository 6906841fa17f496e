// Corner shaping of the rounded-square tiles, and the material preview.
#include "screens/tile_corners.h"

#include <array>

#include "scene/scene_content.h"

namespace mt {

namespace {

// One grid unit around the tile, in probe order.
constexpr std::array<Vec2, TileManager::kProbeCount> kProbeOffsets = {
    Vec2{0, 1},  Vec2{1, 1},   Vec2{1, 0},  Vec2{1, -1},
    Vec2{0, -1}, Vec2{-1, -1}, Vec2{-1, 0}, Vec2{-1, 1}};
// Each probe is a short ray straight up from the neighbour's centre.
constexpr Vec2 kProbeDirection{0, 1};
constexpr float kProbeLength = 0.1f;

float Flag(bool isOn) {
    return isOn ? 1.0f : 0.0f;
}

}  // namespace

// Our engine only runs components while the game plays, so there is no edit mode to skip.
void TileManager::Awake() {
    if (auto* sprite = Object().GetComponent<SpriteRenderer>()) {
        sprite->enabled = true;
        sprite->color = activeColor;
    }
    // A gap never collides, so it never counts as another tile's neighbour.
    if (auto* collider = Object().GetComponent<BoxCollider2D>()) collider->enabled = isActive;
}

void TileManager::Start() {
    auto* sprite = Object().GetComponent<SpriteRenderer>();
    if (!sprite) return;
    allMaterial = sprite->sharedMaterial;
    if (allMaterial) allMaterial->SetFloat("_Radius", Radius);
    sprite->MaterialInstance();  // from here on the flags below shape this tile only
    thisMaterial = sprite->sharedMaterial;

    const Vec3 position = Object().Position();
    const Vec2 centre{position.x, position.y};
    const Physics2D& physics = GetEngine().Physics();
    for (std::size_t i = 0; i < kProbeOffsets.size(); ++i) {
        hasNeighbour_[i] =
            physics.Raycast(centre + kProbeOffsets[i], kProbeDirection, kProbeLength, collisionMask)
                .has_value();
    }
    const auto has = [this](Probe probe) { return HasNeighbour(probe); };

    Material& m = *thisMaterial;
    if (isActive) {
        // Rounded only where both sides of the corner are open.
        m.SetFloat("_TR", Flag(!(has(N) || has(E))));
        m.SetFloat("_BR", Flag(!(has(E) || has(S))));
        m.SetFloat("_BL", Flag(!(has(S) || has(W))));
        m.SetFloat("_TL", Flag(!(has(W) || has(N))));
        m.SetFloat("_Invert", 0);
    } else {
        // A gap fills each inner corner that three tiles close around it.
        m.SetFloat("_TR", Flag(has(N) && has(NE) && has(E)));
        m.SetFloat("_BR", Flag(has(E) && has(SE) && has(S)));
        m.SetFloat("_BL", Flag(has(S) && has(SW) && has(W)));
        m.SetFloat("_TL", Flag(has(W) && has(NW) && has(N)));
        m.SetFloat("_Invert", 1);
    }
}

void MaterialManager::UpdateMaterial() {
    if (!roundedSquare) return;
    Material& m = *roundedSquare;
    m.SetFloat("_TL", Flag(TopLeftToggle.isOn));
    m.SetFloat("_TR", Flag(TopRightToggle.isOn));
    m.SetFloat("_BR", Flag(BottomRightToggle.isOn));
    m.SetFloat("_BL", Flag(BottomLeftToggle.isOn));
    m.SetFloat("_Radius", RoundnessSlider.value);
    m.SetFloat("_Invert", Flag(InvertToggle.isOn));
}

void AttachTileManagers(Engine& /*engine*/, const SceneContent& content) {
    std::shared_ptr<Material> shared;
    if (auto* cellFill =
            content.cellTemplate ? content.cellTemplate->GetComponent<SpriteRenderer>() : nullptr) {
        shared = cellFill->sharedMaterial;
    }
    for (SceneObject* square : content.howToSquares) {
        if (!square || square->GetComponent<TileManager>()) continue;
        auto* sprite = square->GetComponent<SpriteRenderer>();
        if (!sprite) continue;
        if (!sprite->sharedMaterial) sprite->sharedMaterial = shared;
        // The probes need a collider on each square. On the layer that touches ignore, a tap on
        // the panel still lands on the panel, and the board's ray casts never meet them.
        square->layer = kIgnoreRaycastLayer;
        if (!square->GetComponent<BoxCollider2D>()) {
            square->AddComponent<BoxCollider2D>().size = sprite->size;
        }
        // The squares keep their colour; the panel fades them in and out.
        square->AddComponent<TileManager>(true, sprite->color, LayerBit(kIgnoreRaycastLayer));
    }
}

}  // namespace mt
