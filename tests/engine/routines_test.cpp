// Waiting routines: their first step runs at once, waits resume on the right frame.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/engine_fixture.h"

namespace mt::testing {
namespace {

class Routines : public EngineFixture {
public:
    // Public because the routine below calls it through a Routines*. A test class derived from the
    // fixture may not reach a protected member that way.
    std::uint64_t Frame() const { return engine.FrameCount(); }

protected:
    std::vector<std::string> trace;
};

TEST_F(Routines, FirstStepRunsAtOnceAndWaitsResumeOnTheFrameTheTimeIsUp) {
    std::vector<std::uint64_t> frames;
    Step(5);
    // The lambda captures nothing and takes what it needs as parameters. Parameters are copied
    // into the coroutine's frame, while the closure object is a temporary that is gone before the
    // first wait ends, so a capture would dangle.
    engine.StartRoutine([](Routines* t, std::vector<std::uint64_t>& f) -> Routine {
        f.push_back(t->Frame());
        co_await WaitSeconds{0.5};
        f.push_back(t->Frame());
        co_await NextFrame{};
        f.push_back(t->Frame());
        co_await WaitSeconds{0};  // still waits one frame
        f.push_back(t->Frame());
    }(this, frames));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], 5u);
    // Frame 5 plus 40 is 45, well past the last expected resume at 37, so the routine has finished
    // when the count is read.
    Step(40);
    // 0.5 s after frame 5 is frame 35 (30 frames of 1/60 s).
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{5, 35, 36, 37}));
    EXPECT_EQ(engine.Routines().Count(), 0);
}

TEST_F(Routines, SeveralRunAtOnceAndOneStartedInsideAnotherBeginsAtOnce) {
    auto inner = [](std::vector<std::string>& t) -> Routine {
        t.push_back("inner begins");
        co_await WaitSeconds{0.1};
        t.push_back("inner ends");
    };
    // Capturing inner by reference works here because both closures are named locals that outlive
    // the routines; a resumed coroutine still reads captures through its closure.
    auto outer = [&inner](Engine& e, std::vector<std::string>& t) -> Routine {
        t.push_back("outer begins");
        co_await NextFrame{};
        e.StartRoutine(inner(t));
        t.push_back("outer after start");
        co_await WaitSeconds{0.2};
        t.push_back("outer ends");
    };
    engine.StartRoutine(outer(engine, trace));
    engine.StartRoutine(outer(engine, trace));
    EXPECT_EQ(engine.Routines().Count(), 2);
    Step();
    // Both outers resume in start order, and each inner runs up to its first wait inside
    // StartRoutine, before the outer's next line.
    EXPECT_EQ(trace, (std::vector<std::string>{"outer begins", "outer begins", "inner begins",
                                               "outer after start", "inner begins",
                                               "outer after start"}));
    // The outers wait 0.2 s from frame 1, which is 12 frames, so they end on frame 13, exactly the
    // last one stepped.
    Step(12);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "outer ends"), 2);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "inner ends"), 2);
}

TEST_F(Routines, AFailingStepIsLoggedAndOthersGoOn) {
    int ticks = 0;
    engine.StartRoutine([]() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("bad level");
    }());
    engine.StartRoutine([](int& n) -> Routine {
        for (int i = 0; i < 3; ++i) {
            co_await NextFrame{};
            ++n;
        }
    }(ticks));
    Step(5);
    EXPECT_EQ(ticks, 3);
    auto lines = engine.Log().Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Routine failed: bad level");
}

TEST_F(Routines, StoppingEndsThemEvenFromInsideTheirOwnStep) {
    int ticks = 0;
    // Passed by reference because the id is known only once StartRoutine returns. The first step
    // runs before that assignment but stops at the wait without reading it.
    RoutineRunner::Id self = 0;
    self = engine.StartRoutine([](Engine& e, int& n, RoutineRunner::Id& me) -> Routine {
        for (;;) {
            co_await NextFrame{};
            if (++n == 2) e.StopRoutine(me);
        }
    }(engine, ticks, self));
    ASSERT_NE(self, 0u);
    Step(10);
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(engine.Routines().IsRunning(self));
    // A routine that never waits is over when Start returns.
    EXPECT_EQ(engine.StartRoutine([]() -> Routine { co_return; }()), 0u);
}

// Stopping some leaves the others running in the order they were started, and frees the stopped
// ones (what their frames hold goes then, not at the end of the game).
TEST_F(Routines, StoppedOnesAreFreedAndTheRestKeepTheirOrder) {
    auto beat = [](std::vector<std::string>& log, const char* name,
                   std::shared_ptr<int>) -> Routine {
        for (;;) {
            co_await NextFrame{};
            log.push_back(name);
        }
    };
    const char* names[] = {"a", "b", "c", "d"};
    std::vector<std::shared_ptr<int>> held;
    std::vector<RoutineRunner::Id> ids;
    for (const char* name : names) {
        held.push_back(std::make_shared<int>(0));
        ids.push_back(engine.StartRoutine(beat(trace, name, held.back())));
    }
    engine.StopRoutine(ids[1]);
    engine.StopRoutine(ids[2]);
    // Two owners: the vector and the copy in the routine's frame. A count of 1 shows the stopped
    // routine's frame was destroyed by StopRoutine itself, before another Step.
    EXPECT_EQ(held[0].use_count(), 2);
    EXPECT_EQ(held[1].use_count(), 1);
    EXPECT_EQ(held[2].use_count(), 1);
    Step(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "d", "a", "d"}));
    EXPECT_EQ(engine.Routines().Count(), 2);
}

}  // namespace
}  // namespace mt::testing
