#pragma once
// Runs waiting routines: steps each one whose wait is over, once per frame.
#include <cstdint>
#include <vector>

#include "coroutine.h"
#include "log.h"

namespace mt {

class RoutineRunner {
public:
    using Id = std::uint64_t;

    explicit RoutineRunner(EngineLog& log) : log_(log) {}
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    // Runs the routine's first step at once (up to its first wait) and keeps it if it waits.
    // `owner` ties it to an object: StopOwner(owner) ends it. Returns 0 if it already ended.
    Id Start(Routine routine, const void* owner = nullptr);
    void Stop(Id id);
    void StopOwner(const void* owner);
    void StopAll();
    bool IsRunning(Id id) const;
    int Count() const;

    // The engine calls BeginFrame at the start of every frame and Update in its routine phase.
    void BeginFrame() { ++frame_; }
    void Update(double dt);

private:
    struct Entry {
        Id id = 0;
        Routine::Handle handle;
        const void* owner = nullptr;
        std::uint64_t waitFrame = 0;  // frame in which the current wait began
        double waited = 0;
        bool isDead = false;
    };
    // Runs one step; returns false when the routine has ended (or failed).
    bool Step(std::size_t index);
    void Sweep();

    EngineLog& log_;
    std::vector<Entry> entries_;
    std::uint64_t frame_ = 0;
    Id nextId_ = 1;
    int running_ = 0;  // >0 while a routine step executes
};

}  // namespace mt
