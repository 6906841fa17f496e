#include "draw_order.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine.h"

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

// Sorts by key keeping the order of equal keys: a bottom-up merge sort through one buffer (the
// same order as std::stable_sort gives, in a fraction of its code).
void SortByKey(std::vector<DrawItem>& items) {
    const std::size_t n = items.size();
    std::vector<DrawItem> buffer(n);
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            std::size_t i = lo, j = mid, k = lo;
            // The right run's item goes first only when its key is smaller.
            while (i < mid && j < hi) {
                buffer[k++] = items[j].key < items[i].key ? items[j++] : items[i++];
            }
            while (i < mid) buffer[k++] = items[i++];
            while (j < hi) buffer[k++] = items[j++];
        }
        items.swap(buffer);
    }
}

}  // namespace

std::vector<DrawItem> CollectDrawList(const Engine& engine) {
    std::vector<DrawItem> items;
    for (const SceneObject* object : engine.Objects()) {
        if (object->IsDestroyed() || !object->ActiveInHierarchy()) continue;
        for (const auto& c : object->Components()) {
            if (!c->enabled) continue;
            DrawItem item;
            item.object = object;
            if (auto* s = ComponentCast<SpriteRenderer>(c.get())) {
                item.sprite = s;
                item.key = DrawKeyOf(*object, s->sortingOrder);
            } else if (auto* i = ComponentCast<UIImage>(c.get())) {
                item.image = i;
                item.key = DrawKeyOf(*object, i->sortingOrder);
            } else if (auto* t = ComponentCast<TextLabel>(c.get())) {
                item.text = t;
                item.key = DrawKeyOf(*object, t->sortingOrder);
            } else {
                continue;
            }
            items.push_back(item);
        }
    }
    SortByKey(items);
    return items;
}

}  // namespace mt
