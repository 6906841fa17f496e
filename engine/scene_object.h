#pragma once
// Scene objects: a name, a tag, a transform in a parent/child tree, and components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "math.h"

namespace mt {

class Engine;
class SceneObject;

// A 2D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2 operator*(const Affine2& o) const;  // this after o
    // The inverse; a degenerate map (zero scale) inverts to the identity.
    Affine2 Inverse() const;
    float Determinant() const { return a * d - b * c; }
};

// Maps objects and components of a template to their copies while an object is copied, so
// references inside the copied tree point into the copy.
class CloneMap {
public:
    void Reserve(std::size_t count) { pairs_.reserve(count); }
    void Add(const void* from, void* to) { pairs_.push_back({from, to}); }
    // The copy of `p` if it lies inside the copied tree, otherwise `p` itself. Copied trees are
    // small (a cell is four objects), so a short list beats a hash table here.
    template <class T>
    T* Map(T* p) const {
        return static_cast<T*>(Find(p));
    }

private:
    void* Find(const void* p) const noexcept;

    std::vector<std::pair<const void*, void*>> pairs_;
};

// The identity of a component type: the address of a byte of its own, one per type.
using ComponentTypeKey = const void*;
template <class T>
inline constexpr char componentTypeByte = 0;
template <class T>
constexpr ComponentTypeKey ComponentKeyOf() noexcept {
    return &componentTypeByte<T>;
}

class Component {
public:
    virtual ~Component() = default;
    SceneObject& Object() const { return *object_; }
    Engine& GetEngine() const;
    bool enabled = true;

    // Lifecycle. Awake runs when the component exists (after a copy: once the whole copy exists),
    // Start before its first Update, Update once a frame while it and its object are active.
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDestroy() {}
    // The engine's layout phase at the end of every frame (grids, text). It is called only for
    // components whose HasLayout says so, which is fixed by their type.
    virtual void OnLayout() {}
    virtual bool HasLayout() const { return false; }

    // Copying from templates (null for a component that is not copied). Components that hold
    // references into their own object tree remap them in RemapReferences.
    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual void RemapReferences(const CloneMap& /*map*/) {}
    // Whether Update does anything: false only when the component's type keeps the empty
    // Update above (ComponentOf works it out). The engine's update pass skips objects none of
    // whose components have one.
    virtual bool HasUpdate() const { return true; }
    // Whether Start does anything, likewise. A component with neither waits for no start.
    virtual bool HasStart() const { return true; }

    // The exact type of this component, and whether it is a `key` (its own type or one it
    // derives from); ComponentOf fills both in.
    virtual ComponentTypeKey TypeKey() const noexcept = 0;
    virtual bool IsA(ComponentTypeKey key) const noexcept { return key == ComponentKeyOf<Component>(); }

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* object_ = nullptr;
    bool hasStarted_ = false;
    bool hasAwoken_ = false;
};

// Components that copy by value. One that deletes its copy (a controller of the game, whose
// object is never instantiated) has no copy: a copy of its object goes without it.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
public:
    std::unique_ptr<Component> Clone() const override {
        if constexpr (std::is_copy_constructible_v<Derived>) {
            return std::make_unique<Derived>(static_cast<const Derived&>(*this));
        } else {
            return nullptr;
        }
    }
    // &Derived::Update names Component::Update unless Derived (or a base on the way) declares
    // its own.
    bool HasUpdate() const override {
        return !std::is_same_v<decltype(&Derived::Update), void (Component::*)()>;
    }
    bool HasStart() const override {
        return !std::is_same_v<decltype(&Derived::Start), void (Component::*)()>;
    }
    ComponentTypeKey TypeKey() const noexcept override { return ComponentKeyOf<Derived>(); }
    bool IsA(ComponentTypeKey key) const noexcept override {
        return key == ComponentKeyOf<Derived>() || Base::IsA(key);
    }
};

// `c` as a T when it is one (of that type or one derived from it), otherwise nullptr.
template <class T>
T* ComponentCast(Component* c) noexcept {
    return c && c->IsA(ComponentKeyOf<T>()) ? static_cast<T*>(c) : nullptr;
}
template <class T>
const T* ComponentCast(const Component* c) noexcept {
    return c && c->IsA(ComponentKeyOf<T>()) ? static_cast<const T*>(c) : nullptr;
}

