#pragma once
// The engine: owns the scene, runs one frame per Tick, and hands the game its services.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "camera.h"
#include "components.h"
#include "input.h"
#include "log.h"
#include "physics2d.h"
#include "routines.h"
#include "scene_object.h"
#include "scene_tweens.h"
#include "tween.h"

#include "platform/app_host.h"
#include "platform/clock.h"
#include "platform/leaderboard_service.h"
#include "platform/pref_store.h"
#include "platform/random.h"
#include "platform/sound_pool.h"

namespace mt {

// The outside world, handed in by whoever creates the engine (a front end, a test, the
// simulator). The engine never owns them.
struct Services {
    PrefStore& prefs;
    SoundPool& sound;
    LeaderboardService& leaderboard;
    AppHost& app;
    Clock& clock;
    Random& random;
};

class Engine {
public:
    explicit Engine(Services services);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // One frame: input, pending starts, per-frame handlers, routines, tweens, destruction,
    // layout, then the store's commit. `dt` is the frame's duration in seconds.
    void Tick(double dt);

    // Objects.
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // A copy of `original` and its whole subtree, with copies of every component and their
    // values; references inside the subtree point into the copy. Its local transform is kept
    // under `parent` (nullptr = scene root).
    SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    // Marks the object and its subtree; they go at the end of the frame, with their tweens and
    // routines. Safe to call twice or on nullptr.
    void Destroy(SceneObject* object);
    // The first active object with this tag / name, in creation order.
    SceneObject* FindWithTag(std::string_view tag) const;
    SceneObject* Find(std::string_view name) const;
    // Every object, in creation order (destroyed ones stay until the end of their frame).
    const std::vector<SceneObject*>& Objects() const { return objects_; }

    // Waiting routines; `owner` (an object or component) ends them when it is destroyed.
    RoutineRunner::Id StartRoutine(Routine routine, const void* owner = nullptr);
    void StopRoutine(RoutineRunner::Id id) { routines_.Stop(id); }

    // Runs `fn`, writing anything it throws to the log instead of letting it out.
    template <class F>
    void Guard(std::string_view what, F&& fn) {
        using Fn = std::remove_reference_t<F>;
        GuardCall(what, [](void* f) { (*static_cast<Fn*>(f))(); },
                  const_cast<void*>(static_cast<const void*>(std::addressof(fn))));
    }

    TweenEngine& TweenCore() { return tweens_; }
    SceneTweens& Tween() { return sceneTweens_; }
    RoutineRunner& Routines() { return routines_; }
    Input& GetInput() { return input_; }
    const Input& GetInput() const { return input_; }
    Camera& MainCamera() { return camera_; }
    const Camera& MainCamera() const { return camera_; }
    Physics2D& Physics() { return physics_; }
    EngineLog& Log() { return log_; }
    Services& GetServices() { return services_; }

    double Time() const { return time_; }
    double DeltaTime() const { return deltaTime_; }
    std::uint64_t FrameCount() const { return frame_; }

    // Called by SceneObject when a component is attached.
    void OnComponentAdded(Component& component);

private:
    friend class SceneObject;
    // The one place that catches for every Guard: runs call(fn) and logs what it throws.
    void GuardCall(std::string_view what, void (*call)(void*), void* fn);
    void LogFailure(std::string_view what, const char* reason);
    void RunStarts();
    void RunUpdates();
    void SweepDestroyed();
    void RunLayout();
    SceneObject& CopyTree(const SceneObject& original, SceneObject* parent, CloneMap& map,
                          std::vector<Component*>& copies);
    // The objects and components CopyTree copies from `original`.
    static void CountTree(const SceneObject& original, std::size_t& objects,
                          std::size_t& components);

    Services services_;
    EngineLog log_;
    TweenEngine tweens_;
    SceneTweens sceneTweens_;
    RoutineRunner routines_;
    Input input_;
    Camera camera_;
    Physics2D physics_;
    std::vector<std::unique_ptr<SceneObject>> owned_;
    std::vector<SceneObject*> objects_;
    std::vector<SceneObject*> pendingDestroy_;
    std::vector<Component*> pendingStart_;  // attached, not started yet (in the order attached)
    std::vector<Component*> startBatch_;    // spare storage for RunStarts' batch (empty)
    std::vector<Component*> layout_;        // components with work in the layout phase
    // Counts the changes that can turn an object active or inactive in the hierarchy (an
    // object's own flag set or cleared, an object moved under another): each object's answer is
    // worked out once per count, not up its parents at every question.
    std::uint64_t activityCount_ = 0;
    // The activity count at which every component in pendingStart_ was found on an inactive
    // object (RunStarts has nothing to do until the count moves), else kNoActivityCount.
    static constexpr std::uint64_t kNoActivityCount = ~std::uint64_t{0};
    std::uint64_t pendingWaitInactiveAt_ = kNoActivityCount;
    std::uint64_t nextCreationIndex_ = 1;
    int copyDepth_ = 0;
    double time_ = 0;
    double deltaTime_ = 0;
    std::uint64_t frame_ = 0;
};

}  // namespace mt
