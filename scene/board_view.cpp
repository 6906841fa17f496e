#include "scene/board_view.h"

#include <algorithm>

namespace mt {

float BoardFit::FitScale(int columns, int rows, float cellSize) {
    using namespace board_view;
    if (columns <= 0 || rows <= 0 || cellSize <= 0) return 1;
    const float byWidth = 2 * kBandHalfWidth / (static_cast<float>(columns) * cellSize);
    const float byHeight = (kBandTop - kBandBottom) / (static_cast<float>(rows) * cellSize);
    return std::max(1.0f, std::min({kMaxScale, byWidth, byHeight}));
}

float BoardFit::Progress() const {
    float t = 1;
    if (followsCellSize) {
        const auto* grid = Object().GetComponent<GridLayout>();
        const float span = fullCellSize - miniCellSize;
        if (grid && span != 0) t = (grid->cellSize.x - miniCellSize) / span;
    } else if (playButton) {
        const float s = playButton->ActiveInHierarchy() ? playButton->transform.localScale.x : 0.0f;
        t = playButtonHomeScale > 0 ? 1 - s / playButtonHomeScale : 1;
    }
    return std::clamp(t, 0.0f, 1.0f);
}

void BoardFit::OnLayout() {
    auto* view = Object().GetComponent<ViewTransform>();
    const auto* grid = Object().GetComponent<GridLayout>();
    if (!view || !grid) return;
    int count = 0;
    for (const SceneObject* child : Object().Children()) count += child->ActiveSelf() ? 1 : 0;
    const int columns = std::max(1, grid->columns);
    const int rows = std::max(1, (count + columns - 1) / columns);
    const float t = Progress();

    // At full size: centred in the band, at the scale that fits it there.
    const float full = FitScale(columns, rows, fullCellSize);
    const Vec3 origin = Object().Position();
    const Vec2 pivot{origin.x, origin.y};
    // A board taller than the band (none shipped is) stays centred where it is.
    const bool fits = full * static_cast<float>(rows) * fullCellSize <= board_view::kBandTop - board_view::kBandBottom;
    const Vec2 band{0, fits ? (board_view::kBandTop + board_view::kBandBottom) / 2 : pivot.y};
    // At home: as it is, only moved down below the caption when it would reach it.
    Vec2 home{0, 0};
    if (keepsClearAtHome) {
        const float top = pivot.y + 0.5f * static_cast<float>(rows) * grid->cellSize.y;
        home.y = std::min(0.0f, board_view::kHomeTop - top);
    }
    view->pivot = pivot;
    view->scale = 1 + (full - 1) * t;
    view->offset = home + ((band - pivot) - home) * t;
}

}  // namespace mt
