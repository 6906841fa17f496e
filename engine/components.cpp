/*
 * Holds the working parts of materials, text, grids, touch boxes and buttons. Text and grid
 * layouts are cached, and the per-frame path redoes them only after a change. Hit tests carry
 * world points back into the object's local space, so rotation and scale need no special case.
 * Inherited alpha is gathered by walking up the parents.
 */
#include "components.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine.h"

namespace mt {

float Material::GetFloat(const std::string& key, float fallback) const {
    // A lookup with find doesn't add the missing key, so HasProperty still answers false after a
    // read.
    auto it = floats.find(key);
    return it == floats.end() ? fallback : it->second;
}

void Material::SetFloat(const std::string& key, float value) { floats[key] = value; }

bool Material::HasProperty(const std::string& key) const { return floats.count(key) != 0; }

float Material::GetFloat(const char* key, float fallback) const {
    return GetFloat(std::string(key), fallback);
}

void Material::SetFloat(const char* key, float value) { SetFloat(std::string(key), value); }

bool Material::HasProperty(const char* key) const { return HasProperty(std::string(key)); }

Material& SpriteRenderer::MaterialInstance() {
    // A cloned renderer keeps the pointer but not the flag, so its first call here duplicates the
    // material and leaves the template's unchanged.
    if (!hasInstance_ || !sharedMaterial) {
        sharedMaterial = sharedMaterial ? std::make_shared<Material>(*sharedMaterial)
                                        : std::make_shared<Material>();
        hasInstance_ = true;
    }
    return *sharedMaterial;
}

void TextLabel::SetText(const char* text) { SetText(std::string(text)); }

void TextLabel::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    // Until the next layout, CharacterCount and Layout still describe the old text.
    isDirty_ = true;
}

void TextLabel::ForceLayout() {
    layout_ = LayoutRichText(text_, fontSize);
    isDirty_ = false;
}

void GridLayout::ForceLayout() {
    // Keeps the division and remainder below valid when columns is zero or negative.
    const int cols = std::max(1, columns);
    std::vector<SceneObject*> placed;
    for (auto* child : Object().Children()) {
        if (child->ActiveSelf() && !child->IsDestroyed()) placed.push_back(child);
    }
    laidOut_.assign(placed.begin(), placed.end());
    laidOutCell_ = cellSize;
    // Stores the raw count, since LayoutIfChanged compares it with columns; the clamped one would
    // force a layout on every check at columns 0.
    laidOutColumns_ = columns;
    const int count = static_cast<int>(placed.size());
    // A lone short row is centred on the cells it has: two children in four columns sit at x -0.5
    // and 0.5 cells.
    const int usedCols = std::min(cols, std::max(1, count));
    // Rounds up: five children in three columns make two rows, at y 0.5 and -0.5 cells.
    const int rows = (count + cols - 1) / cols;
    for (int k = 0; k < count; ++k) {
        const int col = k % cols, row = k / cols;
        Vec3& p = placed[static_cast<std::size_t>(k)]->transform.localPosition;
        p.x = (static_cast<float>(col) - static_cast<float>(usedCols - 1) / 2.0f) * cellSize.x;
        p.y = (static_cast<float>(rows - 1) / 2.0f - static_cast<float>(row)) * cellSize.y;
    }
}

void GridLayout::LayoutIfChanged() {
    bool isSame = cellSize == laidOutCell_ && columns == laidOutColumns_;
    if (isSame) {
        std::size_t k = 0;
        for (auto* child : Object().Children()) {
            // This must skip the same children as ForceLayout, or the two lists would never match.
            if (!child->ActiveSelf() || child->IsDestroyed()) continue;
            if (k >= laidOut_.size() || laidOut_[k] != child) {
                isSame = false;
                break;
            }
            ++k;
        }
        // Catches children gone from the end, which the loop alone can't notice.
        isSame = isSame && k == laidOut_.size();
    }
    if (!isSame) ForceLayout();
}

bool BoxCollider2D::ContainsWorldPoint(Vec2 world) const {
    const Affine2 m = Object().WorldMatrix();
    if (std::fabs(m.Determinant()) < 1e-12f) return false;  // scaled to nothing: no area
    const Vec2 local = m.Inverse().Apply(world) - offset;
    return std::fabs(local.x) <= size.x / 2 && std::fabs(local.y) <= size.y / 2;
}

std::optional<float> BoxCollider2D::IntersectSegment(Vec2 from, Vec2 to) const {
    const Affine2 m = Object().WorldMatrix();
    if (std::fabs(m.Determinant()) < 1e-12f) return std::nullopt;
    const Affine2 inv = m.Inverse();
    const Vec2 a = inv.Apply(from) - offset;
    const Vec2 b = inv.Apply(to) - offset;
    const Vec2 d = b - a;
    float t0 = 0, t1 = 1;
    const float lo[2] = {-size.x / 2, -size.y / 2}, hi[2] = {size.x / 2, size.y / 2};
    const float pa[2] = {a.x, a.y}, pd[2] = {d.x, d.y};
    for (int axis = 0; axis < 2; ++axis) {
        // With no movement along this axis the division below would fail; the segment misses only
        // if it starts outside these two sides.
        if (std::fabs(pd[axis]) < 1e-12f) {
            if (pa[axis] < lo[axis] || pa[axis] > hi[axis]) return std::nullopt;
            continue;
        }
        float ta = (lo[axis] - pa[axis]) / pd[axis];
        float tb = (hi[axis] - pa[axis]) / pd[axis];
        // Moving in the negative direction meets the high side first.
        if (ta > tb) std::swap(ta, tb);
        // Narrows the stretch that lies inside on both axes. From (-2, 0) to (2, 0) through a
        // centred 1 by 1 box, x gives 0.375 to 0.625 and y leaves it alone, so the result is
        // 0.375. A start inside the box gives 0.
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return std::nullopt;
    }
    return t0;
}

void UIButton::Invoke() {
    // Listeners may add listeners; walk a copy.
    auto listeners = onClick;
    for (auto& listener : listeners) {
        if (!listener) continue;
        try {
            listener();
        } catch (const std::exception& e) {
            GetEngine().Log().Write(std::string("Button handler failed: ") + e.what());
        } catch (...) {
            GetEngine().Log().Write("Button handler failed: unknown exception");
        }
    }
}

float GroupAlpha(const SceneObject& object) {
    float alpha = 1;
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        // The object's own group counts too: 0.5 on it below a parent's 0.5 gives 0.25.
        if (auto* group = o->GetComponent<CanvasGroup>()) alpha *= group->alpha;
    }
    return alpha;
}

}  // namespace mt
