// Scene objects: copies from templates, deferred destruction, the hierarchy, picking, grids.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/draw_order.h"
#include "tests/support/engine_fixture.h"

namespace mt::testing {
namespace {

// A board cell in miniature: a number and a reference to its own label child.
class Cell : public ComponentOf<Cell> {
public:
    int number = 0;
    TextLabel* label = nullptr;
    SceneObject* outside = nullptr;  // something outside the cell's own tree
    // Copied with the other fields, so a copy starts from its template's count and its own Awake
    // adds one to that.
    int awakeCount = 0;
    void Awake() override { ++awakeCount; }
    // Runs on the copy, whose pointers at first are the template's. Map turns a pointer into the
    // copied tree into its counterpart in the copy, and gives back a pointer to something outside
    // unchanged. A pointer field left out here would go on pointing at the template.
    void RemapReferences(const CloneMap& map) override {
        label = map.Map(label);
        outside = map.Map(outside);
    }
};

class Objects : public EngineFixture {};

TEST_F(Objects, ACopyKeepsComponentValuesAndPointsIntoItself) {
    auto& board = engine.CreateObject("board");
    auto& tmpl = engine.CreateObject("cell");
    tmpl.tag = "block";
    tmpl.layer = 1;
    tmpl.transform.localPosition = {1, 2, 0.5f};
    // The label sits on a child, so the copy's reference has to be mapped across objects, not just
    // between components of one object.
    auto& labelObject = engine.CreateObject("number", &tmpl);
    auto& label = labelObject.AddComponent<TextLabel>();
    label.SetText("8");
    auto& sprite = tmpl.AddComponent<SpriteRenderer>();
    sprite.color = {1, 0, 0, 1};
    auto& cell = tmpl.AddComponent<Cell>();
    cell.number = 8;
    cell.label = &label;
    // The board is not under the template, so this reference must come through the copy unchanged.
    cell.outside = &board;

    SceneObject& copy = engine.Instantiate(tmpl, &board);
    auto* copiedCell = copy.GetComponent<Cell>();
    ASSERT_NE(copiedCell, nullptr);
    EXPECT_EQ(copiedCell->number, 8);
    EXPECT_EQ(copiedCell->awakeCount, cell.awakeCount + 1);  // copied, then its own Awake
    EXPECT_EQ(copy.Parent(), &board);
    EXPECT_EQ(copy.tag, "block");
    EXPECT_EQ(copy.layer, 1);
    EXPECT_EQ(copy.transform.localPosition, (Vec3{1, 2, 0.5f}));
    ASSERT_NE(copy.FindChild("number"), nullptr);
    // Together with the next check: the reference leads to the label inside the copy and no longer
    // to the template's.
    EXPECT_EQ(copiedCell->label, copy.FindChild("number")->GetComponent<TextLabel>());
    EXPECT_NE(copiedCell->label, &label);
    EXPECT_EQ(copiedCell->label->Text(), "8");
    EXPECT_EQ(copiedCell->outside, &board);
    EXPECT_EQ(copy.GetComponent<SpriteRenderer>()->color, (Color{1, 0, 0, 1}));
    // The copy is its own: changing it leaves the template alone.
    copiedCell->number = 16;
    EXPECT_EQ(cell.number, 8);
}

// A controller in miniature: one of its kind, never copied.
class Controller : public ComponentOf<Controller> {
public:
    // Declaring the deleted copy constructor takes away the implicit default one, so it has to be
    // asked for here.
    Controller() = default;
    // With no copy constructor there is nothing to clone the component with, and Instantiate
    // leaves it out of the copy.
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;
};

TEST_F(Objects, ACopyGoesWithoutTheComponentsThatAreNotCopied) {
    auto& tmpl = engine.CreateObject("holder");
    tmpl.AddComponent<Controller>();
    auto& cell = tmpl.AddComponent<Cell>();
    cell.number = 4;
    // A second controller lower down shows that the rule holds for the whole tree: the child
    // object is copied, its controller is not.
    engine.CreateObject("child", &tmpl).AddComponent<Controller>();

    SceneObject& copy = engine.Instantiate(tmpl);
    EXPECT_EQ(copy.GetComponent<Controller>(), nullptr);
    ASSERT_NE(copy.GetComponent<Cell>(), nullptr);
    EXPECT_EQ(copy.GetComponent<Cell>()->number, 4);
    EXPECT_EQ(copy.GetComponent<Cell>()->awakeCount, cell.awakeCount + 1);  // the copy woke
    ASSERT_NE(copy.FindChild("child"), nullptr);
    EXPECT_EQ(copy.FindChild("child")->GetComponent<Controller>(), nullptr);
    // The template keeps its own controller; leaving it out concerns the copy alone.
    EXPECT_NE(tmpl.GetComponent<Controller>(), nullptr);
}

TEST_F(Objects, MaterialsAreSharedUntilACopyAsksForItsOwn) {
    auto& tmpl = engine.CreateObject("tile");
    auto& sprite = tmpl.AddComponent<SpriteRenderer>();
    sprite.sharedMaterial = std::make_shared<Material>();
    sprite.sharedMaterial->SetFloat("_Radius", 0.25f);
    auto* copySprite = engine.Instantiate(tmpl).GetComponent<SpriteRenderer>();
    // Compares the pointers: a copied renderer refers to the very same material, so a change made
    // through sharedMaterial would show on both.
    EXPECT_EQ(copySprite->sharedMaterial, sprite.sharedMaterial);
    // The first request for an instance gives this renderer a material of its own, and the value
    // is written there.
    copySprite->MaterialInstance().SetFloat("_TL", 1);
    // The shared material was never given this value and still reads 0.
    EXPECT_EQ(sprite.sharedMaterial->GetFloat("_TL"), 0);
    // The instance began with the shared material's values, so the radius of 0.25 is still there
    // beside the new one.
    EXPECT_EQ(copySprite->ActiveMaterial()->GetFloat("_Radius"), 0.25f);
}

TEST_F(Objects, DestroyingWaitsForTheEndOfTheFrameAndEndsTweensAndRoutines) {
    auto& parent = engine.CreateObject("parent");
    auto& object = engine.CreateObject("mover", &parent);
    auto& child = engine.CreateObject("child", &object);
    child.AddComponent<SpriteRenderer>();
    bool isCompleted = false;
    int steps = 0;
    engine.Tween().LocalMoveX(object, 5, 1).OnComplete([&] { isCompleted = true; });
    // This tween belongs to the child's sprite; destroying the parent has to end it as well.
    engine.Tween().Fade(*child.GetComponent<SpriteRenderer>(), 0, 1);
    engine.StartRoutine(
        [](int& n) -> Routine {
            for (;;) {
                ++n;
                co_await NextFrame{};
            }
        }(steps),
        &object);
    // Ten frames are well short of the tweens' one second, so both are still running when the
    // object is destroyed.
    Step(10);
    engine.Destroy(&object);
    // The mark is set at once and reaches the descendants, though the objects themselves stay
    // until the end of the frame.
    EXPECT_TRUE(object.IsDestroyed());
    EXPECT_TRUE(child.IsDestroyed());
    EXPECT_EQ(parent.ChildCount(), 1);  // still there until the frame ends
    Step();
    EXPECT_EQ(parent.ChildCount(), 0);
    EXPECT_EQ(engine.Find("mover"), nullptr);
    // Both tweens are gone, the one on the child included.
    EXPECT_EQ(engine.TweenCore().ActiveCount(), 0);
    const int stepsAtDeath = steps;
    Step(120);  // the sanitizer build catches any touch of the freed objects
    // A tween ended by destruction does not count as completed, so its callback is not called.
    EXPECT_FALSE(isCompleted);
    // The routine was started with the object as its owner and never gets past its last wait,
    // although its loop has no end.
    EXPECT_EQ(steps, stepsAtDeath);
    // Destroying null is allowed and does nothing.
    engine.Destroy(nullptr);
}

TEST_F(Objects, HierarchyFindsAndReparentsKeepingTheWorldPosition) {
    auto& root = engine.CreateObject("root");
    root.transform.localPosition = {2, 1, 0};
    root.transform.localScale = {2, 2, 1};
    auto& a = engine.CreateObject("a", &root);
    auto& b = engine.CreateObject("b", &a);
    b.tag = "main";
    b.transform.localPosition = {1, 1, 0};
    // A path with a slash goes down one level per part. A bare name looks among direct children,
    // which is why "b" alone is not found from root; FindDescendant searches deeper.
    EXPECT_EQ(root.FindChild("a/b"), &b);
    EXPECT_EQ(root.FindChild("b"), nullptr);
    EXPECT_EQ(root.FindDescendant("b"), &b);
    EXPECT_EQ(engine.FindWithTag("main"), &b);
    // Through a, which has no offset, to root: 2 + 2 * 1 = 4 and 1 + 2 * 1 = 3.
    EXPECT_EQ(b.Position(), (Vec3{4, 3, 0}));
    // By default the world position is kept: at the root the local transform takes on the world
    // values, the scale of 2 it had from its old parent included.
    b.SetParent(nullptr);
    EXPECT_EQ(b.transform.localPosition, (Vec3{4, 3, 0}));
    EXPECT_EQ(b.transform.localScale, (Vec3{2, 2, 1}));
    b.SetParent(&root);
    // The same step backwards: (4 - 2) / 2 = 1 and (3 - 1) / 2 = 1.
    EXPECT_NEAR(b.transform.localPosition.x, 1, 1e-6);
    EXPECT_NEAR(b.transform.localPosition.y, 1, 1e-6);
    // Without keeping the world position the local transform stays as it was.
    const Vec3 local = b.transform.localPosition;
    b.SetParent(&a, false);
    EXPECT_EQ(b.transform.localPosition, local);
    // The move must also update both child lists: b now stands under a and no longer directly
    // under root.
    EXPECT_EQ(a.Children(), std::vector<SceneObject*>{&b});
    EXPECT_EQ(root.Children(), std::vector<SceneObject*>{&a});
    // At this point b is under a, and a under root.
    root.SetParent(&b);  // a cycle is refused
    EXPECT_EQ(root.Parent(), nullptr);
    a.SetActive(false);
    EXPECT_FALSE(a.ActiveInHierarchy());
    // An index outside the children gives null, not an error.
    EXPECT_EQ(root.Child(5), nullptr);
    EXPECT_EQ(root.Child(-1), nullptr);
}

// Creation indices count per engine; serials never repeat, whatever engine made the object.
TEST(ObjectSerials, NeverRepeatAcrossEngines) {
    // Both numbers are copied out because the object they come from is gone with its engine before
    // the second engine is made.
    std::uint64_t firstSerial = 0;
    std::uint64_t firstIndex = 0;
    {
        Harness h;
        const SceneObject& first = h.engine.CreateObject("cell");
        firstSerial = first.Serial();
        firstIndex = first.CreationIndex();
        EXPECT_NE(h.engine.CreateObject("cell").Serial(), firstSerial);
    }
    Harness h;
    const SceneObject& again = h.engine.CreateObject("cell");
    // A new engine counts from the beginning again, so a creation index alone cannot tell objects
    // of two engines apart.
    EXPECT_EQ(again.CreationIndex(), firstIndex);
    EXPECT_NE(again.Serial(), firstSerial);
}

// The draw list, bottom first: by sorting group, then order, then creation; renderers of one
// object with the same order keep the order they were added in. Enough objects for several
// rounds of merging, made out of order.
TEST_F(Objects, TheDrawListIsOrderedAndKeepsTiesInTheirOrder) {
    constexpr int kOrders[] = {3, 1, 3, 0, 1, 2, 0, 3, 1, 2, 0, 0, 3};
    // One bucket for each order from 0 to 3. Objects are added as they are created, so a bucket is
    // already in creation order: the one for 0 holds o3, o6, o10 and o11. Joined from 0 up, the
    // buckets give the expected list without sorting anything.
    std::vector<std::string> expected[4];
    int n = 0;
    for (int order : kOrders) {
        SceneObject& o = engine.CreateObject("o" + std::to_string(n++));
        o.AddComponent<SpriteRenderer>().sortingOrder = order;
        o.AddComponent<TextLabel>().sortingOrder = order;  // after the sprite, at the same order
        expected[order].push_back(o.name + " sprite");
        expected[order].push_back(o.name + " text");
    }
    SceneObject& grouped = engine.CreateObject("grouped");  // its group puts it below everything
    grouped.AddComponent<SortingGroup>().sortingOrder = -1;
    // Its own 9 would put it on top; the group's -1 counts first and falls below the lowest order
    // here, 0.
    grouped.AddComponent<SpriteRenderer>().sortingOrder = 9;
    std::vector<std::string> want = {"grouped sprite"};
    for (const auto& names : expected) want.insert(want.end(), names.begin(), names.end());
    std::vector<std::string> got;
    for (const DrawItem& item : CollectDrawList(engine)) {
        // The list holds sprites and labels here, so an item without a sprite is a text.
        got.push_back(item.object->name + (item.sprite ? " sprite" : " text"));
    }
    EXPECT_EQ(got, want);
}

// What the draw list works out on the way down a hierarchy is what each object's own lookups
// give: the drawn matrix (parents' transforms, the nearest enabled view), the group alpha of every
// canvas group above, the outermost enabled sorting group; inactive and destroyed branches are
// left out whole.
TEST_F(Objects, TheDrawListCarriesEachObjectsMatrixAlphaAndGroup) {
    SceneObject& root = engine.CreateObject("root");
    root.transform.localPosition = {1.5f, -2, 0};
    root.transform.localScale = {2, 2, 1};
    root.AddComponent<CanvasGroup>().alpha = 0.5f;
    root.AddComponent<SortingGroup>().sortingOrder = 4;
    SceneObject& mid = engine.CreateObject("mid", &root);
    // A turn that is no multiple of 90 degrees makes all four linear entries of the matrix differ
    // from zero, so a mistake in any of them can show.
    mid.transform.localEulerAngles.z = 30;
    mid.transform.localPosition = {0.25f, 1, 0};
    mid.AddComponent<CanvasGroup>().alpha = 0.6f;
    mid.AddComponent<SortingGroup>().sortingOrder = -7;  // inside another group: the outer one sorts
    auto& view = mid.AddComponent<ViewTransform>();
    view.scale = 1.4f;
    view.pivot = {0.5f, 0.5f};
    SceneObject& leaf = engine.CreateObject("leaf", &mid);
    leaf.transform.localPosition = {-0.5f, 0.75f, 0};
    // The two renderers of one object are separate items in the list: the text at 1 comes out
    // below the sprite at 2.
    leaf.AddComponent<SpriteRenderer>().sortingOrder = 2;
    leaf.AddComponent<TextLabel>().sortingOrder = 1;
    SceneObject& viewOff = engine.CreateObject("viewOff", &leaf);
    viewOff.AddComponent<ViewTransform>().enabled = false;  // a disabled view: the one above draws
    viewOff.AddComponent<UIImage>();
    SceneObject& hidden = engine.CreateObject("hidden", &root);
    hidden.SetActive(false);
    engine.CreateObject("under hidden", &hidden).AddComponent<SpriteRenderer>();
    SceneObject& doomed = engine.CreateObject("doomed");
    engine.CreateObject("under doomed", &doomed).AddComponent<SpriteRenderer>();
    // No Step follows, so the object is still in the hierarchy when the list is made and has to be
    // left out by its mark.
    engine.Destroy(&doomed);
    // Placed between the candidates: above the leaf's own orders of 2 and 1, below the outer
    // group's 4. Were the group ignored, or the inner -7 used, this sprite would not come out at
    // the bottom.
    engine.CreateObject("plain").AddComponent<SpriteRenderer>().sortingOrder = 3;

    std::vector<std::string> names;
    for (const DrawItem& item : CollectDrawList(engine)) {
        const SceneObject& o = *item.object;
        names.push_back(o.name);
        // Worked out afresh from the object upwards, as a reference for the matrix the list built
        // on its way down.
        const Affine2 want = DrawnMatrixOf(o);
        for (auto [got, expected] : {std::pair{item.drawn.a, want.a}, {item.drawn.b, want.b}, {item.drawn.c, want.c},
                                     {item.drawn.d, want.d}, {item.drawn.tx, want.tx}, {item.drawn.ty, want.ty}}) {
            EXPECT_NEAR(got, expected, 1e-5f) << o.name;
        }
        EXPECT_FLOAT_EQ(item.groupAlpha, GroupAlpha(o)) << o.name;
        // An item carries a sprite, an image or a text; the last branch relies on the text being
        // there when the other two are null.
        const int order = item.sprite ? item.sprite->sortingOrder : item.image ? item.image->sortingOrder
                                                                               : item.text->sortingOrder;
        const DrawKey key = DrawKeyOf(o, order);
        EXPECT_EQ(item.key.Tuple(), key.Tuple()) << o.name;
    }
    // The root's group (4) above the plain sprite (3); inside it, by the renderers' own orders.
    EXPECT_EQ(names, (std::vector<std::string>{"plain", "viewOff", "leaf", "leaf"}));
}

// A draw list sorted in the order remembered from a frame before comes out as one sorted afresh,
// whatever changed in between.
TEST_F(Objects, ADrawListInTheRememberedOrderIsTheOneSortedAfresh) {
    SceneObject& root = engine.CreateObject("root");
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 6; ++i) {
        SceneObject& o = engine.CreateObject("o" + std::to_string(i), i % 2 ? &root : nullptr);
        // Gives 0, 2, 1, 0, 2, 1, so orders repeat between objects at the top and objects under
        // root, and ties have to be settled by creation.
        o.AddComponent<SpriteRenderer>().sortingOrder = (i * 5) % 3;
        if (i == 3) o.AddComponent<TextLabel>().sortingOrder = -1;
        objects.push_back(&o);
    }
    objects[4]->AddComponent<SortingGroup>().sortingOrder = 1;
    // Its own -5 would put it at the very bottom, but it must stay with its group, which stands at
    // 1.
    engine.CreateObject("in group", objects[4]).AddComponent<UIImage>().sortingOrder = -5;
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // The changes add up: each is made on the scene as the ones before left it, with the same
    // memo. Their order therefore matters, and a new entry must not count on the scene's first
    // state.
    const std::vector<Change> changes = {
        {"nothing", [] {}},
        {"an object moves", [&] { objects[1]->transform.localPosition.x += 2; }},
        {"a sorting order changes", [&] { objects[0]->GetComponent<SpriteRenderer>()->sortingOrder = 9; }},
        {"siblings swap places", [&] { objects[3]->SetSiblingIndex(0); }},
        {"an object is added", [&] { engine.CreateObject("late", &root).AddComponent<SpriteRenderer>().sortingOrder = 1; }},
        {"an object turns inactive", [&] { objects[2]->SetActive(false); }},
        {"a group's order changes", [&] { objects[4]->GetComponent<SortingGroup>()->sortingOrder = -3; }},
        {"a renderer is disabled", [&] { objects[5]->GetComponent<SpriteRenderer>()->enabled = false; }},
    };
    // Reduces a list to the addresses of its renderers, so the comparison is about order and
    // membership and tells two renderers of one object apart.
    auto drawn = [](const std::vector<DrawItem>& items) {
        std::vector<const void*> what;
        for (const DrawItem& item : items) {
            what.push_back(item.sprite ? static_cast<const void*>(item.sprite)
                                       : item.image ? static_cast<const void*>(item.image) : item.text);
        }
        return what;
    };
    DrawOrderMemo memo;
    // Fills the memo once before any change, so even the first comparison starts from a remembered
    // order.
    CollectDrawList(engine, memo);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        // The list made with the memo against one made without; the memo is also refreshed for the
        // next change.
        EXPECT_EQ(drawn(CollectDrawList(engine, memo)), drawn(CollectDrawList(engine)));
    }
}

