// The frame loop: the order of work inside a frame, starts, failures, the store's commit.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/engine_fixture.h"

namespace mt::testing {
namespace {

// Drives an engine frame by frame and compares what ran with the exact order expected. Components
// write "label:event" lines through this pointer, which the FrameLoop fixture aims at its own
// vector for the length of one test; while it is null, recording does nothing. Tests clear the
// vector after their set-up, so an expectation covers just the frames that follow. Where order
// does not matter, the update counters or the engine's log are read instead.
std::vector<std::string>* gTrace = nullptr;

class Recorder : public ComponentOf<Recorder> {
public:
    // AddComponent runs Awake before it returns, so that event is recorded under this default,
    // whatever label the test sets afterwards.
    std::string label = "r";
    // Counted apart from the trace, so a test can ask how many frames reached this component
    // without reading the events.
    int updates = 0;
    void Awake() override { Note("awake"); }
    void Start() override { Note("start"); }
    void Update() override {
        ++updates;
        Note("update");
    }
    void Note(const std::string& what) {
        if (gTrace) gTrace->push_back(label + ":" + what);
    }
};

class Thrower : public ComponentOf<Thrower> {
public:
    // Throws on every update, not once, so a test can see that the engine goes on calling a
    // component that has failed.
    void Update() override { throw std::runtime_error("boom"); }
};

// Counts commits and does not pass them on to the base class.
class CountingStore : public MemoryPrefStore {
public:
    int commits = 0;
    void Commit() override { ++commits; }
};

class FrameLoop : public EngineFixture {
protected:
    void SetUp() override { gTrace = &trace; }
    // The vector belongs to this class and is destroyed before the inherited engine. With the
    // pointer null by then, an OnDestroy run during the engine's own teardown records nothing
    // instead of writing to a dead vector.
    void TearDown() override { gTrace = nullptr; }
    std::vector<std::string> trace;
};

TEST_F(FrameLoop, AwakeAtOnceStartBeforeFirstUpdateThenUpdateEveryFrame) {
    auto& object = engine.CreateObject("a");
    object.AddComponent<Recorder>().label = "a";
    EXPECT_EQ(trace, (std::vector<std::string>{"r:awake"}));  // label set after Awake
    trace.clear();
    Step(2);
    // Start runs once, in the first frame and ahead of that frame's update; the second frame
    // brings an update alone.
    EXPECT_EQ(trace, (std::vector<std::string>{"a:start", "a:update", "a:update"}));
}

TEST_F(FrameLoop, WorkInsideAFrameRunsInItsFixedOrder) {
    auto& object = engine.CreateObject("a");
    auto& rec = object.AddComponent<Recorder>();
    rec.label = "a";
    // Gets the recorder's Start out of the way, so the frame under test shows just its update.
    Step();
    trace.clear();
    // A routine and a 0 s tween made before the frame, and an object destroyed during it.
    engine.StartRoutine([](std::vector<std::string>& t) -> Routine {
        // The wait puts the push into the routine phase of the coming Step. The vector comes in as
        // a parameter because a lambda's captures live in the lambda object, a temporary gone at
        // the end of this statement, while parameters are kept in the coroutine's own frame.
        co_await NextFrame{};
        t.push_back("routine");
    }(trace));
    // Even a tween of no length finishes in the tween phase of a frame, not inside this call.
    engine.Tween().LocalMoveX(object, 3, 0).OnComplete([&] { trace.push_back("tween"); });
    auto& doomed = engine.CreateObject("doomed");
    auto& label = engine.CreateObject("label").AddComponent<TextLabel>();
    label.SetText("<i>ab</i>");
    struct Farewell : ComponentOf<Farewell> {
        void OnDestroy() override {
            if (gTrace) gTrace->push_back("destroyed");
        }
    };
    doomed.AddComponent<Farewell>();
    // This marks the object; its OnDestroy waits for the end of the frame, which is why
    // "destroyed" comes last in the trace.
    engine.Destroy(&doomed);
    // Text is laid out at the end of a frame, so the count is still 0 here. After the Step it is
    // 2: of the nine characters set, the seven of the tags do not count.
    EXPECT_EQ(label.CharacterCount(), 0);
    Step();
    // Per-frame handlers, then routines, then tweens, then destruction; layout last.
    EXPECT_EQ(trace, (std::vector<std::string>{"a:update", "routine", "tween", "destroyed"}));
    EXPECT_EQ(label.CharacterCount(), 2);
}

TEST_F(FrameLoop, AThrowingHandlerIsLoggedAndTheFrameGoesOn) {
    // Created before the good recorder, so a failure that ended the update pass would leave the
    // recorder without its updates.
    engine.CreateObject("bad").AddComponent<Thrower>();
    auto& good = engine.CreateObject("good").AddComponent<Recorder>();
    bool tweenDone = false;
    engine.Tween().LocalMoveX(good.Object(), 1, 0).OnComplete([&] { tweenDone = true; });
    Step(3);
    EXPECT_EQ(good.updates, 3);
    EXPECT_TRUE(tweenDone);
    auto lines = engine.Log().Take();
    // One line for each of the three frames: the failing component is neither disabled nor
    // silenced after its first throw.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Update failed: boom");
}

TEST_F(FrameLoop, ComponentsAddedDuringUpdateStartOnTheNextFrame) {
    struct Spawner : ComponentOf<Spawner> {
        Recorder* spawned = nullptr;
        void Update() override {
            // The guard keeps it to one child, however many frames run.
            if (!spawned) {
                spawned = &GetEngine().CreateObject("child").AddComponent<Recorder>();
                spawned->label = "child";
            }
        }
    };
    auto& spawner = engine.CreateObject("spawner").AddComponent<Spawner>();
    Step();  // spawner starts and spawns
    ASSERT_NE(spawner.spawned, nullptr);
    // The child was made in the middle of the update pass and must not join that same pass.
    EXPECT_EQ(spawner.spawned->updates, 0);
    Step();
    EXPECT_EQ(spawner.spawned->updates, 1);
}

// One attached by a Start starts on the next frame too, even with all else waiting on an
// inactive object (nothing else would ask the waiting list again).
TEST_F(FrameLoop, ComponentsAddedDuringStartStartOnTheNextFrame) {
    struct Starter : ComponentOf<Starter> {
        Recorder* spawned = nullptr;
        void Start() override { spawned = &GetEngine().CreateObject("child").AddComponent<Recorder>(); }
    };
    auto& hidden = engine.CreateObject("hidden");
    // This recorder was added while its object was active but has not started yet. Once the object
    // is hidden it cannot start, so it stays on the waiting list through both frames.
    hidden.AddComponent<Recorder>();
    hidden.SetActive(false);
    auto& starter = engine.CreateObject("starter").AddComponent<Starter>();
    Step();
    ASSERT_NE(starter.spawned, nullptr);
    Step();
    // Exactly one after two frames: none in the frame whose Start created it, one in the next.
    EXPECT_EQ(starter.spawned->updates, 1);
}

TEST_F(FrameLoop, InactiveObjectsAndDisabledComponentsDoNotUpdate) {
    auto& parent = engine.CreateObject("parent");
    auto& child = engine.CreateObject("child", &parent);
    auto& rec = child.AddComponent<Recorder>();
    // The child's own flag stays on; its parent alone keeps it from updating.
    parent.SetActive(false);
    Step(2);
    EXPECT_EQ(rec.updates, 0);
    parent.SetActive(true);
    rec.enabled = false;
    Step();
    EXPECT_EQ(rec.updates, 0);
    rec.enabled = true;
    Step();
    // One update, not four: frames missed while inactive or disabled are not made up later.
    EXPECT_EQ(rec.updates, 1);
}

// A component that cannot start yet waits without being asked again every frame while nothing
// changes; whatever makes it able to start lets it start on the next frame, however it came.
TEST_F(FrameLoop, AWaitingComponentStartsTheFrameAfterItCan) {
    // One way for a component to become able to start. setUp runs once to build the blocked state,
    // and the function it returns is called later, after some idle frames, to lift it.
    struct Case {
        const char* what;
        // Builds the waiting component's world; returns what makes it able to start.
        std::function<std::function<void()>(Engine&, SceneObject& object)> setUp;
    };
    const std::vector<Case> cases = {
        {"its grandparent turns active",
         [](Engine& e, SceneObject& object) -> std::function<void()> {
             // The change comes two levels above the waiting object, whose own flag and parent's
             // flag stay on throughout.
             auto& top = e.CreateObject("top");
             auto& middle = e.CreateObject("middle", &top);
             object.SetParent(&middle, false);
             top.SetActive(false);
             return [&top] { top.SetActive(true); };
         }},
        {"it moves from under an inactive object to under an active one",
         [](Engine& e, SceneObject& object) -> std::function<void()> {
             auto& hidden = e.CreateObject("hidden");
             auto& shown = e.CreateObject("shown");
             hidden.SetActive(false);
             object.SetParent(&hidden, false);
             // No active flag changes here; the new parent alone makes the object active.
             return [&object, &shown] { object.SetParent(&shown, false); };
         }},
        {"it leaves an inactive parent for the scene's root",
         [](Engine& e, SceneObject& object) -> std::function<void()> {
             auto& hidden = e.CreateObject("hidden");
             hidden.SetActive(false);
             object.SetParent(&hidden, true);
             return [&object] { object.SetParent(nullptr, true); };
         }},
        {"it is enabled, its object active all along",
         [](Engine&, SceneObject& object) -> std::function<void()> {
             // The loop adds the Recorder before it calls setUp, so the lookup finds it.
             Recorder* rec = object.GetComponent<Recorder>();
             rec->enabled = false;
             return [rec] { rec->enabled = true; };
         }},
        {"its inactive object is turned active by another's Start",
         [](Engine& e, SceneObject& object) -> std::function<void()> {
             object.SetActive(false);
             // Here the object turns active from inside an Update, in the middle of a frame. The
             // waiting component may then start as late as the following frame, so the loop takes
             // two Steps after the change. Until it is armed the waker does nothing, which keeps
             // the idle frames idle.
             struct Waker : ComponentOf<Waker> {
                 SceneObject* target = nullptr;
                 bool isArmed = false;
                 void Update() override {
                     if (isArmed && target) target->SetActive(true);
                 }
             };
             auto& waker = e.CreateObject("waker").AddComponent<Waker>();
             waker.target = &object;
             return [&waker] { waker.isArmed = true; };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;  // a fresh engine for each case
        Engine& e = h.engine;
        auto& object = e.CreateObject("waiting");
        auto& rec = object.AddComponent<Recorder>();
        rec.label = "w";
        // The function holds references into this pass's engine, so it must not be kept beyond the
        // pass; declared after the harness, it is destroyed first.
        const std::function<void()> change = c.setUp(e, object);
        // Drops the Awake event, which came as soon as the component was added.
        trace.clear();
        h.Step(3);
        EXPECT_TRUE(trace.empty());
        change();
        h.Step(2);
        ASSERT_FALSE(trace.empty());
        // The first event must be the Start, so an update that ran before it would fail here too.
        EXPECT_EQ(trace.front(), "w:start");
        EXPECT_TRUE(object.ActiveInHierarchy());
    }
}

// Whether an object is active in the hierarchy follows every change above it at once.
TEST_F(FrameLoop, ActiveInHierarchyFollowsEachChangeAboveIt) {
    // There is no Step in this test: every answer must be right immediately after the change,
    // without waiting for a frame.
    auto& top = engine.CreateObject("top");
    auto& middle = engine.CreateObject("middle", &top);
    auto& leaf = engine.CreateObject("leaf", &middle);
    auto& other = engine.CreateObject("other");
    EXPECT_TRUE(leaf.ActiveInHierarchy());
    top.SetActive(false);
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    EXPECT_FALSE(middle.ActiveInHierarchy());
    // Takes middle, and leaf with it, out from under the inactive top.
    middle.SetParent(&other, false);
    EXPECT_TRUE(leaf.ActiveInHierarchy());
    other.SetActive(false);
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    leaf.SetParent(&top, false);
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    top.SetActive(true);
    EXPECT_TRUE(leaf.ActiveInHierarchy());
    // Turning top on does not reach middle, which now hangs under the inactive other.
    EXPECT_FALSE(middle.ActiveInHierarchy());
    auto& copy = engine.Instantiate(middle, &top);  // a copy of an object active itself, under an active one
    EXPECT_TRUE(copy.ActiveInHierarchy());
    middle.SetActive(false);
    auto& inactiveCopy = engine.Instantiate(middle);
    // A copy takes over the object's own flag, so a copy of an object switched off is inactive
    // even at the root.
    EXPECT_FALSE(inactiveCopy.ActiveInHierarchy());
}

// The update pass skips objects without a per-frame handler: one given later to an object of
// drawing components still runs, and so does one inherited through ComponentOf<Derived, Base>.
TEST_F(FrameLoop, EveryComponentWithAnUpdateRunsWhereverItIs) {
    // Declares no Update of its own; what it inherits from Recorder must be enough to have it
    // called.
    struct LoudRecorder : ComponentOf<LoudRecorder, Recorder> {};
    auto& plain = engine.CreateObject("plain");
    auto& sprite = plain.AddComponent<SpriteRenderer>();
    plain.AddComponent<TextLabel>();
    // Runs a frame while the object has nothing to update, so the recorder added next has to
    // change what the engine already knows of it.
    Step();
    auto& late = plain.AddComponent<Recorder>();
    auto& derived = engine.CreateObject("derived").AddComponent<LoudRecorder>();
    Step(2);
    EXPECT_EQ(late.updates, 2);
    EXPECT_EQ(derived.updates, 2);
    EXPECT_FALSE(sprite.HasUpdate());
    EXPECT_TRUE(derived.HasUpdate());
}

TEST(FrameLoopServices, StoreCommitsOnceAFrameAndTheClockFollowsGameTime) {
    // The services are declared before the engine and are therefore destroyed after it, so its
    // references stay good to the end.
    CountingStore prefs;
    RecordingSoundPool sound;
    RecordingLeaderboardService leaderboard;
    ScriptedAppHost app;
    ManualClock clock;
    SeededRandom random;
    clock.SetUtcMillis(1'000'000);
    Engine engine(Services{prefs, sound, leaderboard, app, clock, random});
    for (int i = 0; i < 60; ++i) engine.Tick(kFrame);
    // One commit a frame, though nothing was written to the store.
    EXPECT_EQ(prefs.commits, 60);
    // Sixty frames make one second, 1000 ms exactly. A frame is about 16.67 ms, so the fractions
    // must carry over: rounding each frame would give 960 or 1020.
    EXPECT_EQ(clock.NowUtcMillis(), 1'001'000);
    EXPECT_NEAR(engine.Time(), 1.0, 1e-9);
    EXPECT_EQ(engine.FrameCount(), 60u);
}

}  // namespace
}  // namespace mt::testing
