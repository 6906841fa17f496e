#include "engine.h"

#include <algorithm>
#include <exception>

namespace mt {

void EngineLog::Write(const char* line) { Write(std::string(line)); }

Engine::Engine(Services services)
    : services_(services),
      tweens_([this](const std::string& line) { log_.Write(line); }),
      sceneTweens_(tweens_),
      routines_(log_),
      physics_(*this) {
    tweens_.Seed(0x4D54u);
}

Engine::~Engine() {
    // Tweens and routines may point at objects: end them first.
    tweens_.KillAll();
    routines_.StopAll();
}

void Engine::GuardCall(std::string_view what, void (*call)(void*), void* fn) {
    try {
        call(fn);
    } catch (const std::exception& e) {
        LogFailure(what, e.what());
    } catch (...) {
        LogFailure(what, "unknown exception");
    }
}

void Engine::LogFailure(std::string_view what, const char* reason) {
    log_.Write(std::string(what) + " failed: " + reason);
}

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
    owned_.push_back(std::make_unique<SceneObject>(*this, std::move(name), nextCreationIndex_++));
    SceneObject& object = *owned_.back();
    objects_.push_back(&object);
    if (parent) object.SetParent(parent, false);
    return object;
}

void Engine::OnComponentAdded(Component& component) {
    // A start matters to a component with a Start or an Update (which waits for it); a drawing
    // component has neither (a disabled one would otherwise wait on every frame).
    if (component.HasStart() || component.HasUpdate()) {
        pendingStart_.push_back(&component);
        pendingWaitInactiveAt_ = kNoActivityCount;
    }
    if (component.HasLayout()) layout_.push_back(&component);
    if (copyDepth_ > 0) return;  // a copy wakes once it is whole
    component.hasAwoken_ = true;
    Guard("Awake", [&] { component.Awake(); });
}

void Engine::CountTree(const SceneObject& original, std::size_t& objects, std::size_t& components) {
    objects += 1;
    components += original.components_.size();
    for (const SceneObject* child : original.Children()) {
        if (!child->IsDestroyed()) CountTree(*child, objects, components);
    }
}

SceneObject& Engine::CopyTree(const SceneObject& original, SceneObject* parent, CloneMap& map,
                              std::vector<Component*>& copies) {
    SceneObject& copy = CreateObject(original.name, parent);
    map.Add(&original, &copy);
    copy.tag = original.tag;
    copy.layer = original.layer;
    copy.transform = original.transform;
    copy.isActive_ = original.isActive_;
    ++activityCount_;
    copy.components_.reserve(original.components_.size());
    copy.componentKeys_.reserve(original.components_.size());
    copy.children_.reserve(original.children_.size());
    for (const auto& component : original.Components()) {
        std::unique_ptr<Component> clone = component->Clone();
        if (!clone) continue;  // a component that is not copied
        Component* raw = clone.get();
        raw->hasStarted_ = false;
        raw->hasAwoken_ = false;
        copy.Attach(std::move(clone));
        map.Add(component.get(), raw);
        copies.push_back(raw);
    }
    for (const SceneObject* child : original.Children()) {
        if (!child->IsDestroyed()) CopyTree(*child, &copy, map, copies);
    }
    return copy;
}

SceneObject& Engine::Instantiate(const SceneObject& original, SceneObject* parent) {
    // Sized once for the whole tree (objects and components), not grown along the way.
    std::size_t objectCount = 0;
    std::size_t componentCount = 0;
    CountTree(original, objectCount, componentCount);
    CloneMap map;
    map.Reserve(objectCount + componentCount);
    std::vector<Component*> copies;
    copies.reserve(componentCount);
    ++copyDepth_;
    SceneObject& root = CopyTree(original, nullptr, map, copies);
    --copyDepth_;
    if (parent) root.SetParent(parent, false);
    for (Component* c : copies) {
        Guard("Copy", [&] { c->RemapReferences(map); });
    }
    for (Component* c : copies) {
        c->hasAwoken_ = true;
        Guard("Awake", [&] { c->Awake(); });
    }
    return root;
}

void Engine::Destroy(SceneObject* object) {
    if (!object || object->isDestroyed_) return;
    std::vector<SceneObject*> stack{object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->isDestroyed_ = true;
        for (auto* child : o->children_) {
            if (!child->isDestroyed_) stack.push_back(child);
        }
    }
    pendingDestroy_.push_back(object);
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
    for (SceneObject* o : objects_) {
        if (!o->isDestroyed_ && o->tag == tag && o->ActiveInHierarchy()) return o;
    }
    return nullptr;
}

SceneObject* Engine::Find(std::string_view name) const {
    for (SceneObject* o : objects_) {
        if (!o->isDestroyed_ && o->name == name && o->ActiveInHierarchy()) return o;
    }
    return nullptr;
}

