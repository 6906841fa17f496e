/*
 * Keeps a board cell's number and flags together with the sprites, label and collider that show
 * them. Awake resets the state and binds the parts, and Start looks up the controller that
 * supplies the colours. Show and SetNumber throw without that controller, as does Clean on a
 * numbered cell, so Start has to come first.
 */
#include "game/block_script.h"

#include <stdexcept>
#include <string>

#include "game/main_script.h"

namespace mt {

void blockScript::Awake() {
    number = 0;
    score = 0;
    combo = 1;
    isFree = true;
    isPathEnd = false;
    isPathStart = false;
    // Parts already bound, by an earlier BindParts call or by remapping, are kept.
    if (!mainRend) BindParts();
}

void blockScript::BindParts() {
    SceneObject& cell = Object();
    mainRend = cell.GetComponent<SpriteRenderer>();
    boxColl = cell.GetComponent<BoxCollider2D>();
    if (auto* label = cell.FindChild("number")) numText = label->GetComponent<TextLabel>();
    // Without a label on "number", one found among the children serves instead.
    if (!numText) numText = cell.GetComponentInChildren<TextLabel>();
    if (auto* path = cell.FindChild("pathing")) pathRend = path->GetComponent<SpriteRenderer>();
    if (auto* shadow = cell.FindChild("shadow")) shadowRend = shadow->GetComponent<SpriteRenderer>();
}

void blockScript::Start() {
    SceneObject* controller = GetEngine().FindWithTag("main");
    // A missing controller is no error yet; Controller() throws once a colour is needed.
    main = controller ? controller->GetComponent<MainScript>() : nullptr;
}

void blockScript::RemapReferences(const CloneMap& map) {
    // The controller is not remapped here: Start finds it by tag.
    numText = map.Map(numText);
    mainRend = map.Map(mainRend);
    pathRend = map.Map(pathRend);
    shadowRend = map.Map(shadowRend);
    boxColl = map.Map(boxColl);
}

namespace {
// The controller every cell works for; a cell outside a game scene has none.
MainScript& Controller(MainScript* main) {
    if (!main) throw std::logic_error("cell has no controller");
    return *main;
}
template <class T>
T& Part(T* part, const char* what) {
    if (!part) throw std::logic_error(std::string("cell has no ") + what);
    return *part;
}
}  // namespace

void blockScript::Hide() {
    Part(boxColl, "collider").enabled = false;
    Part(mainRend, "fill").color.a = 0;
    Part(pathRend, "path sprite").enabled = false;
    Part(shadowRend, "shadow").enabled = false;
    SetUnderlayShown(false);
}

void blockScript::Show() {
    Part(boxColl, "collider").enabled = true;
    // Replaces the whole colour, undoing Hide's zero alpha, but with the empty-cell colour
    // whatever the number is.
    Part(mainRend, "fill").color = Controller(main).EmptyCellColour();
    Part(pathRend, "path sprite").enabled = true;
    Part(shadowRend, "shadow").enabled = true;
    SetUnderlayShown(true);
}

void blockScript::SetUnderlayShown(bool isShown) {
    // The plate under the fill (dark at night) goes with the cell: a gap shows the background.
    if (SceneObject* underlay = Object().FindChild("underlay")) {
        if (auto* plate = underlay->GetComponent<SpriteRenderer>()) plate->enabled = isShown;
    }
}

void blockScript::Clean() {
    Object().transform.localScale = {kCellScale, 0, kCellScale};
    isFree = true;
    score = 0;
    combo = 1;
    // Tested before number is reset: a cell at 0 or below keeps its path flags, label and fill.
    if (number > 0) {
        isPathEnd = false;
        isPathStart = false;
        number = 0;
        Part(numText, "label").SetText("");
        Part(mainRend, "fill").color = Controller(main).EmptyCellColour();
    }
}

void blockScript::SetNumber(int num) {
    number = num;
    Part(numText, "label").SetText(std::to_string(num));
    // A number outside 2..2048 has no colour: FillColour refuses it (the caller's frame logs it).
    Part(mainRend, "fill").color = Controller(main).FillColour(num);
    // Needs no Part check, since SetText above has already thrown on a missing label.
    numText->color = Controller(main).NumberTextColour(num);
}

}  // namespace mt
