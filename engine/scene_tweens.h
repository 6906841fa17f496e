#pragma once
// Tweens bound to scene objects and their components. Every tween made here is tied to its
// object, so destroying the object ends its tweens.
#include <string>
#include <vector>

#include "math.h"
#include "tween.h"

namespace mt {

class SceneObject;
class SpriteRenderer;
class TextLabel;
class UIImage;
class CanvasGroup;

class SceneTweens {
public:
    explicit SceneTweens(TweenEngine& core) : core_(core) {}

    // Position: world, local, one local axis, a local path (linear, constant speed).
    Tween& Move(SceneObject& object, Vec3 world, double duration);
    Tween& LocalMove(SceneObject& object, Vec3 local, double duration);
    Tween& LocalMoveX(SceneObject& object, float x, double duration);
    Tween& LocalMoveY(SceneObject& object, float y, double duration);
    Tween& LocalMoveZ(SceneObject& object, float z, double duration);
    Tween& LocalPath(SceneObject& object, std::vector<Vec3> points, double duration);
    // Adds `by` to the local position over time, combining with other position tweens.
    Tween& BlendableLocalMoveBy(SceneObject& object, Vec3 by, double duration);

    // Rotation (local Euler angles, degrees) and scale.
    Tween& Rotate(SceneObject& object, Vec3 euler, double duration);
    Tween& Scale(SceneObject& object, float uniform, double duration);
    Tween& Scale(SceneObject& object, Vec3 scale, double duration);
    Tween& PunchScale(SceneObject& object, Vec3 punch, double duration, int vibrato = 10,
                      float elasticity = 1);
    Tween& PunchPosition(SceneObject& object, Vec3 punch, double duration, int vibrato = 10,
                         float elasticity = 1);
    Tween& ShakeRotation(SceneObject& object, double duration, Vec3 strength, int vibrato = 10,
                         float randomness = 90, bool fadeOut = true);
    Tween& ShakeScale(SceneObject& object, double duration, Vec3 strength, int vibrato = 10,
                      float randomness = 90, bool fadeOut = true);
    Tween& ShakeScale(SceneObject& object, double duration, float strength, int vibrato = 10,
                      float randomness = 90, bool fadeOut = true) {
        return ShakeScale(object, duration, Vec3{strength, strength, strength}, vibrato,
                          randomness, fadeOut);
    }

    // Alpha and colour.
    Tween& Fade(SpriteRenderer& sprite, float alpha, double duration);
    Tween& Fade(TextLabel& text, float alpha, double duration);
    Tween& Fade(UIImage& image, float alpha, double duration);
    Tween& Fade(CanvasGroup& group, float alpha, double duration);
    Tween& ColorTo(SpriteRenderer& sprite, Color color, double duration);
    Tween& ColorTo(TextLabel& text, Color color, double duration);
    Tween& ColorTo(UIImage& image, Color color, double duration);
    // An image's fill amount, and a label's text.
    Tween& Fill(UIImage& image, float amount, double duration);
    Tween& Text(TextLabel& text, std::string value, double duration);

    TweenEngine& Core() { return core_; }

private:
    TweenEngine& core_;
};

}  // namespace mt
