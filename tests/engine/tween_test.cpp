/*
 * Drives a TweenEngine by hand, one Update at a time, and compares values, callback order and log
 * lines with frame numbers worked out in advance. Tweens reach the animated values through getter
 * and setter closures, so the boxes must outlive the frames that play them. The first Update after
 * a tween is made is its time 0, so a 0.5 s tween ends on the 31st Update; this is why frame
 * counts here are often one higher than the duration suggests. Tests that need a fresh state for
 * each case build their own engine instead of the fixture's.
 */
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace mt {
namespace {

// 1/60 has no exact binary form, so thirty of them need not add up to exactly 0.5. The tests still
// demand completion on that very frame.
constexpr double kFrame = 1.0 / 60.0;

// A float and a Vec3 the tweens animate, with accessor closures.
struct FloatBox {
    float value = 0;
    // The closures hold this, so the box must not be moved or destroyed while a tween can still
    // call them.
    std::function<float()> Get() {
        return [this] { return value; };
    }
    std::function<void(float)> Set() {
        return [this](float v) { value = v; };
    }
};

struct VecBox {
    Vec3 value;
    std::function<Vec3()> Get() {
        return [this] { return value; };
    }
    std::function<void(Vec3)> Set() {
        return [this](Vec3 v) { value = v; };
    }
};

class TweenFixture : public ::testing::Test {
protected:
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.Update(kFrame);
    }
    // Looks for a part of a line, so a test can name just the words it cares about.
    bool Logged(const std::string& text) const {
        return std::any_of(logLines.begin(), logLines.end(), [&text](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

    // Must be declared before the engine: members are built in order and destroyed in reverse, so
    // the vector the logger writes to exists for the engine's whole life.
    std::vector<std::string> logLines;
    TweenEngine engine{[this](const std::string& line) { logLines.push_back(line); }};
};

// --- Timing ----------------------------------------------------------------------------------

using TweenTiming = TweenFixture;

TEST_F(TweenTiming, HalfSecondTweenCompletesOnThirtiethFrameAfterCreation) {
    FloatBox box;
    box.value = 2;
    int completions = 0;
    // 2 + (0.1 - 2) × 1 is not 0.1 in floats: the end must be set, not computed.
    engine.To(box.Get(), box.Set(), 0.1f, 0.5).OnComplete([&] { ++completions; });

    Frames(1);  // the creation frame counts as time 0
    EXPECT_EQ(box.value, 2.0f);
    Frames(29);
    // Thirty frames in, the tween is at 29/60 s and must not have ended yet.
    EXPECT_EQ(completions, 0);
    EXPECT_GT(box.value, 0.1f);
    Frames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(box.value, 0.1f);
    EXPECT_EQ(engine.ActiveCount(), 0);
    // Extra frames after the end show that the completion does not fire a second time.
    Frames(5);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTiming, DefaultEaseIsOutQuad) {
    FloatBox box;
    engine.To(box.Get(), box.Set(), 1.0f, 0.5);
    Frames(16);  // creation frame + 15 frames = half the time
    // OutQuad is 1 - (1 - t)², so half the time gives 1 - 0.25 = 0.75. The same factor turns up in
    // later tests wherever a tween is checked at its midpoint.
    EXPECT_NEAR(box.value, 0.75f, 1e-4);
}

TEST_F(TweenTiming, ZeroSecondTweenCompletesInItsCreationFrame) {
    FloatBox box;
    std::vector<std::string> events;
    engine.To(box.Get(), box.Set(), 3.0f, 0)
        .OnStart([&] { events.push_back("start"); })
        .OnComplete([&] { events.push_back("complete"); });
    EXPECT_TRUE(events.empty());  // nothing runs before the frame's Update
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "complete"}));
    EXPECT_EQ(box.value, 3.0f);
}

TEST_F(TweenTiming, TweenMadeInsideCallbackRunsInSameUpdateAtTimeZero) {
    FloatBox chained;
    FloatBox later;
    bool isChainedDone = false;
    int laterCompleteFrame = -1;
    int frame = 0;
    engine.Wait(0).OnComplete([&] {
        // A zero-length tween made here must start and finish within the Update that is running,
        // not wait for the next one.
        engine.To(chained.Get(), chained.Set(), 1.0f, 0).OnComplete([&] { isChainedDone = true; });
        // This closure outlives the callback that makes it. Its by-reference captures still name
        // the test's own locals, since the outer lambda holds those by reference too.
        engine.To(later.Get(), later.Set(), 1.0f, 0.5).OnComplete([&] {
            laterCompleteFrame = frame;
        });
    });
    engine.Update(kFrame);
    EXPECT_TRUE(isChainedDone);
    EXPECT_EQ(later.value, 0.0f);  // started, at time 0
    for (frame = 1; frame <= 40 && laterCompleteFrame < 0; ++frame) engine.Update(kFrame);
    // The callback's Update was time 0 for the new tween, so 0.5 s is up 30 frames later. Had it
    // first run in the following Update, this would be 31.
    EXPECT_EQ(laterCompleteFrame, 30);
}

TEST_F(TweenTiming, DelayWaitsThenCapturesStartValueAndCarriesLeftoverTime) {
    FloatBox box;
    int startFrame = -1;
    int completeFrame = -1;
    int frame = 0;
    engine.To(box.Get(), box.Set(), 10.0f, 0.5)
        .SetDelay(0.5)
        .OnStart([&] { startFrame = frame; })
        .OnComplete([&] { completeFrame = frame; });
    engine.Update(kFrame);
    box.value = 5;  // moved while the tween waits: the tween must start from here
    // The loop leaves frame at 30, and the next loop carries on from there, so frame numbers stay
    // continuous across both.
    for (frame = 1; frame <= 29; ++frame) engine.Update(kFrame);
    // After frame 29 the delay has one frame to go: OnStart has not fired, and the waiting tween
    // has not written over the 5 set from outside.
    EXPECT_EQ(startFrame, -1);
    EXPECT_EQ(box.value, 5.0f);
    for (; frame <= 70; ++frame) {
        engine.Update(kFrame);
        if (frame == 30) {
            EXPECT_EQ(box.value, 5.0f);
        }
        if (frame == 45) {
            // Frame 45 is 15 frames into a play of 30 that runs from 5 to 10, so the eased value
            // is 5 + 5 × 0.75 = 8.75. Starting from the value at creation, 0, would give 7.5.
            EXPECT_NEAR(box.value, 5.0f + 5.0f * 0.75f, 1e-3);
        }
    }
    EXPECT_EQ(startFrame, 30);
    EXPECT_EQ(completeFrame, 60);  // delay 0.5 + duration 0.5
    EXPECT_EQ(box.value, 10.0f);
}

TEST_F(TweenTiming, TimePastTheDelayCountsTowardsThePlay) {
    int updates = 0;
    bool isComplete = false;
    engine.Wait(0.5).SetDelay(0.5).OnComplete([&] { isComplete = true; });
    // 0, 0.4, 0.8 (starts, 0.3 already played), 1.2 (0.7 played: done).
    for (; updates < 10 && !isComplete; ++updates) engine.Update(0.4);
    // Delay and play together last 1.0 s, passed by the fourth Update at 1.2. If the 0.3 s left
    // over at the start were dropped, the end would move to 1.3 and need a fifth.
    EXPECT_EQ(updates, 4);
}

TEST_F(TweenTiming, RelativeEndIsResolvedWhenTheTweenStarts) {
    FloatBox box;
    box.value = 2;
    engine.To(box.Get(), box.Set(), 3.0f, 0.25).SetDelay(0.25).SetRelative();
    Frames(2);
    box.value = 4;
    Frames(40);
    // The tween starts from 4, the value when the delay ends, so the end is 4 + 3 = 7. Resolving
    // it at creation would give 2 + 3 = 5.
    EXPECT_FLOAT_EQ(box.value, 7.0f);
}

// --- Loops -----------------------------------------------------------------------------------

using TweenLoops = TweenFixture;

// At a loop boundary the value already belongs to the next loop: Restart shows 0 at frame 30, not
// 1. The last loop has no successor, so at frame 60 Restart keeps its end value 1. Yoyo plays its
// second loop backwards, which gives 1 - 0.75 = 0.25 at frame 45 and leaves it at 0.
TEST_F(TweenLoops, RestartAndYoyoLoops) {
    struct Sample {
        LoopType type;
        int frame;  // frames after the creation frame
        float value;
        int steps;
        int completions;
    };
    // Two loops of 0.5 s from 0 to 1.
    const Sample samples[] = {
        {LoopType::Restart, 15, 0.75f, 0, 0}, {LoopType::Restart, 30, 0.0f, 1, 0},
        {LoopType::Restart, 45, 0.75f, 1, 0}, {LoopType::Restart, 60, 1.0f, 2, 1},
        {LoopType::Yoyo, 15, 0.75f, 0, 0},    {LoopType::Yoyo, 30, 1.0f, 1, 0},
        {LoopType::Yoyo, 45, 0.25f, 1, 0},    {LoopType::Yoyo, 60, 0.0f, 2, 1},
    };
    for (const Sample& s : samples) {
        TweenEngine loopEngine;
        FloatBox box;
        int steps = 0;
        int completions = 0;
        loopEngine.To(box.Get(), box.Set(), 1.0f, 0.5)
            .SetLoops(2, s.type)
            .OnStepComplete([&] { ++steps; })
            .OnComplete([&] {
                EXPECT_EQ(steps, 2);  // the last step fires before the completion
                ++completions;
            });
        // Runs s.frame + 1 updates, because sample frames are counted from the creation frame,
        // which is frame 0.
        for (int i = 0; i <= s.frame; ++i) loopEngine.Update(kFrame);
        SCOPED_TRACE(std::string(s.type == LoopType::Yoyo ? "yoyo" : "restart") + " frame " +
                     std::to_string(s.frame));
        EXPECT_NEAR(box.value, s.value, 1e-3);
        EXPECT_EQ(steps, s.steps);
        EXPECT_EQ(completions, s.completions);
    }
}

TEST_F(TweenLoops, LastLoopEndsExactly) {
    FloatBox restart;
    FloatBox yoyo;
    restart.value = 2;
    engine.To(restart.Get(), restart.Set(), 0.1f, 0.5).SetLoops(3);
    yoyo.value = 0.1f;
    engine.To(yoyo.Get(), yoyo.Set(), 2.0f, 0.5).SetLoops(2, LoopType::Yoyo);
    // Three loops of 0.5 s take 90 frames plus the one at time 0. The yoyo ended at frame 60 and
    // has to hold its value since.
    Frames(91);
    // Both comparisons are exact on purpose: a Restart tween must land on its end value and an
    // even number of Yoyo loops on the start value, with no rounding left over.
    EXPECT_EQ(restart.value, 0.1f);
    EXPECT_EQ(yoyo.value, 0.1f);
}

TEST_F(TweenLoops, ForeverLoopsKeepStepping) {
    FloatBox box;
    int steps = 0;
    bool isComplete = false;
    Tween& tween = engine.To(box.Get(), box.Set(), 1.0f, 0.25)
                       .SetLoops(-1, LoopType::Yoyo)
                       .OnStepComplete([&] { ++steps; })
                       .OnComplete([&] { isComplete = true; });
    Frames(1 + 600);  // 10 s
    // 600 frames are 10 s, and 10 / 0.25 = 40 loops. A forever tween goes on reporting steps but
    // never completes, so it stays in the active count.
    EXPECT_EQ(steps, 40);
    EXPECT_FALSE(isComplete);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_EQ(engine.ActiveCount(), 1);
}

// With no length, endlessly many loops would fit into one frame. One step per Update is what keeps
// such a tween from hanging the engine.
TEST_F(TweenLoops, ZeroLengthForeverLoopStepsOncePerFrame) {
    int steps = 0;
    engine.Wait(0).SetLoops(-1).OnStepComplete([&] { ++steps; });
    Frames(5);
    EXPECT_EQ(steps, 5);
}

TEST_F(TweenLoops, DelayPlaysOnlyBeforeTheFirstLoop) {
    std::vector<int> stepFrames;
    int frame = 0;
    engine.Wait(0.5).SetDelay(0.5).SetLoops(3).OnStepComplete([&] { stepFrames.push_back(frame); });
    for (frame = 0; frame <= 130; ++frame) engine.Update(kFrame);
    // The delay and the first loop take 60 frames, then each loop 30. A delay repeated before
    // every loop would give 60, 120, 180.
    EXPECT_EQ(stepFrames, (std::vector<int>{60, 90, 120}));
}

// --- Sequences -------------------------------------------------------------------------------

using TweenSequence = TweenFixture;

TEST_F(TweenSequence, PlaysInOrderAndStartsEachTweenWhenItsTurnComes) {
    FloatBox a;
    FloatBox b;
    std::vector<std::string> events;
    int frame = 0;
    // The text is captured by copy because the returned closure outlives this call. The frame is
    // captured by reference so that it is read when the callback fires, not when it is made.
    auto note = [&](const std::string& what) {
        return [&events, &frame, what] { events.push_back(what + "@" + std::to_string(frame)); };
    };
    Tween& first =
        engine.To(a.Get(), a.Set(), 1.0f, 0.5).OnStart(note("a start")).OnComplete(note("a done"));
    Tween& second =
        engine.To(b.Get(), b.Set(), 1.0f, 0.5).OnStart(note("b start")).OnComplete(note("b done"));
    Sequence& sequence = engine.NewSequence();
    sequence.Append(first)
        .Append(second)
        .SetDelay(0.25)
        .OnStart(note("seq start"))
        .OnComplete(note("seq done"));
    EXPECT_EQ(engine.ActiveCount(), 1);  // the tweens now belong to the sequence
    EXPECT_TRUE(first.IsInSequence());

    for (frame = 0; frame <= 80; ++frame) {
        engine.Update(kFrame);
        if (frame == 20) b.value = 0.5f;  // b must start from here: read when b begins
        if (frame == 60) {
            // b starts at frame 45 from the 0.5 set at frame 20, so at frame 60 it is halfway: 0.5
            // + 0.5 × 0.75 = 0.875.
            EXPECT_NEAR(b.value, 0.5f + 0.5f * 0.75f, 1e-3);
        }
    }
    // The sequence's delay is 15 frames, then each tween takes 30. Order within a frame matters
    // too: the sequence starts before its first child, a ends before b starts, and the last child
    // completes before the sequence does.
    const std::vector<std::string> expected = {"seq start@15", "a start@15", "a done@45",
                                               "b start@45",   "b done@75",  "seq done@75"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_EQ(b.value, 1.0f);
    EXPECT_EQ(engine.ActiveCount(), 0);
}

TEST_F(TweenSequence, JoinIntervalCallbackAndChildDelays) {
    std::vector<std::string> events;
    int frame = 0;
    auto note = [&](const std::string& what) {
        return [&events, &frame, what] { events.push_back(what + "@" + std::to_string(frame)); };
    };
    Sequence& sequence = engine.NewSequence();
    sequence.Append(engine.Wait(0.5).OnComplete(note("long")))
        .Join(engine.Wait(0.25).OnComplete(note("short")))
        .AppendInterval(0.25)
        .AppendCallback(note("callback"))
        .Append(engine.Wait(0.25).SetDelay(0.25).OnStart(note("delayed start")));
    // The joined wait starts with the one before it and adds nothing: 0.5 + 0.25 interval + 0.25
    // child delay + 0.25 wait = 1.25. A callback takes no time.
    EXPECT_NEAR(sequence.Duration(), 1.25, 1e-9);
    for (frame = 0; frame <= 90; ++frame) engine.Update(kFrame);
    // The last step begins at 0.75 s, but its own delay holds OnStart back to 1.0 s, which is
    // frame 60.
    const std::vector<std::string> expected = {"short@15", "long@30", "callback@45",
                                               "delayed start@60"};
    EXPECT_EQ(events, expected);
}

TEST_F(TweenSequence, LoopsReplayEveryStepFromItsStartValues) {
    std::vector<std::string> events;
    int frame = 0;
    auto note = [&](const std::string& what) {
        return [&events, &frame, what] { events.push_back(what + "@" + std::to_string(frame)); };
    };
    FloatBox a;
    FloatBox b;
    Sequence& sequence = engine.NewSequence().SetLoops(2);
    sequence.Append(engine.To(a.Get(), a.Set(), 1.0f, 0.25).OnStart(note("a")))
        .Join(engine.Wait(0.5).OnStart(note("wait")))
        .Append(engine.To(b.Get(), b.Set(), 1.0f, 0.25).OnStart(note("b")))
        .OnComplete(note("done"));
    // The duration covers the loops: one pass is 0.5 for the joined pair plus 0.25 for b, and two
    // passes make 1.5.
    EXPECT_NEAR(sequence.Duration(), 1.5, 1e-9);
    float aOnSecondLoop = -1;
    for (frame = 0; frame <= 95; ++frame) {
        engine.Update(kFrame);
        if (frame == 46) aOnSecondLoop = a.value;
    }
    // The second pass begins at frame 45, in the same frame in which b ends the first one. The
    // children's OnStart fires again on each pass, while the sequence's OnComplete fires once, at
    // the very end.
    const std::vector<std::string> expected = {"a@0",     "wait@0", "b@30",   "a@45",
                                               "wait@45", "b@75",   "done@90"};
    EXPECT_EQ(events, expected);
    // Frame 46 is 1 of 15 frames into the second pass, where OutQuad gives about 0.13. A value
    // still near 1 would mean a was not set back before replaying.
    EXPECT_LT(aOnSecondLoop, 0.2f);  // back from 1 to its start value
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_EQ(b.value, 1.0f);
}

TEST_F(TweenSequence, GotoReplaysFromTheStartAndAJoinWhilePlayingJoinsTheLastStep) {
    std::vector<std::string> events;
    int frame = 0;
    auto note = [&](const std::string& what) {
        return [&events, &frame, what] { events.push_back(what + "@" + std::to_string(frame)); };
    };
    Sequence& replay = engine.NewSequence().SetId("replay");
    replay.Append(engine.Wait(0.25).OnComplete(note("first")))
        .Append(engine.Wait(0.25).OnComplete(note("second")));
    // No Update has run, so Goto itself plays the steps it passes and fires their callbacks, all
    // noted at frame 0.
    engine.Goto("replay", 0.3);
    engine.Goto("replay", 0.6);  // from the start again, to the end
    // The first jump to 0.3 passes the end of the first wait at 0.25. The second starts over, so
    // "first" is noted again, and 0.6 is beyond the total of 0.5, so the sequence ends complete.
    EXPECT_EQ(events, (std::vector<std::string>{"first@0", "first@0", "second@0"}));
    EXPECT_TRUE(replay.IsComplete());

    events.clear();
    Sequence& sequence = engine.NewSequence();
    sequence
        .Append(engine.Wait(0.5).OnStart(
            [&] { sequence.Join(engine.Wait(1).OnComplete(note("joined"))); }))
        .Append(engine.Wait(0.25).OnStart(note("last")))
        .OnComplete(note("done"));
    for (frame = 0; frame <= 100; ++frame) engine.Update(kFrame);
    EXPECT_EQ(events, (std::vector<std::string>{"last@30", "joined@90", "done@90"}));
}

TEST_F(TweenSequence, TimePastAStepCarriesIntoTheNext) {
    int updates = 0;
    bool isComplete = false;
    engine.NewSequence().Append(engine.Wait(0.5)).Append(engine.Wait(0.5)).OnComplete([&] {
        isComplete = true;
    });
    // 0, 0.4, 0.8 (first done, 0.3 into the second), 1.2 (second done).
    for (; updates < 10 && !isComplete; ++updates) engine.Update(0.4);
    // If the 0.3 s past the first step were lost, the second would end at 0.8 + 0.5 = 1.3 s and
    // need a fifth Update.
    EXPECT_EQ(updates, 4);
}

TEST_F(TweenSequence, AppendRejectsTweensItCannotOwn) {
    Sequence& sequence = engine.NewSequence();
    Tween& tween = engine.Wait(1);
    sequence.Append(tween);
    Sequence& other = engine.NewSequence();
    other.Append(tween);     // already in a sequence
    other.Append(other);     // itself
    other.Append(sequence);  // fine: nested
    sequence.Append(other);  // would contain itself
    EXPECT_TRUE(Logged("already in a sequence"));
    EXPECT_TRUE(Logged("contain itself"));
    // Only the outermost sequence counts: the wait belongs to one sequence, and that one belongs
    // to the other.
    EXPECT_EQ(engine.ActiveCount(), 1);
    // The rejected appends leave no empty step behind; the nested sequence is the single step.
    EXPECT_EQ(other.StepCount(), 1);
}

TEST_F(TweenSequence, IdsPauseAndKillApplyToTheWholeSequence) {
    FloatBox box;
    bool isChildDone = false;
    Sequence& sequence = engine.NewSequence().SetId("intro");
    // The child carries no id of its own, so what happens to it below can come only through the
    // sequence that owns it.
    sequence.Append(
        engine.To(box.Get(), box.Set(), 1.0f, 0.5).OnComplete([&] { isChildDone = true; }));
    Frames(10);
    engine.Pause("intro");
    const float paused = box.value;
    Frames(10);
    EXPECT_EQ(box.value, paused);
    EXPECT_FALSE(engine.IsPlaying("intro"));
    engine.Play("intro");
    Frames(5);
    EXPECT_GT(box.value, paused);
    engine.Kill("intro");
    // Kill leaves the value where it stands and does not jump to the end, and the child's
    // completion never fires.
    const float killed = box.value;
    Frames(40);
    EXPECT_EQ(box.value, killed);
    EXPECT_FALSE(isChildDone);
    EXPECT_EQ(engine.Count("intro"), 0);
}

// --- Punch and shake -------------------------------------------------------------------------

using TweenPunch = TweenFixture;

TEST_F(TweenPunch, SwingsAroundAndReturnsExactly) {
    struct Case {
        float elasticity;
        bool isCrossing;  // goes past the start to the other side
    };
    // Elasticity sets how far the swing goes past the start on the far side; at 0 it does not
    // cross at all.
    for (const Case c : {Case{1.0f, true}, Case{0.5f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE("elasticity " + std::to_string(c.elasticity));
        TweenEngine punchEngine;
        VecBox box;
        box.value = {2, 5, 0};
        bool isDone = false;
        punchEngine.Punch(box.Get(), box.Set(), {1, 0, 0}, 0.5, 10, c.elasticity).OnComplete([&] {
            isDone = true;
        });
        float lowest = 2;
        float highest = 2;
        int frames = 0;
        for (; frames < 100 && !isDone; ++frames) {
            punchEngine.Update(kFrame);
            lowest = std::min(lowest, box.value.x);
            highest = std::max(highest, box.value.x);
            // The punch has no y part, so that axis must stay exactly as it was in each frame.
            EXPECT_EQ(box.value.y, 5.0f);
        }
        // 0.5 s is 30 frames plus the one at time 0. The loop adds one after the completing Update
        // too, so frames is the number of calls.
        EXPECT_EQ(frames, 31);
        EXPECT_EQ(box.value, (Vec3{2, 5, 0}));
        // The first swing reaches nearly the full punch of 1 above the start at 2. The tolerance
        // covers a peak that falls between two frames.
        EXPECT_NEAR(highest, 3.0f, 0.02f);
        if (c.isCrossing) {
            // A loose bound that grows with elasticity: below 1.75 for 1 and below 1.875 for 0.5.
            EXPECT_LT(lowest, 2.0f - 0.5f * c.elasticity * 0.5f);
        } else {
            EXPECT_GE(lowest, 2.0f);
        }
    }
}

using TweenShake = TweenFixture;

TEST_F(TweenShake, NoStrengthOrNoVibratoStaysPutButTakesItsTime) {
    struct Case {
        Vec3 strength;
        int vibrato;
    };
    // One case has no strength, the other no vibrato. Both must still run their full time and
    // callbacks, since game code may wait on the completion.
    for (const Case c : {Case{{0, 0, 0}, 10}, Case{{1, 1, 1}, 0}}) {
        TweenEngine shakeEngine;
        VecBox box;
        box.value = {1, 2, 3};
        int starts = 0;
        int completeFrame = -1;
        int frame = 0;
        shakeEngine.Shake(box.Get(), box.Set(), 0.5, c.strength, c.vibrato, 90, true)
            .OnStart([&] { ++starts; })
            .OnComplete([&] { completeFrame = frame; });
        for (frame = 0; frame <= 40; ++frame) {
            shakeEngine.Update(kFrame);
            // Checked in each frame, so even a brief jump away from the start would fail.
            EXPECT_EQ(box.value, (Vec3{1, 2, 3}));
        }
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(completeFrame, 30);
    }
}

TEST_F(TweenShake, StaysWithinStrengthEndsOnStartAndRepeatsForASeed) {
    auto run = [](std::uint32_t seed) {
        TweenEngine shakeEngine;
        // The seed must be set before the frames are played, as the swings depend on the engine's
        // random numbers.
        shakeEngine.Seed(seed);
        VecBox box;
        box.value = {10, 10, 0};
        shakeEngine.Shake(box.Get(), box.Set(), 0.5, {2, 1, 0}, 10, 90, true);
        std::vector<Vec3> trail;
        // 31 updates give one sample per frame, from time 0 at index 0 to the end at index 30.
        for (int i = 0; i <= 30; ++i) {
            shakeEngine.Update(kFrame);
            trail.push_back(box.value);
        }
        return trail;
    };
    const std::vector<Vec3> trail = run(7);
    EXPECT_EQ(trail.back(), (Vec3{10, 10, 0}));
    bool hasMoved = false;
    for (const Vec3& p : trail) {
        // The strength limits each axis on its own: 2 on x, 1 on y and nothing on z. The small
        // margin is for float rounding.
        EXPECT_LE(std::abs(p.x - 10), 2.0f + 1e-4f);
        EXPECT_LE(std::abs(p.y - 10), 1.0f + 1e-4f);
        EXPECT_EQ(p.z, 0.0f);
        hasMoved = hasMoved || std::abs(p.x - 10) > 0.1f || std::abs(p.y - 10) > 0.1f;
    }
    EXPECT_TRUE(hasMoved);
    // Fading out: the last swings are much smaller than the first ones.
    auto largest = [&trail](std::size_t from, std::size_t to) {
        float most = 0;
        for (std::size_t i = from; i < to; ++i) {
            // In units of the strength on each axis.
            const Vec3 unit{(trail[i].x - 10) / 2, trail[i].y - 10, 0};
            most = std::max(most, unit.Length());
        }
        return most;
    };
    // Compares the last ten samples with the first eleven. The range excludes its upper index, so
    // 31 takes in the final sample.
    EXPECT_LT(largest(21, 31), 0.5f * largest(0, 11));
    // Exact equality of floats is intended: the same seed and the same time steps must give the
    // same trail bit for bit.
    EXPECT_EQ(run(7), trail);
    EXPECT_NE(run(8), trail);
}

TEST_F(TweenShake, RandomFloatIsTheTopBitsOfMt19937) {
    // Pins the mapping (top 24 bits of std::mt19937) so every platform shakes the same way:
    // 3499211612 is the first number of the default-seeded generator.
    engine.Seed(5489u);
    // The shift drops the low 8 bits, leaving 13668795; divided by 2^24 that is about 0.8147. A
    // float holds 24 bits exactly, so nothing is rounded.
    EXPECT_EQ(engine.RandomFloat(), static_cast<float>(3499211612u >> 8) / 16777216.0f);
    for (int i = 0; i < 1000; ++i) {
        const float f = engine.RandomFloat();
        ASSERT_GE(f, 0.0f);
        // The largest result is (2^24 - 1) / 2^24, so 1 is never reached. Converting all 32 bits
        // could round up to it.
        ASSERT_LT(f, 1.0f);
    }
}

// --- Ids, pause, goto ------------------------------------------------------------------------

using TweenIds = TweenFixture;

TEST_F(TweenIds, IntAndStringIdsAreDistinct) {
    engine.Wait(1).SetId(5);
    engine.Wait(1).SetId("5");
    engine.Wait(1).SetId("pbar");
    engine.Wait(1);  // no id: never matched
    EXPECT_EQ(engine.Count(5), 1);
    EXPECT_EQ(engine.Count("5"), 1);
    engine.Kill(5);
    EXPECT_EQ(engine.Count(5), 0);
    EXPECT_EQ(engine.Count("5"), 1);
    EXPECT_EQ(engine.Count(std::string("pbar")), 1);
    // An empty id matches nothing, not even tweens without one. Of the four tweens only the one
    // with id 5 is gone, so three remain.
    engine.Kill(TweenId{});
    EXPECT_EQ(engine.ActiveCount(), 3);
    EXPECT_FALSE(TweenId(5) == TweenId("5"));
}

TEST_F(TweenIds, PauseHoldsAndPlayResumes) {
    FloatBox box;
    int completeFrame = -1;
    int frame = 0;
    engine.To(box.Get(), box.Set(), 1.0f, 0.5).SetId("bar").OnComplete([&] {
        completeFrame = frame;
    });
    for (frame = 0; frame <= 10; ++frame) engine.Update(kFrame);
    engine.Pause("bar");
    EXPECT_FALSE(engine.IsPlaying("bar"));
    const float held = box.value;
    // Goes on from frame 11 without a reset, so the completion frame below counts the paused
    // frames too.
    for (; frame <= 30; ++frame) engine.Update(kFrame);
    EXPECT_EQ(box.value, held);
    engine.Play("bar");
    EXPECT_TRUE(engine.IsPlaying("bar"));
    for (; frame <= 60; ++frame) engine.Update(kFrame);
    EXPECT_EQ(completeFrame, 30 + 20);  // 10 frames before the pause, 20 after it
}

TEST_F(TweenIds, GotoJumpsAppliesAndPausesUnlessAskedToPlay) {
    FloatBox box;
    box.value = 2;
    int starts = 0;
    int completions = 0;
    engine.To(box.Get(), box.Set(), 4.0f, 0.5)
        .SetId(9)
        .SetDelay(3)  // Goto skips the delay
        .OnStart([&] { ++starts; })
        .OnComplete([&] { ++completions; });
    // Works without an Update: the jump fires OnStart, reads the start value 2 and writes 2 + 2 ×
    // 0.75 = 3.5 at once.
    engine.Goto(9, 0.25);
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(box.value, 2 + 2 * 0.75f, 1e-4);
    Frames(10);
    EXPECT_NEAR(box.value, 2 + 2 * 0.75f, 1e-4);  // paused
    engine.Goto(9, 0.25, true);
    // The jump has already applied 0.25 s, so the next Update moves time on instead of being a
    // time 0. Fourteen frames reach 29/60 s and the fifteenth ends the tween.
    Frames(14);
    EXPECT_EQ(completions, 0);
    Frames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(box.value, 4.0f);
}

TEST_F(TweenIds, WithoutAutoKillATweenStaysAndReplays) {
    FloatBox box;
    int completions = 0;
    Tween& tween =
        engine.To(box.Get(), box.Set(), 1.0f, 0.5).SetId("pop").SetAutoKill(false).OnComplete([&] {
            ++completions;
        });
    Frames(31);
    EXPECT_EQ(completions, 1);
    // The reference stays usable because the finished tween is kept. It still counts under its id
    // but is no longer playing.
    EXPECT_TRUE(tween.IsActive());
    EXPECT_EQ(engine.Count("pop"), 1);
    EXPECT_FALSE(engine.IsPlaying("pop"));
    engine.Goto("pop", 0, true);
    EXPECT_EQ(box.value, 0.0f);
    // 30 frames are enough here, not 31, since Goto has already shown time 0.
    Frames(30);
    EXPECT_EQ(completions, 2);
    tween.Restart();
    Frames(31);
    EXPECT_EQ(completions, 3);
    EXPECT_EQ(box.value, 1.0f);
}

// --- Killing ---------------------------------------------------------------------------------

using TweenKill = TweenFixture;

TEST_F(TweenKill, KillingItselfInsideACallbackStopsEverything) {
    FloatBox box;
    int setsAfterKill = 0;
    bool isKilled = false;
    bool hasCompleted = false;
    // The callbacks need the tween before To has returned it, so they go through this pointer. It
    // is set by the time they run, because nothing fires before the first Update.
    Tween* self = nullptr;
    self = &engine
                .To(
                    box.Get(),
                    [&](float v) {
                        // Counts writes made after the kill. The kill happens in OnStart, so even
                        // the value of that same frame must not be written.
                        if (isKilled) ++setsAfterKill;
                        box.value = v;
                    },
                    1.0f, 0.5)
                .OnStart([&] {
                    self->Kill();
                    isKilled = true;
                })
                .OnUpdate([&] { ADD_FAILURE() << "OnUpdate after the kill"; })
                .OnComplete([&] { hasCompleted = true; });
    Frames(40);
    EXPECT_FALSE(hasCompleted);
    EXPECT_EQ(setsAfterKill, 0);
    EXPECT_EQ(engine.ActiveCount(), 0);
}

TEST_F(TweenKill, KillingOthersMidFrameSkipsThemFromThenOn) {
    int earlierUpdates = 0;
    int laterUpdates = 0;
    bool hasLaterStarted = false;
    Tween& earlier = engine.Wait(1).OnUpdate([&] { ++earlierUpdates; });
    engine.Wait(0).OnComplete([&] {
        // The address serves merely as a key shared with SetTarget below; the engine is not told
        // its type.
        engine.KillTarget(&earlierUpdates);
        earlier.Kill();
    });
    engine.Wait(1)
        .SetTarget(&earlierUpdates)
        .OnStart([&] { hasLaterStarted = true; })
        .OnUpdate([&] { ++laterUpdates; });
    Frames(10);
    // Tweens run in the order they were made, so the earlier one had its turn before the kill,
    // while the later one is gone before it starts.
    EXPECT_EQ(earlierUpdates, 1);  // ran in the first frame before the kill
    EXPECT_FALSE(hasLaterStarted);
    EXPECT_EQ(laterUpdates, 0);
    EXPECT_EQ(engine.ActiveCount(), 0);
}

TEST_F(TweenKill, KillAllInsideACallback) {
    int completions = 0;
    engine.Wait(0).OnComplete([&] {
        ++completions;
        engine.KillAll();
        engine.Wait(0).OnComplete([&] { ++completions; });  // made after the kill: runs
    });
    // Made before the kill and due later in the same frame, so it is dropped. The two completions
    // counted are the killer's own and that of the tween it makes afterwards.
    engine.Wait(0).OnComplete([&] { ++completions; });
    Frames(3);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenKill, KillTargetEndsItsTweensAndSequencesHoldingThem) {
    struct Sprite {
        Vec3 position;
        bool isDestroyed = false;
    };
    Sprite doomed;
    Sprite survivor;
    int touchesAfterDestroy = 0;
    auto setter = [&touchesAfterDestroy](Sprite& s) {
        // Holds the sprite by reference and counts writes after isDestroyed is set, standing in
        // for a write to an object that no longer exists.
        return [&s, &touchesAfterDestroy](Vec3 v) {
            if (s.isDestroyed) ++touchesAfterDestroy;
            s.position = v;
        };
    };
    auto getter = [](Sprite& s) { return [&s] { return s.position; }; };
    bool hasSequenceCompleted = false;

    engine.To(getter(doomed), setter(doomed), {1, 1, 0}, 0.5).SetTarget(&doomed);
    Sequence& sequence = engine.NewSequence();
    // Only the shake has the target; the sequence and its first step have none. After 3 frames the
    // 0.1 s wait is still running, so the match has to be found in a step that has not started.
    sequence.Append(engine.Wait(0.1))
        .Append(engine.Shake(getter(doomed), setter(doomed), 0.5, {1, 1, 0}).SetTarget(&doomed))
        .OnComplete([&] { hasSequenceCompleted = true; });
    engine.To(getter(survivor), setter(survivor), {1, 1, 0}, 0.5).SetTarget(&survivor);
    Frames(3);
    engine.KillTarget(&doomed);
    doomed.isDestroyed = true;
    Frames(60);
    EXPECT_EQ(touchesAfterDestroy, 0);
    EXPECT_FALSE(hasSequenceCompleted);
    EXPECT_EQ(survivor.position, (Vec3{1, 1, 0}));
    // The sequence goes as a whole when one of its steps is killed, rather than staying on with a
    // gap or finishing early.
    EXPECT_EQ(engine.ActiveCount(), 0);
}

TEST_F(TweenKill, ThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    FloatBox thrower;
    FloatBox neighbour;
    bool hasCompleted = false;
    engine.To(thrower.Get(), thrower.Set(), 1.0f, 0.5)
        .OnStart([] { throw std::runtime_error("boom"); })
        .OnStepComplete([] {
            struct NotAnException {};
            // A thrown value that does not derive from std::exception has no what(), so the engine
            // must catch it separately and log it as unknown.
            throw NotAnException{};
        })
        .OnComplete([&] { hasCompleted = true; });
    engine.To(neighbour.Get(), neighbour.Set(), 1.0f, 0.5);
    Frames(2);
    EXPECT_TRUE(Logged("Tween callback failed: boom"));
    // The neighbour is made after the thrower, so its progress shows that the exception did not
    // cut the frame short.
    EXPECT_GT(neighbour.value, 0.0f);
    Frames(29);
    EXPECT_TRUE(Logged("Tween callback failed: unknown"));
    // A failing callback does not end its tween: after two throws it still reaches its end value
    // and fires OnComplete.
    EXPECT_TRUE(hasCompleted);
    EXPECT_EQ(thrower.value, 1.0f);
    EXPECT_EQ(neighbour.value, 1.0f);
}

TEST_F(TweenKill, ThrowingAccessorKillsOnlyItsTween) {
    FloatBox neighbour;
    // Unlike a failing callback, a failing getter or setter ends the tween, since there is no
    // value to work with.
    engine.To([]() -> float { throw std::runtime_error("no such object"); }, [](float) {}, 1.0f,
              0.5);
    // Calling an empty std::function throws std::bad_function_call, so a missing getter has to be
    // handled like one that fails.
    engine.To(
        std::function<float()>{}, [](float) {}, 1.0f, 0.5);  // missing getter
    engine.To(neighbour.Get(), neighbour.Set(), 1.0f, 0.5);
    Frames(31);
    EXPECT_TRUE(Logged("Tween failed: no such object"));
    EXPECT_EQ(neighbour.value, 1.0f);
    EXPECT_EQ(engine.ActiveCount(), 0);
}

// --- Path, text, blendable moves --------------------------------------------------------------

using TweenPath = TweenFixture;

TEST_F(TweenPath, ConstantSpeedFromTheCurrentValue) {
    VecBox box;
    box.value = {5, 5, 0};
    // Lengths 1 and 3: halfway along is 1 up the second leg.
    engine.Path(box.Get(), box.Set(), {{1, 0, 0}, {1, 3, 0}}, 1.0).SetDelay(0.25);
    Frames(2);
    box.value = {0, 0, 0};  // the path starts where the value is when the tween starts
    // With the 2 frames before, this is frame 45: 15 for the delay and 30 of the 60 that the path
    // takes. Half the time gives half of the length 4, so the path moves evenly and not by the
    // default OutQuad.
    Frames(14 + 30);
    EXPECT_NEAR(box.value.x, 1.0f, 1e-3);
    EXPECT_NEAR(box.value.y, 1.0f, 1e-3);
    Frames(10);  // 1/6 of the way further: 2/3 along, y = 1 + 4/6
    EXPECT_NEAR(box.value.y, 1.0f + 4.0f / 6.0f, 1e-3);
    Frames(20);
    // The 20 remaining frames complete the 1.0 s. The last point is met exactly, like the end
    // value of a plain tween.
    EXPECT_EQ(box.value, (Vec3{1, 3, 0}));
}

using TweenText = TweenFixture;

TEST_F(TweenText, SetsTextAtCompletionAndRevealsWholeCharacters) {
    std::string label = "old";
    engine.Text([&](const std::string& s) { label = s; }, "Level 3", 0);
    // Even with no duration, the text is not set on creation; it changes in the next Update.
    EXPECT_EQ(label, "old");
    Frames(1);
    EXPECT_EQ(label, "Level 3");

    const std::string word = "h\xC3\xA9llo \xE2\x98\x85";  // "héllo ★"
    std::vector<std::string> shown;
    engine.Text([&](const std::string& s) { shown.push_back(s); }, word, 0.5);
    Frames(31);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), word);
    for (const std::string& s : shown) {
        // Each text shown must be the beginning of the whole word, so comparing that many bytes
        // finds no difference.
        EXPECT_EQ(word.compare(0, s.size(), s), 0);
        // Never cut inside a character.
        EXPECT_TRUE(s.size() == word.size() ||
                    (static_cast<unsigned char>(word[s.size()]) & 0xC0) != 0x80)
            << s;
    }
    // Several writes show the word being revealed bit by bit and not set once at the end.
    EXPECT_GT(shown.size(), 3u);
}

using TweenBlend = TweenFixture;

TEST_F(TweenBlend, BlendableMovesAddUpWithOtherTweens) {
    VecBox box;
    box.value = {1, 1, 0};
    // Receives a change to add, not a value to set. That is what lets several tweens share y
    // without overwriting one another.
    auto add = [&box](Vec3 delta) { box.value += delta; };
    engine.BlendableBy(add, {0, 0.5f, 0}, 0.5);
    engine.BlendableBy(add, {0, 0.25f, 0}, 0.25);
    // Another tween moves x at the same time.
    engine.To([&box] { return box.value.x; }, [&box](float x) { box.value.x = x; }, 3.0f, 0.5);
    Frames(16);
    // At 0.25 s the first move is halfway, 0.5 × 0.75 = 0.375, and the second has ended with its
    // full 0.25, so y is 1.625.
    EXPECT_NEAR(box.value.y, 1 + 0.5f * 0.75f + 0.25f, 1e-4);
    EXPECT_NEAR(box.value.x, 1 + 2 * 0.75f, 1e-4);
    Frames(15);
    // Both moves are in: 1 + 0.5 + 0.25. y is a sum of many small changes and needs a tolerance,
    // while x is set to its end value and compares exactly.
    EXPECT_NEAR(box.value.y, 1.75f, 1e-5);
    EXPECT_EQ(box.value.x, 3.0f);
}

}  // namespace
}  // namespace mt