RoutineRunner::Id Engine::StartRoutine(Routine routine, const void* owner) {
    return routines_.Start(std::move(routine), owner);
}

void Engine::RunStarts() {
    // Nothing waiting can start before an object turns active, moves, or a component comes.
    if (pendingStart_.empty() || pendingWaitInactiveAt_ == activityCount_) return;
    // Components attached during this phase start on the next frame; those on inactive objects
    // or disabled wait until they are active. Most wait again every frame (the spare cells sit
    // under an inactive pool), so both lists keep their storage from frame to frame: the batch
    // takes the spare storage in startBatch_ and hands its own back when done.
    const std::uint64_t activityBefore = activityCount_;
    bool areAllInactive = true;
    std::size_t waiting = 0;  // put back into pendingStart_ by this loop
    std::vector<Component*> batch = std::move(startBatch_);
    batch.clear();
    batch.swap(pendingStart_);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        Component* c = batch[i];
        if (c->object_->isDestroyed_) continue;
        const bool isActive = c->object_->ActiveInHierarchy();
        if (!isActive || !c->enabled) {
            if (isActive) areAllInactive = false;  // disabled: may be enabled any frame
            pendingStart_.push_back(c);
            ++waiting;
            continue;
        }
        c->hasStarted_ = true;
        Guard("Start", [&] { c->Start(); });
    }
    batch.clear();
    startBatch_ = std::move(batch);
    // Every one left waits on an inactive object, and nothing a Start did changed that (no
    // object's activity, no component attached: those come after the ones put back).
    const bool isStill = activityCount_ == activityBefore && pendingStart_.size() == waiting;
    pendingWaitInactiveAt_ = areAllInactive && isStill ? activityBefore : kNoActivityCount;
}

void Engine::RunUpdates() {
    const std::size_t count = objects_.size();
    for (std::size_t i = 0; i < count && i < objects_.size(); ++i) {
        SceneObject* o = objects_[i];
        if (o->updaters_ == 0 || o->isDestroyed_ || !o->ActiveInHierarchy()) continue;
        for (std::size_t k = 0; k < o->components_.size(); ++k) {
            Component* c = o->components_[k].get();
            if (!c->hasStarted_ || !c->enabled) continue;
            Guard("Update", [&] { c->Update(); });
            if (o->isDestroyed_ || !o->ActiveInHierarchy()) break;
        }
    }
}

void Engine::SweepDestroyed() {
    while (!pendingDestroy_.empty()) {
        std::vector<SceneObject*> roots;
        roots.swap(pendingDestroy_);
        std::vector<SceneObject*> doomed;
        for (SceneObject* root : roots) {
            std::vector<SceneObject*> stack{root};
            while (!stack.empty()) {
                SceneObject* o = stack.back();
                stack.pop_back();
                doomed.push_back(o);
                for (auto* child : o->children_) stack.push_back(child);
            }
        }
        for (SceneObject* o : doomed) {
            o->isDestroyed_ = true;  // also children moved under it after it was marked
            for (auto& c : o->components_) {
                Guard("OnDestroy", [&] { c->OnDestroy(); });
            }
        }
        std::vector<const void*> targets;
        for (SceneObject* o : doomed) {
            targets.push_back(o);
            routines_.StopOwner(o);
            for (auto& c : o->components_) {
                targets.push_back(c.get());
                routines_.StopOwner(c.get());
            }
        }
        tweens_.KillTargets(std::move(targets));
        auto isDoomed = [](const Component* c) { return c->object_->isDestroyed_; };
        pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), isDoomed),
                            pendingStart_.end());
        layout_.erase(std::remove_if(layout_.begin(), layout_.end(), isDoomed), layout_.end());
        for (SceneObject* root : roots) root->DetachFromParent();
        for (SceneObject* o : doomed) o->children_.clear();
        objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                      [](SceneObject* o) { return o->isDestroyed_; }),
                       objects_.end());
        owned_.erase(std::remove_if(owned_.begin(), owned_.end(),
                                    [](const std::unique_ptr<SceneObject>& o) {
                                        return o->isDestroyed_;
                                    }),
                     owned_.end());
    }
}

void Engine::RunLayout() {
    for (Component* c : layout_) c->OnLayout();
}

void Engine::Tick(double dt) {
    if (!(dt >= 0)) dt = 0;  // also catches NaN
    ++frame_;
    deltaTime_ = dt;
    time_ += dt;
    services_.clock.Advance(dt);
    routines_.BeginFrame();
    input_.Sample();
    RunStarts();
    RunUpdates();
    routines_.Update(dt);
    tweens_.Update(dt);
    SweepDestroyed();
    RunLayout();
    Guard("Saving", [&] { services_.prefs.Commit(); });
}

}  // namespace mt
