/*
 * Keeps suspended coroutines in a list and resumes each one when its wait is over. Start and
 * Update both resume through Step, which marks an entry dead when its routine ends, fails or asks
 * for no wait. The Stop methods only mark entries too, and Sweep destroys them once no step is
 * executing, so a routine can stop itself. BeginFrame has to come before Update, or waits begun
 * since the last BeginFrame are passed over.
 */
#include "routines.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <string>
#include <vector>

namespace mt {

namespace {
// Slack for rounding: ten steps of 0.1 sum to just under 1.0 and would otherwise cost another
// frame.
constexpr double kTimeEpsilon = 1e-6;

std::string Describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}
}  // namespace

RoutineRunner::~RoutineRunner() {
    for (auto& e : entries_) {
        if (e.handle) e.handle.destroy();
    }
}

RoutineRunner::Id RoutineRunner::Start(Routine routine, const void* owner) {
    if (!routine) return 0;
    Entry entry;
    entry.id = nextId_++;
    entry.handle = routine.Release();
    entry.owner = owner;
    entries_.push_back(entry);
    const Id id = entry.id;
    Step(entries_.size() - 1);
    return IsRunning(id) ? id : 0;
}

bool RoutineRunner::Step(std::size_t index) {
    Routine::Handle handle = entries_[index].handle;
    const Id id = entries_[index].id;
    // Cleared so that a step which sets no new wait is seen as finished below.
    handle.promise().wait = {};
    // A count rather than a flag, because a step may call Start, which runs a nested step.
    ++running_;
    handle.resume();
    --running_;
    // The step may have started routines (the vector may have grown): find the entry again.
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) return false;
    auto& promise = handle.promise();
    if (promise.error) {
        log_.Write("Routine failed: " + Describe(promise.error));
        promise.error = nullptr;
        it->isDead = true;
        return false;
    }
    if (handle.done() || promise.wait.kind == RoutineWait::Kind::None) {
        it->isDead = true;
        return false;
    }
    it->waitFrame = frame_;
    it->waited = 0;
    return !it->isDead;
}

void RoutineRunner::Update(double dt) {
    // Routines started during this phase already ran their first step; they wait for a later frame.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.isDead || e.waitFrame >= frame_) continue;
        e.waited += dt;
        const RoutineWait wait = e.handle.promise().wait;
        const bool isOver = wait.kind == RoutineWait::Kind::Frame ||
                            e.waited >= wait.seconds - kTimeEpsilon;
        // Step may grow entries_ and leave e dangling, so e must not be used after this call.
        if (isOver) Step(i);
    }
    Sweep();
}

void RoutineRunner::Sweep() {
    if (running_ > 0) return;
    // The live entries keep their order at the front, the dead ones theirs behind them (a stable
    // partition, in far less code than the standard library's).
    std::vector<Entry> dead;
    std::size_t live = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].isDead) {
            dead.push_back(entries_[i]);
        } else {
            entries_[live++] = entries_[i];
        }
    }
    if (dead.empty()) return;
    const auto firstDead = entries_.begin() + static_cast<std::ptrdiff_t>(live);
    // Compaction leaves stale copies behind the live entries: live A, dead B, live C becomes A, C,
    // C. Writing B over the last one keeps C's handle from being destroyed.
    std::copy(dead.begin(), dead.end(), firstDead);
    for (auto it = firstDead; it != entries_.end(); ++it) {
        if (it->handle) it->handle.destroy();
    }
    entries_.erase(firstDead, entries_.end());
}

void RoutineRunner::Stop(Id id) {
    for (auto& e : entries_) {
        // Ids start at 1, so the 0 Start returns for an ended routine matches nothing.
        if (e.id == id) e.isDead = true;
    }
    Sweep();
}

void RoutineRunner::StopOwner(const void* owner) {
    // Routines without an owner store null, and this return keeps them from being stopped
    // together.
    if (!owner) return;
    for (auto& e : entries_) {
        if (e.owner == owner) e.isDead = true;
    }
    Sweep();
}

void RoutineRunner::StopAll() {
    for (auto& e : entries_) e.isDead = true;
    Sweep();
}

bool RoutineRunner::IsRunning(Id id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [id](const Entry& e) { return e.id == id && !e.isDead; });
}

int RoutineRunner::Count() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [](const Entry& e) { return !e.isDead; }));
}

}  // namespace mt
