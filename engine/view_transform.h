#pragma once
// Where a thing is drawn, as against where it is: a view transform enlarges a board on the
// screen (a scale about a pivot, then an offset) while its objects keep their world positions.
// Drawing and touch picking both go through it, so a finger lands on what the player sees;
// the game's own positions, probes and ray casts never see it.
#include "components.h"

namespace mt {

class ViewTransform final : public ComponentOf<ViewTransform> {
public:
    // drawn = pivot + offset + scale * (world - pivot)
    float scale = 1;
    Vec2 pivot{0, 0};
    Vec2 offset{0, 0};
    // Draw as that view does (a travelling block, the tutorial finger: objects outside the
    // board that move over it). The view followed must outlive this one's object.
    const ViewTransform* follow = nullptr;

    // The map from world to drawn coordinates.
    Affine2 Matrix() const;
};

// The view of the nearest object, itself or an ancestor, with an enabled view transform; the
// identity when there is none.
const ViewTransform* ViewTransformOf(const SceneObject& object);
Affine2 ViewMatrixOf(const SceneObject& object);
// The object's local space to drawn world coordinates.
Affine2 DrawnMatrixOf(const SceneObject& object);
// Where a world point of this object is drawn.
Vec2 DrawnPointOf(const SceneObject& object, Vec2 world);

}  // namespace mt
