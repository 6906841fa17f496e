#pragma once
// One frame of the scene as pixels: the camera's picture, letterboxed 9:16 in the target, with
// everything in the engine's draw order (bottom first). Reads the scene, never writes it.
#include <vector>

#include "engine/camera.h"
#include "engine/components.h"
#include "engine/draw_order.h"
#include "engine/scene_object.h"
#include "render/painter.h"

namespace mt {

class Engine;

// The label's em size for a font size of 1 (TextLabel::fontSize is the line height at 100 %).
inline constexpr float kEmPerLineHeight = 0.9f;

// Draws the whole frame into a target of widthPx x heightPx pixels.
void RenderScene(const Engine& engine, Painter& painter, int widthPx, int heightPx);
// The same from the scene's draw list as CollectDrawList gave it, the scene unchanged since.
void RenderScene(const Engine& engine, Painter& painter, int widthPx, int heightPx, const std::vector<DrawItem>& items);

// The colour of the bars beside or above a letterboxed picture when nothing in the scene says
// otherwise: the camera's background, darker.
Color LetterboxColor(const Camera& camera);

// The bars take the backdrop's own colours at the picture's top and bottom edges (they read as
// more of the background, with no seam); LetterboxColor when the scene has no backdrop.

// The map from an object's local space (y down, as the sprites are drawn) to pixels.
Affine2 LocalToPixels(const Camera& camera, const SceneObject& object);

// Draws a label's rich text in the painter's current frame (local units, y down), centred
// vertically in its box and aligned in it; lines wider than the box shrink the text to fit.
void DrawTextLabel(Painter& painter, const TextLabel& label, float alpha);

}  // namespace mt
