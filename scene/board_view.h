#pragma once
// Boards drawn big enough for a thumb. A board keeps its world layout (its cells one unit
// apart around its parent's origin); its view transform enlarges it on the screen to fill the
// band between the score and the buttons below the board, as far as its width and height
// allow. Drawing and touch picking go through the view alike, so the game never sees it.
#include "engine/components.h"
#include "engine/view_transform.h"

namespace mt {

namespace board_view {
// The band a board in play fills, in world units: under the score (which rests on y 3.24,
// the daily one on 3.85) and above the divider under the board (y -5.96).
inline constexpr float kBandTop = 3.0f;
inline constexpr float kBandBottom = -5.5f;
inline constexpr float kBandHalfWidth = 5.5f;
// Small boards grow no further than this.
inline constexpr float kMaxScale = 1.8f;
// On the home screen the level board lies under the level caption and the chest: its top row
// stays this far down.
inline constexpr float kHomeTop = 2.6f;
}  // namespace board_view

// Fits the board it sits on (the object with the board's GridLayout and a ViewTransform) to
// the band. How far it is on its way from its home look to its full size comes from the
// screen flow's own animations: the play button's scale for the level board (its home scale
// to 0), the grid's cell size for the daily board (its miniature size to 1).
class BoardFit : public ComponentOf<BoardFit> {
public:
    // Level board: the play button, and its scale on the home screen.
    const SceneObject* playButton = nullptr;
    float playButtonHomeScale = 0.7f;
    // Daily board: the grid's cell size in miniature and at full size.
    bool followsCellSize = false;
    float miniCellSize = 0.25f;
    float fullCellSize = 1.0f;
    // Whether the board's top is kept under the home screen's caption while it is at home.
    bool keepsClearAtHome = false;

    // The scale that fits a board of this many columns and rows (cells `cellSize` apart) to
    // the band.
    static float FitScale(int columns, int rows, float cellSize = 1.0f);
    // 0 at home, 1 at full size.
    float Progress() const;

    void OnLayout() override;
    bool HasLayout() const override { return true; }
};

}  // namespace mt
