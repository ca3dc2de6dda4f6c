/*
 * Builds screen objects in code. Ui creates an object with its rect; the other builders add
 * components to such an object and return the new component or object, so a caller can adjust it
 * further.
 */
#include "game/PlainUi.h"

#include "platform/ui/Canvas.h"

namespace pelomir::plainui {

using namespace platform;

SceneObject& Ui(const char* name, SceneObject* parent, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    SceneObject& o = SceneObject::Create(name, parent);
    o.AddComponent<RectTransform>().SetRect(aMin, aMax, pivot, pos, size);
    return o;
}

SceneObject& ScreenCanvas(const char* name, SceneObject* parent, int sortingOrder) {
    // Anchors from {0, 0} to {1, 1} with zero size stretch the rect over its whole parent; the
    // label in PillButton is laid out the same way.
    SceneObject& c = Ui(name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    c.AddComponent<Canvas>().SortingOrder = sortingOrder;
    auto& scaler = c.AddComponent<CanvasScaler>();
    scaler.ReferenceResolution = {720, 1280};
    scaler.Match = 0.5f;
    return c;
}

Text& Label(SceneObject& o, const std::string& s, int size, Color c, bool bold) {
    auto& t = o.AddComponent<Text>();
    t.Value = s;
    t.FontSize = size;
    t.Tint = c;
    t.Style = bold ? FontWeight::Bold : FontWeight::Regular;
    t.Alignment = TextAnchor::MiddleCenter;
    // Text takes no taps, so a label lying over a button leaves the tap to the button.
    t.RaycastTarget = false;
    return t;
}

Image& Panel(SceneObject& o, Color c, float radius, bool shadow) {
    auto& img = o.AddComponent<Image>();
    img.Tint = c;
    img.CornerRadius = radius;
    if (shadow) img.ShadowColor = SHADOW;
    return img;
}

Button& PillButton(SceneObject& parent, const char* name, const std::string& label, Vec2 anchor, Vec2 pos, Vec2 size,
                   Color c) {
    // One point serves as both anchors, so `size` is the button's own size and doesn't grow with
    // the parent.
    SceneObject& b = Ui(name, &parent, anchor, anchor, {0.5f, 0.5f}, pos, size);
    Panel(b, c, 24, true);
    auto& btn = b.AddComponent<Button>();
    SceneObject& l = Ui("Label", &b, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Label(l, label, 32, WHITE, true);
    return btn;
}

}  // namespace pelomir::plainui
