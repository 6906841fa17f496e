/*
 * Turns requests such as moving, fading or punching a scene object into tweens of the shared
 * engine. Each call builds small closures that read and write one property, hands them to the
 * engine behind core_, and passes the new tween through Bind, which stores the owning object as
 * its target. The engine then drives the closures from its Update, and killing by that target
 * finds the tween. The closures hold plain pointers, so an object or component must outlive its
 * tweens or have them killed first.
 */
#include "scene_tweens.h"

#include "components.h"
#include "scene_object.h"

namespace mt {

namespace {
// Stores the object's address, which is what KillTarget and KillTargets compare against. Returns
// the same tween so that callers can go on chaining setters.
Tween& Bind(Tween& tween, const SceneObject& object) {
    tween.SetTarget(&object);
    return tween;
}
}  // namespace

// Goes through Position and SetPosition because the end value is in world space, while the local
// variants write the transform field directly.
Tween& SceneTweens::Move(SceneObject& object, Vec3 world, double duration) {
    SceneObject* o = &object;
    return Bind(core_.To([o] { return o->Position(); }, [o](Vec3 v) { o->SetPosition(v); },
                         world, duration),
                object);
}

Tween& SceneTweens::LocalMove(SceneObject& object, Vec3 local, double duration) {
    Transform* t = &object.transform;
    return Bind(core_.To([t] { return t->localPosition; }, [t](Vec3 v) { t->localPosition = v; },
                         local, duration),
                object);
}

// Reads and writes x alone, so tweens on x, y and z can run side by side. LocalMove writes the
// whole vector at every step and would overwrite them.
Tween& SceneTweens::LocalMoveX(SceneObject& object, float x, double duration) {
    Transform* t = &object.transform;
    return Bind(core_.To([t] { return t->localPosition.x; },
                         [t](float v) { t->localPosition.x = v; }, x, duration),
                object);
}

Tween& SceneTweens::LocalMoveY(SceneObject& object, float y, double duration) {
    Transform* t = &object.transform;
    return Bind(core_.To([t] { return t->localPosition.y; },
                         [t](float v) { t->localPosition.y = v; }, y, duration),
                object);
}

Tween& SceneTweens::LocalMoveZ(SceneObject& object, float z, double duration) {
    Transform* t = &object.transform;
    return Bind(core_.To([t] { return t->localPosition.z; },
                         [t](float v) { t->localPosition.z = v; }, z, duration),
                object);
}

// The points are local positions, or offsets from the start position after SetRelative. The path
// begins where the object is when the tween starts.
Tween& SceneTweens::LocalPath(SceneObject& object, std::vector<Vec3> points, double duration) {
    Transform* t = &object.transform;
    return Bind(core_.Path([t] { return t->localPosition; },
                           [t](Vec3 v) { t->localPosition = v; }, std::move(points), duration),
                object);
}

// There is no getter: the engine passes in only the change since the last step, so two of these
// running together add up.
Tween& SceneTweens::BlendableLocalMoveBy(SceneObject& object, Vec3 by, double duration) {
    Transform* t = &object.transform;
    return Bind(core_.BlendableBy([t](Vec3 d) { t->localPosition += d; }, by, duration), object);
}

// The three angles are blended as plain numbers, without taking the short way round: from 350 to
// 10 the object turns back through 180.
Tween& SceneTweens::Rotate(SceneObject& object, Vec3 euler, double duration) {
    Transform* t = &object.transform;
    return Bind(core_.To([t] { return t->localEulerAngles; },
                         [t](Vec3 v) { t->localEulerAngles = v; }, euler, duration),
                object);
}

Tween& SceneTweens::Scale(SceneObject& object, float uniform, double duration) {
    return Scale(object, Vec3{uniform, uniform, uniform}, duration);
}

Tween& SceneTweens::Scale(SceneObject& object, Vec3 scale, double duration) {
    Transform* t = &object.transform;
    return Bind(core_.To([t] { return t->localScale; }, [t](Vec3 v) { t->localScale = v; }, scale,
                         duration),
                object);
}

// The punch is an offset from the scale read at the start, which is also where it settles, so
// start it while the scale is at rest. From scale 1, a punch of 0.2 peaks at 1.2 first.
Tween& SceneTweens::PunchScale(SceneObject& object, Vec3 punch, double duration, int vibrato,
                               float elasticity) {
    Transform* t = &object.transform;
    return Bind(core_.Punch([t] { return t->localScale; }, [t](Vec3 v) { t->localScale = v; },
                            punch, duration, vibrato, elasticity),
                object);
}

Tween& SceneTweens::PunchPosition(SceneObject& object, Vec3 punch, double duration, int vibrato,
                                  float elasticity) {
    Transform* t = &object.transform;
    return Bind(core_.Punch([t] { return t->localPosition; },
                            [t](Vec3 v) { t->localPosition = v; }, punch, duration, vibrato,
                            elasticity),
                object);
}

// Strength is the largest offset in degrees for each Euler angle, and vibrato counts swings per
// second.
Tween& SceneTweens::ShakeRotation(SceneObject& object, double duration, Vec3 strength,
                                  int vibrato, float randomness, bool fadeOut) {
    Transform* t = &object.transform;
    return Bind(core_.Shake([t] { return t->localEulerAngles; },
                            [t](Vec3 v) { t->localEulerAngles = v; }, duration, strength, vibrato,
                            randomness, fadeOut),
                object);
}

Tween& SceneTweens::ShakeScale(SceneObject& object, double duration, Vec3 strength, int vibrato,
                               float randomness, bool fadeOut) {
    Transform* t = &object.transform;
    return Bind(core_.Shake([t] { return t->localScale; }, [t](Vec3 v) { t->localScale = v; },
                            duration, strength, vibrato, randomness, fadeOut),
                object);
}

namespace {
// Serves components that have a color field and an Object method. Only alpha is written, but the
// target is the owning object, so a kill by the component's own address does not match.
template <class C>
Tween& FadeOf(TweenEngine& core, C& component, float alpha, double duration) {
    C* c = &component;
    return Bind(core.To([c] { return c->color.a; }, [c](float a) { c->color.a = a; }, alpha,
                        duration),
                component.Object());
}
// Writes alpha along with the other channels, so it competes with a fade running on the same
// component.
template <class C>
Tween& ColorOf(TweenEngine& core, C& component, Color color, double duration) {
    C* c = &component;
    return Bind(core.To([c] { return c->color; }, [c](Color v) { c->color = v; }, color, duration),
                component.Object());
}
}  // namespace

Tween& SceneTweens::Fade(SpriteRenderer& sprite, float alpha, double duration) {
    return FadeOf(core_, sprite, alpha, duration);
}
Tween& SceneTweens::Fade(TextLabel& text, float alpha, double duration) {
    return FadeOf(core_, text, alpha, duration);
}
Tween& SceneTweens::Fade(UIImage& image, float alpha, double duration) {
    return FadeOf(core_, image, alpha, duration);
}
// A group keeps its alpha in a field of its own instead of in a color, so FadeOf does not fit.
Tween& SceneTweens::Fade(CanvasGroup& group, float alpha, double duration) {
    CanvasGroup* g = &group;
    return Bind(core_.To([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, alpha,
                         duration),
                group.Object());
}
Tween& SceneTweens::ColorTo(SpriteRenderer& sprite, Color color, double duration) {
    return ColorOf(core_, sprite, color, duration);
}
Tween& SceneTweens::ColorTo(TextLabel& text, Color color, double duration) {
    return ColorOf(core_, text, color, duration);
}
Tween& SceneTweens::ColorTo(UIImage& image, Color color, double duration) {
    return ColorOf(core_, image, color, duration);
}

Tween& SceneTweens::Fill(UIImage& image, float amount, double duration) {
    UIImage* i = &image;
    return Bind(core_.To([i] { return i->fillAmount; }, [i](float v) { i->fillAmount = v; },
                         amount, duration),
                image.Object());
}

// No getter is needed, since the label is filled from the start of the new value and its old text
// plays no part.
Tween& SceneTweens::Text(TextLabel& text, std::string value, double duration) {
    TextLabel* l = &text;
    return Bind(core_.Text([l](const std::string& v) { l->SetText(v); }, std::move(value),
                           duration),
                text.Object());
}

}  // namespace mt
