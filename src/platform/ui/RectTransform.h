#pragma once
// The rectangle of a UI object inside its parent's: anchors (fractions of the parent),
// pivot (fraction of its own size), anchored position (pivot from the anchors) and
// size delta (size beyond the anchors' span). Units are canvas pixels, y up.
//
// The object's Transform local position mirrors the pivot's place in the parent (so
// world positions of UI objects are canvas pixels, origin bottom-left). Code that
// moves the Transform (drags, tweens) moves the anchored position by the same amount.
#include <array>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace pelomir::platform {

class Canvas;

class RectTransform : public Component {
public:
    Vec2 AnchorMin{0.5f, 0.5f};
    Vec2 AnchorMax{0.5f, 0.5f};
    Vec2 Pivot{0.5f, 0.5f};
    Vec2 AnchoredPosition;
    Vec2 SizeDelta{100, 100};

    // The rectangle in its own space (pivot at the origin), as of the last layout.
    RectF Rect() const { return rect_; }
    // Own space -> screen pixels (origin top-left, y down), as of the last layout.
    const Affine2& LocalToScreen() const { return toScreen_; }
    Vec2 ScreenToLocal(Vec2 screen) const { return toScreen_.Inverse().Apply(screen); }
    // Corners on screen: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec2, 4> ScreenCorners() const;
    // Axis-aligned bounds on screen.
    RectF ScreenBounds() const;
    Vec2 ScreenCenter() const;

    // Lays out this object's chain from its canvas down, now (queries outside a frame).
    void Refresh();
    // Sets the anchors and pivot to a corner or edge without moving the rectangle's size.
    void SetRect(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size);
    Vec2 Size() const { return {rect_.w, rect_.h}; }

    // Layout step: given the parent's rectangle (parent space) and parent-to-screen matrix.
    void Apply(const RectF& parentRect, const Affine2& parentToScreen);
    // Layout step of a canvas root: the canvas gives its rectangle and matrix, so that
    // screen points map into the space its children's positions live in.
    void ApplyRoot(const RectF& rect, const Affine2& toScreen) {
        rect_ = rect;
        toScreen_ = toScreen;
    }

private:
    RectF rect_;
    Affine2 toScreen_;
    Vec2 written_;
    bool hasWritten_ = false;
};

// Parent space -> own space for a UI object's transform (position, z rotation, scale).
Affine2 LocalMatrix(Vec2 pivotInParent, const Transform& t);

}  // namespace pelomir::platform