class Picking : public EngineFixture {
protected:
    // The collider keeps its default size, one unit square centred on the object, so a box at x =
    // 0.3 covers -0.2 to 0.8.
    SceneObject& Box(const std::string& name, Vec2 at, int order, int layer = 0) {
        auto& o = engine.CreateObject(name);
        o.transform.localPosition = {at.x, at.y, 0};
        o.layer = layer;
        o.AddComponent<SpriteRenderer>().sortingOrder = order;
        o.AddComponent<BoxCollider2D>();
        return o;
    }
    // A miss gives an empty string, so hits and misses can be compared in the same way.
    std::string Hit(Vec2 p, int mask = kDefaultRaycastMask) {
        auto hit = engine.Physics().Pick(p, mask);
        return hit ? hit->Object().name : "";
    }
};

TEST_F(Picking, TheColliderDrawnOnTopWins) {
    Box("low", {0, 0}, 5);
    auto& high = Box("high", {0.3f, 0}, 9);
    Box("later", {0.6f, 0}, 5);
    // x = 0.4 lies inside all three boxes, so the drawing order alone decides.
    EXPECT_EQ(Hit({0.4f, 0}), "high");
    // Disables the collider and leaves the sprite visible: what is drawn but has no enabled
    // collider does not catch the touch.
    high.GetComponent<BoxCollider2D>()->enabled = false;
    EXPECT_EQ(Hit({0.4f, 0}), "later");  // same order: the later object is drawn on top
    // Left of -0.2, where the box of the disabled collider began, and far from the later one,
    // which starts at 0.1.
    EXPECT_EQ(Hit({-0.4f, 0}), "low");
    EXPECT_EQ(Hit({5, 5}), "");
}

