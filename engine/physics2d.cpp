/*
 * Answers point and ray queries by testing the box collider of each active engine object in turn.
 * Raycast and Pick share Cast and differ only in whether the point first goes back through the
 * object's view transform. Nothing is kept between calls.
 */
#include "physics2d.h"

#include <cmath>

#include "draw_order.h"
#include "engine.h"
#include "view_transform.h"

namespace mt {

std::optional<RaycastHit> Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance,
                                             int layerMask) const {
    return Cast(origin, direction, distance, layerMask, false);
}

std::optional<RaycastHit> Physics2D::Pick(Vec2 point, int layerMask) const {
    return Cast(point, {0, 0}, 0, layerMask, true);
}

std::optional<RaycastHit> Physics2D::Cast(Vec2 origin, Vec2 direction, float distance, int layerMask,
                                          bool isDrawnPoint) const {
    const float len = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // A direction too short to normalise becomes a point test, which also keeps 1 / len finite.
    const bool isPick = len < 1e-9f;
    const Vec2 unit = isPick ? Vec2{0, 0} : direction * (1.0f / len);
    const Vec2 end = origin + unit * distance;
    std::optional<RaycastHit> best;
    DrawKey bestKey;
    for (SceneObject* object : engine_.Objects()) {
        if (object->IsDestroyed() || !object->ActiveInHierarchy()) continue;
        if ((layerMask & LayerBit(object->layer)) == 0) continue;
        auto* collider = object->GetComponent<BoxCollider2D>();
        if (!collider || !collider->enabled) continue;
        RaycastHit hit;
        hit.collider = collider;
        if (isPick || distance <= 0) {
            // A point of the picture is where this object is drawn: back into its world.
            const Vec2 at = isDrawnPoint ? ViewMatrixOf(*object).Inverse().Apply(origin) : origin;
            if (!collider->ContainsWorldPoint(at)) continue;
            hit.point = at;
        } else {
            auto t = collider->IntersectSegment(origin, end);
            if (!t) continue;
            // t is a fraction of the segment: 0.25 of a distance of 8 is a hit 2 units along.
            hit.distance = *t * distance;
            hit.point = origin + unit * hit.distance;
        }
        const DrawKey key = TopDrawKeyOf(*object);
        // Point hits all keep distance 0, so the draw key alone decides between them. On equal
        // keys the object found first stays, because the comparison is strict.
        const bool isBetter =
            !best || hit.distance < best->distance - 1e-6f ||
            (std::fabs(hit.distance - best->distance) <= 1e-6f && bestKey < key);
        if (isBetter) {
            best = hit;
            bestKey = key;
        }
    }
    return best;
}

}  // namespace mt
