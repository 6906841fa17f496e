/*
 * Turns a target code into a scene object, that object into a point to tap, and log lines into one
 * failure text.
 */
#include "tests/fuzz/fuzz_support.h"

#include "engine/view_transform.h"

#include <cmath>

namespace mt::fuzz {

SceneObject* FindByTargetCode(Engine& engine, double code, int digits) {
    const double scale = std::pow(10.0, digits);
    SceneObject* best = nullptr;
    for (SceneObject* o : engine.Objects()) {
        if (o->IsDestroyed() || !o->GetComponent<BoxCollider2D>()) continue;
        const double z = o->transform.localPosition.z;
        // Whole codes must match exactly; with digits 2, a z of 0.2701 and code 0.27 both round to
        // 27 and match.
        if (digits == 0 ? z != code : std::nearbyint(z * scale) != std::nearbyint(code * scale)) continue;
        // An active match replaces an inactive one; otherwise the earliest stays.
        if (!best || (!best->ActiveInHierarchy() && o->ActiveInHierarchy())) best = o;
    }
    return best;
}

Vec2 TapPoint(SceneObject& object) {
    auto* collider = object.GetComponent<BoxCollider2D>();
    // Without a collider, the object's own origin is used.
    return DrawnMatrixOf(object).Apply(collider ? collider->offset : Vec2{});  // where it is drawn
}

std::string FailureLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        if (line.find(" failed: ") == std::string::npos) continue;
        if (!out.empty()) out += "; ";
        out += line;
    }
    return out;
}

}  // namespace mt::fuzz