TEST_F(Picking, SortingGroupsLayersAndInactiveObjectsDecide) {
    auto& group = engine.CreateObject("popup");
    group.AddComponent<SortingGroup>().sortingOrder = 100;
    auto& button = Box("button", {0, 0}, 0);
    button.SetParent(&group);
    Box("board", {0, 0}, 50);
    // The button's own order is 0, against the board's 50; its group's 100 is what counts.
    EXPECT_EQ(Hit({0, 0}), "button");
    auto& mover = Box("mover", {0, 0}, 500, kIgnoreRaycastLayer);
    // Drawn above everything at 500, yet the default mask passes over its layer.
    EXPECT_EQ(Hit({0, 0}), "button");
    // A mask with that single layer turns it round: the mover is found and the rest are passed
    // over.
    EXPECT_EQ(Hit({0, 0}, LayerBit(kIgnoreRaycastLayer)), "mover");
    group.SetActive(false);
    EXPECT_EQ(Hit({0, 0}), "board");
    mover.layer = 0;
    // The layer is read at the time of the pick, so the change needs no frame to take effect.
    EXPECT_EQ(Hit({0, 0}), "mover");
}

TEST_F(Picking, RotatedAndScaledCollidersAndDirectionalRays) {
    auto& box = Box("box", {3, 0}, 0);
    box.transform.localScale = {2, 0.5f, 1};
    box.transform.localEulerAngles = {0, 0, 90};  // now 0.5 wide and 2 tall
    EXPECT_EQ(Hit({3, 0.9f}), "box");
    // The turned box reaches from x = 2.75 to 3.25, so 3.4 is outside, though it would be inside
    // the box without the turn.
    EXPECT_EQ(Hit({3.4f, 0}), "");
    auto ray = engine.Physics().Raycast({0, 0}, {1, 0}, 10);
    ASSERT_TRUE(ray);
    // The near side is at 3 - 0.25 = 2.75; a ray of 2.5 stops short of it, and one to the left
    // never meets it.
    EXPECT_NEAR(ray->distance, 2.75f, 1e-4);
    EXPECT_FALSE(engine.Physics().Raycast({0, 0}, {1, 0}, 2.5f));
    EXPECT_FALSE(engine.Physics().Raycast({0, 0}, {-1, 0}, 10));
    // A short probe that starts inside a collider finds it at once.
    auto probe = engine.Physics().Raycast({3, 0.5f}, {0, 1}, 0.1f);
    ASSERT_TRUE(probe);
    // The box spans y from -1 to 1, so the probe at 0.5 begins inside and the distance is 0, not
    // the way to the far side.
    EXPECT_EQ(probe->distance, 0);
}

