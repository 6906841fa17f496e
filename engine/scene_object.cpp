/*
 * Implements the object tree: transforms, active state, re-parenting, lookup by name and attaching
 * components. World values are not stored but worked out along the parent chain on request, so a
 * changed local transform counts at once. Active state is cached per object against a counter in
 * the engine, which SetActive, DetachFromParent and MoveUnder raise. SetPosition and SetParent go
 * from world to local values through the inverse of the parent's world matrix.
 */
#include "scene_object.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "engine.h"

namespace mt {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

std::uint64_t NextSerial() {
    // Relaxed order is enough, since the numbers need only be unique and nothing else is published
    // through them.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

// o acts first, so its translation goes through this map's linear part: a scale of 2 after a shift
// of 3 gives a shift of 6.
Affine2 Affine2::operator*(const Affine2& o) const {
    Affine2 r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

Affine2 Affine2::Inverse() const {
    const float det = Determinant();
    // The determinant is a product of scales, so an even scale of 1e-7 (1e-14) already counts as
    // degenerate.
    if (std::fabs(det) < 1e-12f) return {};
    Affine2 r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

namespace {

// cos and sin as the library gives them, without asking it for the angle most objects have:
// cos(±0) is 1 and sin(±0) is that same zero.
float CosOf(float angle) { return angle == 0 ? 1.0f : std::cos(angle); }
float SinOf(float angle) { return angle == 0 ? angle : std::sin(angle); }

}  // namespace

// Scales first, then turns, then moves. With z = 90 and scale (2, 1), the point (1, 0) lands at
// about (0, 2) from localPosition.
Affine2 Transform::LocalMatrix() const {
    const float angle = localEulerAngles.z * kDegToRad;
    const float cs = CosOf(angle), sn = SinOf(angle);
    // A tilt about x or y shows, seen straight on, as a shorter y or x extent.
    const float sx = localScale.x * CosOf(localEulerAngles.y * kDegToRad);
    // A tilt of 60 degrees halves the extent; past 90 the cosine is negative and mirrors it.
    const float sy = localScale.y * CosOf(localEulerAngles.x * kDegToRad);
    Affine2 m;
    m.a = cs * sx;
    m.b = sn * sx;
    m.c = -sn * sy;
    m.d = cs * sy;
    m.tx = localPosition.x;
    m.ty = localPosition.y;
    return m;
}

Engine& Component::GetEngine() const { return object_->GetEngine(); }

SceneObject::SceneObject(Engine& engine, std::string name_, std::uint64_t creationIndex)
    : name(std::move(name_)),
      engine_(&engine),
      creationIndex_(creationIndex),
      serial_(NextSerial()) {}

SceneObject::~SceneObject() = default;

bool SceneObject::ActiveInHierarchy() const {
    // The seen count starts at the largest 64-bit value, so a new object works out its answer on
    // the first call.
    const std::uint64_t count = engine_->activityCount_;
    if (activityCountSeen_ != count) {
        // The parent's answer is kept too, so a subtree asks each object once.
        isActiveInHierarchy_ = isActive_ && (!parent_ || parent_->ActiveInHierarchy());
        activityCountSeen_ = count;
    }
    return isActiveInHierarchy_;
}

void SceneObject::SetActive(bool isActive) {
    // Returning early keeps a call that changes nothing from making every cached answer in the
    // engine stale.
    if (isActive_ == isActive) return;
    isActive_ = isActive;
    ++engine_->activityCount_;
}

SceneObject* SceneObject::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int SceneObject::SiblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return static_cast<int>(it - siblings.begin());
}

void SceneObject::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    // The index refers to the list without this object: among three siblings, 5 becomes 2, the
    // last place, and negative values become 0.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

bool SceneObject::IsDescendantOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_) {
        if (o == ancestor) return true;
    }
    return false;
}

void SceneObject::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    ++engine_->activityCount_;
}

