#pragma once
// The engine's built-in components: what can be drawn, laid out, touched and clicked.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/function.h"
#include "math.h"
#include "rich_text.h"
#include "scene_object.h"

namespace mt {

// Named numeric properties read by the painter (the rounded square reads "_TL", "_TR", "_BR",
// "_BL", "_Invert" and "_Radius").
struct Material {
    std::string name;
    std::map<std::string, float> floats;
    float GetFloat(const std::string& key, float fallback = 0) const;
    void SetFloat(const std::string& key, float value);
    bool HasProperty(const std::string& key) const;
    // The same for a name written out in the code (its string is made here, not at each call).
    float GetFloat(const char* key, float fallback = 0) const;
    void SetFloat(const char* key, float value);
    bool HasProperty(const char* key) const;
};

// Something drawn: sprites, images and text share the draw order fields.
class Renderable {
public:
    virtual ~Renderable() = default;
    int sortingOrder = 0;
};

class SpriteRenderer : public ComponentOf<SpriteRenderer>, public Renderable {
public:
    std::string sprite = "square";  // the name of one of our vector sprites
    Color color = kWhite;
    Vec2 size{1, 1};                // in the object's local units

    // The material shared with every copy of the template (changes show on all of them).
    std::shared_ptr<Material> sharedMaterial;
    // This renderer's own copy of its material, made on first use.
    Material& MaterialInstance();
    // The material the painter reads (own copy if one was made, else the shared one).
    const Material* ActiveMaterial() const { return sharedMaterial.get(); }

    // A copy shares the template's material until it asks for its own.
    std::unique_ptr<Component> Clone() const override {
        auto copy = std::make_unique<SpriteRenderer>(*this);
        copy->hasInstance_ = false;
        return copy;
    }

private:
    bool hasInstance_ = false;
};

enum class TextAlign { Left, Center, Right };
// Where the text block sits on the label's origin: centred on it, or resting on it.
enum class TextVAlign { Middle, Bottom };

class TextLabel : public ComponentOf<TextLabel>, public Renderable {
public:
    Color color = kWhite;
    float fontSize = 0.5f;  // line height at 100 %, local units
    TextAlign align = TextAlign::Center;
    TextVAlign valign = TextVAlign::Middle;
    bool isBold = true;
    Vec2 boxSize{4, 1};     // the area the text is centred in

    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    void SetText(const char* text);  // a caption written out in the code
    // Lays the text out now (the engine does it for every changed label at the end of a frame).
    void ForceLayout();
    // As last laid out.
    int CharacterCount() const { return layout_.characterCount; }
    const RichTextLayout& Layout() const { return layout_; }
    bool IsLayoutDirty() const { return isDirty_; }
    void OnLayout() override {
        if (isDirty_) ForceLayout();
    }
    bool HasLayout() const override { return true; }

private:
    std::string text_;
    RichTextLayout layout_;
    bool isDirty_ = false;
};

enum class FillMethod { Horizontal, Vertical, Radial };

class UIImage : public ComponentOf<UIImage>, public Renderable {
public:
    std::string sprite = "square";
    Color color = kWhite;
    Vec2 size{1, 1};
    float fillAmount = 1;  // 0..1
    FillMethod fillMethod = FillMethod::Horizontal;
};

// Multiplies the alpha of everything below it.
class CanvasGroup : public ComponentOf<CanvasGroup> {
public:
    float alpha = 1;
};

// Sorts everything below it together at its own order.
class SortingGroup : public ComponentOf<SortingGroup> {
public:
    int sortingOrder = 0;
};

// Places the active children in reading order, one cell size apart, centred on its origin.
class GridLayout : public ComponentOf<GridLayout> {
public:
    Vec2 cellSize{1, 1};
    int columns = 1;
    void ForceLayout();
    // Lays out again only when the children, their active states, the cell size or the column
    // count changed since the last layout (so tweens may move a child between changes).
    void LayoutIfChanged();
    void OnLayout() override {
        if (enabled && Object().ActiveInHierarchy()) LayoutIfChanged();
    }
    bool HasLayout() const override { return true; }

private:
    std::vector<const SceneObject*> laidOut_;
    Vec2 laidOutCell_{-1, -1};
    int laidOutColumns_ = -1;
};

class BoxCollider2D : public ComponentOf<BoxCollider2D> {
public:
    Vec2 size{1, 1};
    Vec2 offset{0, 0};
    bool ContainsWorldPoint(Vec2 world) const;
    // Where the segment from `from` to `to` first meets the box, as a fraction 0..1 of the way.
    std::optional<float> IntersectSegment(Vec2 from, Vec2 to) const;
};

class UIButton : public ComponentOf<UIButton> {
public:
    bool isInteractable = true;
    std::vector<Function<void()>> onClick;
    void AddListener(Function<void()> listener) { onClick.push_back(std::move(listener)); }
    // Calls every listener; one that throws is logged and the rest still run.
    void Invoke();
};

// The alpha an object is drawn with: the product of every canvas group above it.
float GroupAlpha(const SceneObject& object);

}  // namespace mt
