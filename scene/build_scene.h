#pragma once
// Builds the one scene of the game: camera, backgrounds, both boards with their cell pools,
// the home and play screens, the popups, the templates and the scene tweens ("playTween",
// "swiping", "miniPlay" playing; "pbar", "tip" paused until the game plays them).
#include "engine/engine.h"
#include "scene/scene_content.h"

namespace mt {

SceneContent BuildScene(Engine& engine);

}  // namespace mt
