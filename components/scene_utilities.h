#pragma once
// Small components the scene uses directly: a button that loads another scene, a floating label
// that rises, fades and removes itself, the developers' to-do list kept in the scene, and the
// controller reference the coin store's buttons carry.
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace mt {

class MainScript;

// Loads the scene with build index `sceneNum`. The game has one scene (index 0); the front end
// that owns the scenes hands in how many there are and how to load one.
class SwitchScenes : public ComponentOf<SwitchScenes> {
public:
    int sceneNum = 0;
    int activeSceneIndex = 0;
    int sceneCount = 1;
    std::function<void(int)> loadScene;

    void Start() override;
    void Press();
};

// A floating label: rises by half a unit over 0.8 s (adding to any other movement), fades its
// text out from 0.3 s, and is destroyed when the rise ends. A copy made from a template starts
// as soon as it exists; the template itself, kept out of sight, never plays.
class KillObject : public ComponentOf<KillObject> {
public:
    void Awake() override;
    void Start() override;
    void Destroy();

private:
    void Play();
    bool hasPlayed_ = false;
};

struct TextObject {
    enum class State { Default = 0, Bug = 1, Active = 2, Finished = 3 };
    std::string s = "empty content item";
    State state = State::Default;
    bool show = true;
    bool deleteQuestion = false;
};

class ToDoList : public ComponentOf<ToDoList> {
public:
    std::string title = "LIST TITLE";
    std::vector<TextObject> textList;

    void Awake() override;
    void CreateNewText();
    void RequestDelete(int id);
    void DeleteText(int id);
    // By state, ascending; entries of one state keep their order.
    void SortText();
    void MoveUp(int id);
    void MoveDown(int id);
};

// Carries the controller for the coin store's buttons.
class PurchaseScript : public ComponentOf<PurchaseScript> {
public:
    MainScript* mainScript = nullptr;
};

}  // namespace mt
