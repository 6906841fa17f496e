/*
 * Walks up an object's parents to find the view that applies to it, then puts that view's matrix
 * in front of the world matrix.
 */
#include "view_transform.h"

#include "scene_object.h"

namespace mt {

Affine2 ViewTransform::Matrix() const {
    const ViewTransform* view = this;
    // A short chain at most (a follower of a follower); a cycle stops at the fourth step.
    for (int i = 0; i < 4 && view->follow; ++i) view = view->follow;
    // Only the view reached last counts; a follower's own scale, pivot and offset are ignored.
    const float s = view->scale;
    const Vec2 p = view->pivot, o = view->offset;
    // The pivot moves by the offset alone: with s 2, p.x 10 and o.x 3 the shift is -7, so x 10
    // lands on 13.
    return Affine2{s, 0, 0, s, p.x + o.x - s * p.x, p.y + o.y - s * p.y};
}

const ViewTransform* ViewTransformOf(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        // A disabled view does not end the search; an ancestor's can still apply.
        if (auto* view = o->GetExactComponent<ViewTransform>(); view && view->enabled) return view;
    }
    return nullptr;
}

Affine2 ViewMatrixOf(const SceneObject& object) {
    const ViewTransform* view = ViewTransformOf(object);
    return view ? view->Matrix() : Affine2{};
}

Affine2 DrawnMatrixOf(const SceneObject& object) {
    const ViewTransform* view = ViewTransformOf(object);
    return view ? view->Matrix() * object.WorldMatrix() : object.WorldMatrix();
}

Vec2 DrawnPointOf(const SceneObject& object, Vec2 world) { return ViewMatrixOf(object).Apply(world); }

}  // namespace mt
