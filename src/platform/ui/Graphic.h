#pragma once
// Something a canvas draws in its object's rectangle: images, texts, shapes. A graphic
// with RaycastTarget set also catches the pointer.
#include "platform/animation/AnimationTarget.h"
#include "platform/core/Component.h"
#include "platform/render/RenderSystem.h"

namespace pelomir::platform {

struct GraphicState {
    RectF rect;        // own space, y up, pivot at the origin
    Affine2 toScreen;  // own space -> screen pixels
    float alpha = 1;   // canvas groups multiplied in
    int order = 0;     // the canvas's sorting order
};

class Graphic : public Component, public AnimationTarget {
public:
    Color Tint = Color::White();  // the authored colour ("Color" in templates)
    bool RaycastTarget = true;

    // Multiplied into Tint when drawing (a button's colour transition).
    Color StateTint = Color::White();
    Color DrawColor(float alpha) const {
        return {Tint.r * StateTint.r, Tint.g * StateTint.g, Tint.b * StateTint.b, Tint.a * StateTint.a * alpha};
    }

    // Animation clips drive the authored colour.
    bool AnimGetColor(Color& c) const override { return c = Tint, true; }
    void AnimSetColor(Color c) override { Tint = c; }
    bool AnimGetAlpha(float& a) const override { return a = Tint.a, true; }
    void AnimSetAlpha(float a) override { Tint.a = a; }

    virtual void Populate(DrawContext& ctx, const GraphicState& s) = 0;
    // Point in own space; the default is the whole rectangle.
    virtual bool HitTest(Vec2 local, const RectF& rect) const { return Contains(rect, local); }

    static bool Contains(const RectF& r, Vec2 p) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }
    // Own space with y down from the rectangle's top-left (how text is laid out).
    static Affine2 TopLeftSpace(const GraphicState& s) {
        return s.toScreen * Affine2{1, 0, 0, -1, s.rect.x, s.rect.y + s.rect.h};
    }
};

}  // namespace pelomir::platform
