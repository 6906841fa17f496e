#include "draw_order.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine.h"
#include "view_transform.h"

namespace mt {

DrawKey DrawKeyOf(const SceneObject& object, int sortingOrder) {
    DrawKey key;
    key.order = sortingOrder;
    key.groupOrder = sortingOrder;
    key.creationIndex = object.CreationIndex();
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        if (auto* group = o->GetComponent<SortingGroup>(); group && group->enabled) {
            key.groupOrder = group->sortingOrder;
            key.groupIndex = o->CreationIndex();
        }
    }
    return key;
}

DrawKey TopDrawKeyOf(const SceneObject& object) {
    bool hasAny = false;
    DrawKey best = DrawKeyOf(object, 0);
    auto consider = [&](const Component* c, int order) {
        if (!c || !c->enabled) return;
        const DrawKey k = DrawKeyOf(object, order);
        if (!hasAny || best < k) best = k;
        hasAny = true;
    };
    for (const auto& c : object.Components()) {
        if (auto* s = ComponentCast<SpriteRenderer>(c.get())) consider(s, s->sortingOrder);
        if (auto* i = ComponentCast<UIImage>(c.get())) consider(i, i->sortingOrder);
        if (auto* t = ComponentCast<TextLabel>(c.get())) consider(t, t->sortingOrder);
    }
    return best;
}

namespace {

// The items' places in key order, keeping the order of equal keys: a bottom-up merge sort
// through one buffer (the same order as std::stable_sort gives, in a fraction of its code).
std::vector<std::uint32_t> KeyOrder(const std::vector<DrawItem>& items) {
    const std::size_t n = items.size();
    std::vector<std::uint32_t> order(n), buffer(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            std::size_t i = lo, j = mid, k = lo;
            // The right run's item goes first only when its key is smaller.
            while (i < mid && j < hi) {
                buffer[k++] = items[order[j]].key < items[order[i]].key ? order[j++] : order[i++];
            }
            while (i < mid) buffer[k++] = order[i++];
            while (j < hi) buffer[k++] = order[j++];
        }
        order.swap(buffer);
    }
    return order;
}

// The items moved once into key order (the memo's, when the keys are the ones it met).
void SortByKey(std::vector<DrawItem>& items, DrawOrderMemo* memo) {
    const std::size_t n = items.size();
    bool isAsBefore = memo && memo->keys.size() == n && memo->order.size() == n;
    for (std::size_t i = 0; isAsBefore && i < n; ++i) isAsBefore = memo->keys[i] == items[i].key;
    std::vector<std::uint32_t> computed;
    if (!isAsBefore) {
        computed = KeyOrder(items);
        if (memo) {
            memo->keys.resize(n);
            for (std::size_t i = 0; i < n; ++i) memo->keys[i] = items[i].key;
            memo->order = computed;
        }
    }
    const std::vector<std::uint32_t>& order = isAsBefore ? memo->order : computed;
    std::vector<DrawItem> sorted;
    sorted.reserve(n);
    for (std::uint32_t i : order) sorted.push_back(items[i]);
    items.swap(sorted);
}

}  // namespace

namespace {

// What an object takes from the objects above it.
struct Above {
    Affine2 world;                        // its parent's local space to world
    const ViewTransform* view = nullptr;  // the nearest enabled view above
    float groupAlpha = 1;
    bool hasGroup = false;  // the outermost enabled sorting group above
    int groupOrder = 0;
    std::uint64_t groupIndex = 0;
};

void CollectUnder(const SceneObject& object, const Above& above, std::vector<DrawItem>& items) {
    if (object.IsDestroyed() || !object.ActiveSelf()) return;
    Above here = above;
    here.world = above.world * object.transform.LocalMatrix();
    if (auto* view = object.GetExactComponent<ViewTransform>(); view && view->enabled) here.view = view;
    // Nothing derives from CanvasGroup or SortingGroup: the exact lookups (most objects have
    // neither, and the derived search would ask each of their components) find what
    // GroupAlpha and DrawKeyOf find.
    if (auto* group = object.GetExactComponent<CanvasGroup>()) here.groupAlpha *= group->alpha;
    if (!here.hasGroup) {
        if (auto* group = object.GetExactComponent<SortingGroup>(); group && group->enabled) {
            here.hasGroup = true;
            here.groupOrder = group->sortingOrder;
            here.groupIndex = object.CreationIndex();
        }
    }
    const Affine2 drawn = here.view ? here.view->Matrix() * here.world : here.world;
    auto add = [&](DrawItem item, int sortingOrder) {
        item.object = &object;
        item.key.order = sortingOrder;
        item.key.groupOrder = here.hasGroup ? here.groupOrder : sortingOrder;
        item.key.groupIndex = here.hasGroup ? here.groupIndex : 0;
        item.key.creationIndex = object.CreationIndex();
        item.drawn = drawn;
        item.groupAlpha = here.groupAlpha;
        items.push_back(item);
    };
    for (const auto& c : object.Components()) {
        if (!c->enabled) continue;
        DrawItem item;
        if (auto* s = ComponentCast<SpriteRenderer>(c.get())) {
            item.sprite = s;
            add(item, s->sortingOrder);
        } else if (auto* i = ComponentCast<UIImage>(c.get())) {
            item.image = i;
            add(item, i->sortingOrder);
        } else if (auto* t = ComponentCast<TextLabel>(c.get())) {
            item.text = t;
            add(item, t->sortingOrder);
        }
    }
    for (const SceneObject* child : object.Children()) CollectUnder(*child, here, items);
}

}  // namespace

namespace {

std::vector<DrawItem> Collect(const Engine& engine, DrawOrderMemo* memo) {
    std::vector<DrawItem> items;
    items.reserve(engine.Objects().size());
    for (const SceneObject* object : engine.Objects()) {
        if (!object->Parent()) CollectUnder(*object, Above{}, items);
    }
    SortByKey(items, memo);
    return items;
}

}  // namespace

std::vector<DrawItem> CollectDrawList(const Engine& engine) { return Collect(engine, nullptr); }

std::vector<DrawItem> CollectDrawList(const Engine& engine, DrawOrderMemo& memo) { return Collect(engine, &memo); }

}  // namespace mt
