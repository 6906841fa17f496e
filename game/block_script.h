#pragma once
// A board cell: its number, its path state, and the sprites and label that show it.
#include "engine/engine.h"

namespace mt {

class MainScript;

// The largest number a cell can hold: merging goes on past 2048 (4096, 8192, ...) up to 2^30;
// a doubling beyond that keeps 2^30.
inline constexpr int kMaxCellNumber = 1 << 30;

// A number a cell can hold: a power of two from 2 to kMaxCellNumber.
constexpr bool IsCellNumber(int n) { return n >= 2 && n <= kMaxCellNumber && (n & (n - 1)) == 0; }

class blockScript : public ComponentOf<blockScript> {
public:
    // The uniform scale of a cell on the board; a cleaned cell is flat (height 0) until a tween
    // grows it back.
    static constexpr float kCellScale = 0.93f;

    int number = 0;
    int score = 0;
    int combo = 1;
    bool isFree = true;
    bool isPathEnd = false;
    bool isPathStart = false;
    TextLabel* numText = nullptr;
    SpriteRenderer* mainRend = nullptr;
    SpriteRenderer* pathRend = nullptr;
    SpriteRenderer* shadowRend = nullptr;
    BoxCollider2D* boxColl = nullptr;
    MainScript* main = nullptr;

    void Awake() override;  // the cell loads
    void Start() override;  // finds the controller
    void RemapReferences(const CloneMap& map) override;

    void Hide();
    void Show();
    // The plate under the fill shows with the cell and hides with it.
    void SetUnderlayShown(bool isShown);
    void Clean();
    void SetNumber(int num);

    // Finds the renderers, label and collider on a cell built from the scene's template: the
    // fill is the cell object's own sprite, the label and the path and shadow sprites are its
    // children "number", "pathing" and "shadow".
    void BindParts();
};

}  // namespace mt
