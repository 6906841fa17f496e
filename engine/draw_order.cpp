#include "draw_order.h"

#include <algorithm>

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
    std::stable_sort(items.begin(), items.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; });
    return items;
}

}  // namespace mt