TEST_F(Picking, SomethingScaledToNothingTakesNoTouches) {
    // A closed popup: scale 0, with a full-screen blocker inside.
    auto& popup = engine.CreateObject("popup");
    popup.transform.localScale = {0, 0, 0};
    auto& blocker = Box("blocker", {0, 0}, 100);
    // Keeps the local transform. Keeping the world one would mean dividing by the popup's scale of
    // 0.
    blocker.SetParent(&popup, false);
    blocker.transform.localScale = {20, 20, 1};
    Box("cell", {3, 3}, 0);
    EXPECT_EQ(Hit({3, 3}), "cell");
    // The ray ends at x = 1, before the cell's box begins at 2.5, so the blocker is the only thing
    // it could have hit.
    EXPECT_FALSE(engine.Physics().Raycast({-5, 3}, {1, 0}, 6));
    // One axis at zero is enough: the blocker has shrunk to a line through the very point asked
    // about and still takes no touch.
    popup.transform.localScale = {1, 0, 1};  // flattened, like a cleaned cell
    EXPECT_EQ(Hit({0, 0}), "");
    popup.transform.localScale = {1, 1, 1};
    // At full scale the blocker covers 20 by 20 units, and its order of 100 puts it above the
    // cell.
    EXPECT_EQ(Hit({3, 3}), "blocker");
}