struct Transform {
    Vec3 localPosition;
    Vec3 localEulerAngles;  // degrees; z turns in the plane, x and y foreshorten (tilt)
    Vec3 localScale = Vec3::One();
    // The map from this object's space to its parent's space.
    Affine2 LocalMatrix() const;
};

class SceneObject {
public:
    SceneObject(Engine& engine, std::string name, std::uint64_t creationIndex);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag;
    int layer = 0;  // layer 2 is ignored by touch picking
    Transform transform;

    Engine& GetEngine() const { return *engine_; }
    std::uint64_t CreationIndex() const { return creationIndex_; }
    // Unique among all objects of the process, whatever engine made them: a pointer kept
    // together with it tells this object from a later one at the same address.
    std::uint64_t Serial() const { return serial_; }

    // Active state: an object is active in the hierarchy when it and every ancestor are active.
    bool ActiveSelf() const { return isActive_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool isActive);

    // Hierarchy.
    SceneObject* Parent() const { return parent_; }
    const std::vector<SceneObject*>& Children() const { return children_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    SceneObject* Child(int index) const;  // nullptr when out of range
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    // Re-parents (nullptr = scene root). With `keepWorld` the object stays where it is on screen.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    bool IsDescendantOf(const SceneObject* ancestor) const;
    // A direct child by name, or a path "a/b/c" of child names.
    SceneObject* FindChild(std::string_view path) const;
    // Depth-first search of the whole subtree (not including this object).
    SceneObject* FindDescendant(std::string_view name) const;

    // World space (2D; z is carried along as a plain sum of local z values).
    Affine2 WorldMatrix() const;
    Vec3 Position() const;
    void SetPosition(Vec3 world);
    float WorldRotationZ() const;
    Vec3 LossyScale() const;

    // Components.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }
    // The first component that is a T. Components of exactly the type asked for are found by
    // comparing type keys (cheap, and what nearly every lookup is); only when there is none
    // does the lookup walk each component's chain of bases, for a type derived from T.
    template <class T>
    T* GetComponent() const noexcept {
        static_assert(std::is_base_of_v<Component, T>);
        constexpr ComponentTypeKey key = ComponentKeyOf<T>();
        for (std::size_t i = 0; i < componentKeys_.size(); ++i) {
            if (componentKeys_[i] == key) return static_cast<T*>(components_[i].get());
        }
        return static_cast<T*>(FindDerivedComponent(key));
    }
    // Only a component of exactly type T, never one derived from it: for lookups made every
    // frame on objects that mostly have none (the derived search would ask every component).
    template <class T>
    T* GetExactComponent() const noexcept {
        constexpr ComponentTypeKey key = ComponentKeyOf<T>();
        for (std::size_t i = 0; i < componentKeys_.size(); ++i) {
            if (componentKeys_[i] == key) return static_cast<T*>(components_[i].get());
        }
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : children_) {
            if (auto* t = child->GetComponentInChildren<T>()) return t;
        }
        return nullptr;
    }
    // Components are only ever added: each lives, at its place in this list, as long as the
    // object (references to components are kept on the strength of it).
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    bool IsDestroyed() const { return isDestroyed_; }

private:
    friend class Engine;
    void Attach(std::unique_ptr<Component> component);
    // GetComponent's search for a component of a type derived from the one asked for (none is
    // of exactly that type).
    Component* FindDerivedComponent(ComponentTypeKey key) const noexcept;
    void DetachFromParent();
    // Re-parents without touching the transform.
    void MoveUnder(SceneObject* parent);

    Engine* engine_;
    std::uint64_t creationIndex_;
    std::uint64_t serial_;
    bool isActive_ = true;
    bool isDestroyed_ = false;
    // ActiveInHierarchy as last worked out, and the engine's activity count it holds for: no
    // object's own flag or parent has changed while the count stays the same.
    mutable bool isActiveInHierarchy_ = true;
    mutable std::uint64_t activityCountSeen_ = ~std::uint64_t{0};
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // Each component's type key, at its component's place: a lookup compares these in one
    // short array instead of asking every component for its key.
    std::vector<ComponentTypeKey> componentKeys_;
    int updaters_ = 0;  // components with an Update that does something
};

}  // namespace mt
