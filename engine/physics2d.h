#pragma once
// Touch picking and short ray probes against the scene's box colliders.
#include <optional>

#include "components.h"

namespace mt {

class Engine;

constexpr int kIgnoreRaycastLayer = 2;
constexpr int kAllLayers = ~0;
constexpr int LayerBit(int layer) { return layer >= 0 && layer < 31 ? (1 << layer) : 0; }
// Every layer except the one touches ignore.
constexpr int kDefaultRaycastMask = kAllLayers & ~LayerBit(kIgnoreRaycastLayer);

struct RaycastHit {
    BoxCollider2D* collider = nullptr;
    Vec2 point;
    float distance = 0;
    SceneObject& Object() const { return collider->Object(); }
};

class Physics2D {
public:
    explicit Physics2D(Engine& engine) : engine_(engine) {}
    // A ray cast. With a zero direction (picking) it returns the collider under `origin` that is
    // drawn on top; with a direction it returns the nearest collider the ray meets within
    // `distance` (one that contains the origin is met at distance 0; ties go to the one on top).
    std::optional<RaycastHit> Raycast(Vec2 origin, Vec2 direction, float distance,
                                      int layerMask = kDefaultRaycastMask) const;
    // Touch picking: the collider drawn under a point of the picture (a point where things are
    // drawn, so through each object's view transform), the one drawn on top winning.
    std::optional<RaycastHit> Pick(Vec2 point, int layerMask = kDefaultRaycastMask) const;

private:
    std::optional<RaycastHit> Cast(Vec2 origin, Vec2 direction, float distance, int layerMask,
                                   bool isDrawnPoint) const;
    Engine& engine_;
};

}  // namespace mt