struct GridCase {
    int columns;
    int children;
    std::vector<std::pair<int, Vec2>> expected;  // child index, position
};

// GoogleTest finds this by its name and argument type and uses it to describe a case in its
// output, in place of the raw bytes.
void PrintTo(const GridCase& c, std::ostream* os) {
    *os << c.columns << " columns, " << c.children << " children";
}

class GridLayouts : public EngineFixture, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridLayouts, ReadingOrderCentredOneCellApart) {
    const GridCase& c = GetParam();
    auto& grid = engine.CreateObject("grid");
    auto& layout = grid.AddComponent<GridLayout>();
    layout.columns = c.columns;
    std::vector<SceneObject*> kids;
    for (int i = 0; i < c.children; ++i) {
        kids.push_back(&engine.CreateObject("c" + std::to_string(i), &grid));
        // A depth the layout must leave alone: the expected positions below keep this z while x
        // and y are set.
        kids.back()->transform.localPosition.z = 0.25f;
    }
    // Children are placed during a frame, not when they are added.
    Step();
    for (const auto& [index, at] : c.expected) {
        EXPECT_EQ(kids.at(static_cast<std::size_t>(index))->transform.localPosition,
                  (Vec3{at.x, at.y, 0.25f}))
            << "child " << index;
    }
}

