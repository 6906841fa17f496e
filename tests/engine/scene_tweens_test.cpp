// Tweens on scene objects, touch and key input, and the camera's letterbox.
#include <cmath>
#include <optional>
#include <vector>

#include "tests/support/engine_fixture.h"

namespace mt::testing {
namespace {

class SceneTweening : public EngineFixture {};

TEST_F(SceneTweening, EachTweenMovesItsOwnFieldToTheEndValue) {
    auto& o = engine.CreateObject("o");
    auto& sprite = o.AddComponent<SpriteRenderer>();
    auto& text = o.AddComponent<TextLabel>();
    auto& image = o.AddComponent<UIImage>();
    auto& group = o.AddComponent<CanvasGroup>();
    engine.Tween().LocalMoveY(o, 2, 0.5);
    engine.Tween().Scale(o, 0.45f, 0.5);
    engine.Tween().Rotate(o, {0, 0, 90}, 0.5);
    engine.Tween().Fade(sprite, 0.75f, 0.5);
    engine.Tween().ColorTo(text, {1, 0.92f, 0.016f, 1}, 0.5);
    engine.Tween().Fill(image, 0.25f, 0.5);
    engine.Tween().Fade(group, 0, 0.5);
    engine.Tween().Text(text, "2048", 0).SetDelay(0.6);
    // Made between frames, they start in the next frame and end 30 frames (0.5 s) after it.
    Step(30);
    // After 30 steps the tweens are at 29/60 s, because the first step is time 0. This catches an
    // end that comes one frame early.
    EXPECT_NE(o.transform.localPosition, (Vec3{0, 2, 0}));
    Step();
    EXPECT_EQ(o.transform.localPosition, (Vec3{0, 2, 0}));
    EXPECT_EQ(o.transform.localScale, (Vec3{0.45f, 0.45f, 0.45f}));
    EXPECT_EQ(o.transform.localEulerAngles.z, 90);
    EXPECT_EQ(sprite.color, (Color{1, 1, 1, 0.75f}));
    EXPECT_EQ(text.color, (Color{1, 0.92f, 0.016f, 1}));
    EXPECT_EQ(image.fillAmount, 0.25f);
    EXPECT_EQ(group.alpha, 0);
    EXPECT_EQ(text.Text(), "");
    // The text tween's 0.6 s delay is 36 frames after its first, so it falls on step 37, which is
    // 31 + 6.
    Step(6);
    EXPECT_EQ(text.Text(), "2048");
    EXPECT_EQ(text.CharacterCount(), 4);  // laid out at the end of the frame
}

TEST_F(SceneTweening, AFloatingLabelRisesWhileAnotherTweenMovesIt) {
    auto& label = engine.CreateObject("label");
    engine.Tween().BlendableLocalMoveBy(label, {0, 0.5f, 0}, 0.8);
    engine.Tween().BlendableLocalMoveBy(label, {1, 0, 0}, 0.4);
    Step(60);
    // Both tweens drive the same position but add their own changes, so neither overwrites the
    // other. The tolerance allows for rounding in the summed steps.
    EXPECT_NEAR(label.transform.localPosition.x, 1, 1e-5);
    EXPECT_NEAR(label.transform.localPosition.y, 0.5, 1e-5);
}

TEST_F(SceneTweening, MoveReachesAWorldPointUnderAScaledParent) {
    auto& parent = engine.CreateObject("parent");
    parent.transform.localScale = {2, 2, 1};
    parent.transform.localPosition = {1, 0, 0};
    auto& child = engine.CreateObject("child", &parent);
    engine.Tween().Move(child, {3, 4, 0}, 0.2);
    Step(13);
    EXPECT_NEAR(child.Position().x, 3, 1e-5);
    EXPECT_NEAR(child.Position().y, 4, 1e-5);
    // The parent doubles x and shifts it by 1, so world 3 is local (3 - 1) / 2 = 1. The 13 steps
    // are the frame at time 0 plus 12 frames for 0.2 s.
    EXPECT_NEAR(child.transform.localPosition.x, 1, 1e-5);
}

class TouchInput : public EngineFixture {
protected:
    // Samples the input from inside Update, where a game component would read it, and keeps one
    // entry per frame; nullopt stands for no touch.
    struct Watcher : ComponentOf<Watcher> {
        std::vector<std::optional<TouchPhase>> phases;
        std::vector<int> counts;
        void Update() override {
            auto& in = GetEngine().GetInput();
            auto t = in.GetTouch(0);
            phases.push_back(t ? std::optional<TouchPhase>(t->phase) : std::nullopt);
            counts.push_back(in.TouchCount());
        }
    };
    Watcher& watcher = engine.CreateObject("w").AddComponent<Watcher>();
    // One frame is run and its records dropped, so index 0 in a test's vectors belongs to that
    // test's own first frame.
    void SetUp() override { Step(); watcher.phases.clear(); watcher.counts.clear(); }
};

TEST_F(TouchInput, OnePhaseAFrameBeganMovedStationaryEnded) {
    TouchDown({0, 0});
    TouchMove({1, 0});
    Step();
    TouchUp({1, 0});
    Step();
    using P = TouchPhase;
    // Five entries from two Step calls: TouchDown, TouchMove and TouchUp each run a frame of their
    // own, unlike the raw Pointer calls used in the next tests.
    EXPECT_EQ(watcher.phases, (std::vector<std::optional<P>>{P::Began, P::Moved, P::Stationary,
                                                             P::Ended, std::nullopt}));
    EXPECT_EQ(watcher.counts, (std::vector<int>{1, 1, 1, 1, 0}));
}

TEST_F(TouchInput, AQuickTapInOneFrameStillBeginsThenEnds) {
    auto& in = engine.GetInput();
    in.PointerDown(0, {100, 100});
    in.PointerMove(0, {120, 100});
    in.PointerUp(0, {120, 100});
    Step(3);
    using P = TouchPhase;
    // Down, move and up arrive before a single frame has run. The end is held back to the second
    // frame so that a component reading one phase per Update sees both, and the move gets no phase
    // of its own.
    EXPECT_EQ(watcher.phases,
              (std::vector<std::optional<P>>{P::Began, P::Ended, std::nullopt}));
    EXPECT_EQ(watcher.phases.size(), 3u);
}

TEST_F(TouchInput, ASecondFingerIsIgnoredAndACancelEndsTheTouch) {
    auto& in = engine.GetInput();
    in.PointerDown(0, {100, 100});
    Step();
    in.PointerDown(1, {300, 300});
    in.PointerUp(1, {300, 300});
    Step();
    in.PointerCancel(0);
    Step(2);
    in.PointerMove(1, {1, 1});  // a lost finger's late move is nobody's touch
    Step();
    using P = TouchPhase;
    // The second finger's press and release leave the first touch Stationary. A cancel is reported
    // for one frame as Canceled, not Ended, and then the touch is gone.
    EXPECT_EQ(watcher.phases, (std::vector<std::optional<P>>{P::Began, P::Stationary, P::Canceled,
                                                             std::nullopt, std::nullopt}));
}

TEST_F(TouchInput, KeysArePressedForExactlyOneFrame) {
    struct KeyWatcher : ComponentOf<KeyWatcher> {
        int escapes = 0, ks = 0;
        void Update() override {
            // The bool adds 0 or 1, so the sum is the number of frames in which the key was
            // reported as pressed.
            escapes += GetEngine().GetInput().GetKeyDown(Key::Escape);
            ks += GetEngine().GetInput().GetKeyDown(Key::K);
        }
    };
    auto& keys = engine.CreateObject("k").AddComponent<KeyWatcher>();
    Step();
    PressKey(Key::Escape);
    Step(3);
    EXPECT_EQ(keys.escapes, 1);
    EXPECT_EQ(keys.ks, 0);
}

struct ScreenCase {
    int width, height;
    Viewport expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScreenCase. Failures then name the screen, such as 1080x960.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class Letterbox : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(Letterbox, ThePictureKeepsNineBySixteenAndPointsMapBothWays) {
    const ScreenCase& c = GetParam();
    Camera camera;
    camera.SetScreenSize(c.width, c.height);
    const Viewport v = camera.GetViewport();
    EXPECT_FLOAT_EQ(v.x, c.expected.x);
    EXPECT_FLOAT_EQ(v.y, c.expected.y);
    EXPECT_FLOAT_EQ(v.width, c.expected.width);
    EXPECT_FLOAT_EQ(v.height, c.expected.height);
    const Vec2 world{1.25f, -3.5f};
    const Vec2 back = camera.ScreenToWorld(camera.WorldToScreen(world));
    EXPECT_NEAR(back.x, world.x, 1e-4);
    EXPECT_NEAR(back.y, world.y, 1e-4);
    // The top of the picture is orthographicSize above the camera.
    EXPECT_NEAR(camera.ScreenToWorld({c.width / 2.0f, v.y}).y, 5, 1e-4);
}

// The three cases are an exact fit, a screen too wide and one too tall. At 1080x960 the picture is
// 960 × 9 / 16 = 540 wide, leaving bars of (1080 - 540) / 2 = 270; at 540x1200 it is 960 high,
// with bars of 120.
INSTANTIATE_TEST_SUITE_P(Screens, Letterbox,
                         ::testing::Values(ScreenCase{540, 960, {0, 0, 540, 960}},
                                           ScreenCase{1080, 960, {270, 0, 540, 960}},
                                           ScreenCase{540, 1200, {0, 120, 540, 960}}));

}  // namespace
}  // namespace mt::testing