void SceneObject::MoveUnder(SceneObject* parent) {
    DetachFromParent();
    parent_ = parent;
    if (parent) parent->children_.push_back(this);
    // DetachFromParent returns early for a root object, so the count has to be raised here as
    // well.
    ++engine_->activityCount_;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    // Moving an object under itself or its own descendant would close a loop, and the walks up the
    // parent chain would never end.
    if (parent == parent_ || parent == this || (parent && parent->IsDescendantOf(this))) return;
    if (!keepWorld) {
        MoveUnder(parent);
        return;
    }
    // The world values are read before MoveUnder because they are worked out through the old
    // parent.
    const Affine2 world = WorldMatrix();
    const Vec3 worldPos = Position();
    const float worldRot = WorldRotationZ();
    const Vec3 worldScale = LossyScale();
    MoveUnder(parent);
    const Affine2 parentWorld = parent ? parent->WorldMatrix() : Affine2{};
    const Vec2 local = parentWorld.Inverse().Apply({world.tx, world.ty});
    const float parentZ = parent ? parent->Position().z : 0.0f;
    transform.localPosition = {local.x, local.y, worldPos.z - parentZ};
    transform.localEulerAngles.z = worldRot - (parent ? parent->WorldRotationZ() : 0.0f);
    const Vec3 ps = parent ? parent->LossyScale() : Vec3::One();
    // A world scale of 3 under a parent scale of 2 becomes 1.5. When the parent's scale is nearly
    // zero, the world scale is stored unchanged instead of dividing.
    auto divide = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
    transform.localScale = {divide(worldScale.x, ps.x), divide(worldScale.y, ps.y),
                            divide(worldScale.z, ps.z)};
}

// Follows the first child with a matching name at each level and does not go back: for "a/b" with
// two children named "a", only the first is searched for "b". An empty path gives nullptr.
SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto* child : current->children_) {
            if (child->name == part) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        // Needed to end the loop: npos + 1 wraps to 0, so remove_prefix would leave the path
        // unchanged.
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return current == this ? nullptr : const_cast<SceneObject*>(current);
}

// Each child's subtree is searched before the next child, so a match deep under the first child
// wins over the second child itself.
SceneObject* SceneObject::FindDescendant(std::string_view name_) const {
    for (auto* child : children_) {
        if (child->name == name_) return child;
        if (auto* found = child->FindDescendant(name_)) return found;
    }
    return nullptr;
}

Affine2 SceneObject::WorldMatrix() const {
    Affine2 m = transform.LocalMatrix();
    // Each ancestor's matrix goes on the left, because the child's map has to be applied first.
    for (const SceneObject* o = parent_; o; o = o->parent_) m = o->transform.LocalMatrix() * m;
    return m;
}

Vec3 SceneObject::Position() const {
    const Affine2 m = WorldMatrix();
    float z = 0;
    for (const SceneObject* o = this; o; o = o->parent_) z += o->transform.localPosition.z;
    return {m.tx, m.ty, z};
}

void SceneObject::SetPosition(Vec3 world) {
    const Affine2 parentWorld = parent_ ? parent_->WorldMatrix() : Affine2{};
    // With a parent at x = 10 and scale 2, a world x of 14 becomes a local 2. Under a parent of
    // zero scale the inverse is the identity, so world x and y are stored as they are.
    const Vec2 local = parentWorld.Inverse().Apply({world.x, world.y});
    const float parentZ = parent_ ? parent_->Position().z : 0.0f;
    transform.localPosition = {local.x, local.y, world.z - parentZ};
}

// A plain sum that is not wrapped: 200 under 200 gives 400.
float SceneObject::WorldRotationZ() const {
    float r = 0;
    for (const SceneObject* o = this; o; o = o->parent_) r += o->transform.localEulerAngles.z;
    return r;
}

// Multiplies the scales axis by axis; rotation and tilt play no part.
Vec3 SceneObject::LossyScale() const {
    Vec3 s = Vec3::One();
    for (const SceneObject* o = this; o; o = o->parent_) {
        s = {s.x * o->transform.localScale.x, s.y * o->transform.localScale.y,
             s.z * o->transform.localScale.z};
    }
    return s;
}

void* CloneMap::Find(const void* p) const noexcept {
    for (const auto& [from, to] : pairs_) {
        if (from == p) return to;
    }
    // The cast only restores the type Map was given, since Map takes a non-const pointer.
    return const_cast<void*>(p);
}

Component* SceneObject::FindDerivedComponent(ComponentTypeKey key) const noexcept {
    for (const auto& c : components_) {
        if (c->IsA(key)) return c.get();
    }
    return nullptr;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    // Set before the engine is told, so that Object() already works on the component it receives.
    component->object_ = this;
    if (component->HasUpdate()) ++updaters_;
    Component& ref = *component;
    // Both lists must grow together, since GetComponent uses an index found in componentKeys_ to
    // read components_.
    componentKeys_.push_back(ref.TypeKey());
    components_.push_back(std::move(component));
    engine_->OnComponentAdded(ref);
}

}  // namespace mt