// With 3 columns and 9 children, child i stands in column i % 3 and row i / 3, at x = column - 1
// and y = 1 - row, so child 8 is at (1, -1). A row that is not full is not centred by itself:
// child 2 of 3 in two columns stays at x = -0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridLayouts,
    ::testing::Values(
        GridCase{3, 9, {{0, {-1, 1}}, {1, {0, 1}}, {2, {1, 1}}, {4, {0, 0}}, {8, {1, -1}}}},
        // An even column count lands on half units.
        GridCase{4, 8, {{0, {-1.5f, 0.5f}}, {1, {-0.5f, 0.5f}}, {3, {1.5f, 0.5f}}, {4, {-1.5f, -0.5f}}}},
        GridCase{2, 3, {{0, {-0.5f, 0.5f}}, {1, {0.5f, 0.5f}}, {2, {-0.5f, -0.5f}}}},
        GridCase{1, 1, {{0, {0, 0}}}}));

TEST_F(Objects, GridSkipsInactiveChildrenAndLeavesTweenedChildrenBetweenChanges) {
    auto& grid = engine.CreateObject("grid");
    auto& layout = grid.AddComponent<GridLayout>();
    layout.columns = 2;
    layout.cellSize = {2, 2};
    auto& a = engine.CreateObject("a", &grid);
    auto& gap = engine.CreateObject("gap", &grid);
    auto& b = engine.CreateObject("b", &grid);
    gap.SetActive(false);
    Step();
    // The inactive child takes no place, so a and b fill one row of two cells, each 2 wide, with
    // centres at -1 and 1.
    EXPECT_EQ(a.transform.localPosition, (Vec3{-1, 0, 0}));
    EXPECT_EQ(b.transform.localPosition, (Vec3{1, 0, 0}));
    b.transform.localPosition.y = 7;  // a tween moving a cell
    Step();
    // Nothing the layout depends on has changed, so it does not write positions again and the
    // tweened value stays.
    EXPECT_EQ(b.transform.localPosition.y, 7);
    gap.SetActive(true);
    Step();
    // With the gap active again b is the third child: first column, second row. The new layout
    // also overwrites the 7.
    EXPECT_EQ(b.transform.localPosition, (Vec3{-1, -1, 0}));
    layout.cellSize = {1, 1};
    Step();
    // A new cell size counts as a change too: half the size gives half the offsets.
    EXPECT_EQ(b.transform.localPosition, (Vec3{-0.5f, -0.5f, 0}));
}

}  // namespace
}  // namespace mt::testing
