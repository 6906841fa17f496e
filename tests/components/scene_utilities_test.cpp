// The scene's small components: scene switching, floating labels, the to-do list.
#include "components/scene_utilities.h"
#include "tests/support/engine_fixture.h"

namespace mt::testing {
namespace {

class SceneUtilities : public EngineFixture {};

TEST_F(SceneUtilities, SwitchingScenesReportsBadIndicesAndDisablesItsOwnScene) {
    int loaded = -1;
    auto& a = engine.CreateObject("a");
    auto& button = a.AddComponent<UIButton>();
    auto& own = a.AddComponent<SwitchScenes>();
    own.sceneNum = 0;
    Step();
    EXPECT_FALSE(button.isInteractable);
    auto& b = engine.CreateObject("b").AddComponent<SwitchScenes>();
    b.loadScene = [&](int n) { loaded = n; };
    b.sceneNum = 1;  // as many as there are scenes
    b.Press();
    b.sceneNum = -1;
    b.Press();
    EXPECT_EQ(loaded, -1);
    // Take returns the messages in the order of the presses: 1 is past the single scene, index 0,
    // and -1 is below it.
    EXPECT_EQ(engine.Log().Take(), (std::vector<std::string>{"scene doesn't exist", "no negative scenes"}));
    b.sceneNum = 0;
    b.Press();
    EXPECT_EQ(loaded, 0);
}

TEST_F(SceneUtilities, AFloatingLabelRisesFadesAndGoesAtPointEight) {
    // As in the scene: the template waits under a hidden parent, its copy goes under a label.
    auto& templates = engine.CreateObject("templates");
    templates.SetActive(false);
    auto& tmpl = engine.CreateObject("floating", &templates);
    tmpl.AddComponent<TextLabel>().SetText("+4");
    tmpl.AddComponent<KillObject>();
    auto& score = engine.CreateObject("score");
    SceneObject& copy = engine.Instantiate(tmpl, &score);
    copy.transform.localPosition = {1, 2, 0};
    auto* label = copy.GetComponent<TextLabel>();
    RunSeconds(0.75);
    EXPECT_FALSE(copy.IsDestroyed());
    EXPECT_GT(label->color.a, 0);  // still fading: the fade runs to 1.0 s
    // The copy began at y = 2, so it has risen by more than 0.3.
    EXPECT_GT(copy.transform.localPosition.y, 2.3f);
    Step(5);
    // The template has the same name and still lives, so a null here also needs Find to pass over
    // objects under an inactive parent.
    EXPECT_EQ(engine.Find("floating"), nullptr);  // gone at 0.8 s
    EXPECT_FALSE(tmpl.IsDestroyed());
}

TEST_F(SceneUtilities, TheToDoListSortsStablyAndStartsWithOneEntry) {
    auto& list = engine.CreateObject("todo").AddComponent<ToDoList>();
    ASSERT_EQ(list.textList.size(), 1u);
    EXPECT_EQ(list.textList[0].s, "empty content item");
    using S = TextObject::State;
    list.textList.clear();
    for (auto [text, state] : {std::pair{"a", S::Finished}, {"b", S::Default}, {"c", S::Bug}, {"d", S::Default}}) {
        TextObject entry;
        entry.s = text;
        entry.state = state;
        list.textList.push_back(entry);
    }
    // Default comes before Bug and Finished last; b and d tie and keep the order they were added
    // in.
    list.SortText();
    std::string order;
    for (const auto& e : list.textList) order += e.s;
    EXPECT_EQ(order, "bdca");
    list.MoveUp(1);
    EXPECT_EQ(list.textList[0].s, "d");
    EXPECT_THROW(list.MoveUp(0), std::out_of_range);
    // Four entries, so index 3 is the last and has nothing below it to change places with.
    EXPECT_THROW(list.MoveDown(3), std::out_of_range);
    list.RequestDelete(2);
    // A request marks the entry and leaves it in the list; DeleteText is what removes it.
    EXPECT_TRUE(list.textList[2].deleteQuestion);
    list.DeleteText(2);
    EXPECT_EQ(list.textList.size(), 3u);
}

}  // namespace
}  // namespace mt::testing
