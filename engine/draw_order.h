#pragma once
// The order in which things are drawn, which is also the order in which touches find them:
// sorting group first, then sorting order, then the order in which objects were created.
#include <cstdint>
#include <tuple>
#include <vector>

#include "components.h"

namespace mt {

class Engine;

struct DrawKey {
    int groupOrder = 0;             // the outermost sorting group's order, else the renderer's
    std::uint64_t groupIndex = 0;   // creation index of that group (0 when none)
    int order = 0;                  // the renderer's own sorting order
    std::uint64_t creationIndex = 0;
    auto Tuple() const { return std::tie(groupOrder, groupIndex, order, creationIndex); }
    bool operator<(const DrawKey& o) const { return Tuple() < o.Tuple(); }
    bool operator==(const DrawKey& o) const { return Tuple() == o.Tuple(); }
};

DrawKey DrawKeyOf(const SceneObject& object, int sortingOrder);

struct DrawItem {
    DrawKey key;
    const SceneObject* object = nullptr;
    const SpriteRenderer* sprite = nullptr;  // exactly one of these three is set
    const UIImage* image = nullptr;
    const TextLabel* text = nullptr;
    Affine2 drawn;         // the object's local space to drawn world coordinates (DrawnMatrixOf)
    float groupAlpha = 1;  // GroupAlpha of the object
};

// Everything visible, bottom first: active objects, enabled renderers. Each object's matrix,
// group alpha and sorting group are worked out once, on the way down from its root.
std::vector<DrawItem> CollectDrawList(const Engine& engine);

// What the draw list keeps from one frame to the next: the keys the walk met, in the order it met
// them, and the order they sorted into. A frame that meets the same keys in the same order (a
// picture that changed only in where and how things are drawn) takes that order without sorting.
struct DrawOrderMemo {
    std::vector<DrawKey> keys;
    std::vector<std::uint32_t> order;
};
std::vector<DrawItem> CollectDrawList(const Engine& engine, DrawOrderMemo& memo);

// The draw key of the topmost thing drawn by this object (for picking its collider).
DrawKey TopDrawKeyOf(const SceneObject& object);

}  // namespace mt
