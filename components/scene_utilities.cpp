/*
 * Guards scene loading, plays a one-shot rise and fade, and edits an ordered list by index. The
 * label's Awake and Start both lead to one guarded Play, whose rise ends by destroying the object.
 * List methods that take an index check it first and throw when it is out of range.
 */
#include "components/scene_utilities.h"

#include <stdexcept>
#include <utility>

namespace mt {

void SwitchScenes::Start() {
    if (activeSceneIndex == sceneNum) {
        if (auto* button = Object().GetComponent<UIButton>()) button->isInteractable = false;
    }
}

void SwitchScenes::Press() {
    if (sceneNum < 0) {
        GetEngine().Log().Write("no negative scenes");
        return;
    }
    if (sceneNum >= sceneCount) {
        GetEngine().Log().Write("scene doesn't exist");
        return;
    }
    // With no loader set, a valid press does nothing.
    if (loadScene) loadScene(sceneNum);
}

void KillObject::Awake() {
    if (Object().ActiveInHierarchy()) Play();
}

void KillObject::Start() { Play(); }

void KillObject::Play() {
    // Awake and Start can both get here; a second run would add another half-unit rise and another
    // destroy.
    if (hasPlayed_) return;
    hasPlayed_ = true;
    SceneTweens& tw = GetEngine().Tween();
    tw.BlendableLocalMoveBy(Object(), {0, 0.5f, 0}, 0.8).OnComplete([this] { Destroy(); });
    if (auto* label = Object().GetComponentInChildren<TextLabel>()) {
        tw.ColorTo(*label, {1, 1, 1, 0}, 0.7).SetDelay(0.3);
    }
}

void KillObject::Destroy() { GetEngine().Destroy(&Object()); }

namespace {
std::size_t Checked(const std::vector<TextObject>& list, int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= list.size()) {
        throw std::out_of_range("no to-do entry " + std::to_string(id));
    }
    return static_cast<std::size_t>(id);
}
}  // namespace

void ToDoList::Awake() {
    if (textList.empty()) textList.emplace_back();
}

void ToDoList::CreateNewText() { textList.emplace_back(); }

void ToDoList::RequestDelete(int id) { textList[Checked(textList, id)].deleteQuestion = true; }

// Later entries move down by one, so an id held for any of them must be lowered too.
void ToDoList::DeleteText(int id) { textList.erase(textList.begin() + static_cast<std::ptrdiff_t>(Checked(textList, id))); }

void ToDoList::SortText() {
    const std::size_t n = textList.size();
    // Written as pass + 1 < n because n - 1 would wrap round on an empty list.
    for (std::size_t pass = 0; pass + 1 < n; ++pass) {
        for (std::size_t i = 0; i + 1 < n; ++i) {
            // The strict comparison never swaps equal states. States 3, 1, 0 become 1, 0, 3 after
            // one pass and 0, 1, 3 after two.
            if (textList[i + 1].state < textList[i].state) std::swap(textList[i], textList[i + 1]);
        }
    }
}

void ToDoList::MoveUp(int id) {
    const std::size_t i = Checked(textList, id);
    if (i == 0) throw std::out_of_range("the first to-do entry cannot move up");
    std::swap(textList[i], textList[i - 1]);
}

void ToDoList::MoveDown(int id) {
    const std::size_t i = Checked(textList, id);
    if (i + 1 >= textList.size()) throw std::out_of_range("the last to-do entry cannot move down");
    std::swap(textList[i], textList[i + 1]);
}

}  // namespace mt
