/*
 * Computes where a UI object sits in its parent and on screen. Apply turns the anchors, pivot,
 * position and size into an own-space rectangle and a matrix. The screen queries read only those
 * two stored results, so their answers are as old as the last layout. Refresh brings them up to
 * date by laying out the chain from the nearest canvas down, because a child needs its parent's
 * rectangle and matrix first.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace pelomir::platform {

// The rightmost factor acts first: a point is scaled, then turned about the pivot, then moved to
// the pivot's place in the parent.
Affine2 LocalMatrix(Vec2 pivotInParent, const Transform& t) {
    Vec3 s = t.LocalScale();
    Vec3 e = t.LocalEulerAngles();
    float rz = e.z;
    // A turn about x or y is seen straight on: the rectangle narrows with its cosine
    // (a card turned 90 degrees about y is edge-on).
    if (e.y != 0) s.x *= std::cos(e.y * DEG2RAD);
    if (e.x != 0) s.y *= std::cos(e.x * DEG2RAD);
    Affine2 m = Affine2::Translate(pivotInParent);
    if (rz != 0) m = m * Affine2::Rotate(rz);
    if (s.x != 1 || s.y != 1) m = m * Affine2::Scale({s.x, s.y});
    return m;
}

void RectTransform::Apply(const RectF& parentRect, const Affine2& parentToScreen) {
    Transform& t = GetTransform();
    // With 100 written and 130 found, AnchoredPosition.x grows by 30, so the layout below keeps
    // the move instead of undoing it.
    Vec3 lp = t.LocalPosition();
    // Someone moved the transform since the last layout: follow it.
    if (hasWritten_ && (lp.x != written_.x || lp.y != written_.y)) AnchoredPosition += Vec2{lp.x, lp.y} - written_;
    Vec2 aMin{parentRect.x + AnchorMin.x * parentRect.w, parentRect.y + AnchorMin.y * parentRect.h};
    Vec2 aMax{parentRect.x + AnchorMax.x * parentRect.w, parentRect.y + AnchorMax.y * parentRect.h};
    // Anchors at 0.25 and 0.75 of a 400-wide parent span 200, so a SizeDelta of -20 gives 180;
    // with equal anchors SizeDelta is the size itself.
    Vec2 size = aMax - aMin + SizeDelta;
    Vec2 pivotPos{aMin.x + (aMax.x - aMin.x) * Pivot.x + AnchoredPosition.x,
                  aMin.y + (aMax.y - aMin.y) * Pivot.y + AnchoredPosition.y};
    rect_ = {-Pivot.x * size.x, -Pivot.y * size.y, size.x, size.y};
    t.SetLocalPosition({pivotPos.x, pivotPos.y, lp.z});
    // Has to match the position just stored, or the next layout would take this write for a move
    // from outside.
    written_ = pivotPos;
    hasWritten_ = true;
    toScreen_ = parentToScreen * LocalMatrix(pivotPos, t);
}

std::array<Vec2, 4> RectTransform::ScreenCorners() const {
    return {toScreen_.Apply({rect_.x, rect_.y}), toScreen_.Apply({rect_.x, rect_.y + rect_.h}),
            toScreen_.Apply({rect_.x + rect_.w, rect_.y + rect_.h}), toScreen_.Apply({rect_.x + rect_.w, rect_.y})};
}

RectF RectTransform::ScreenBounds() const {
    auto c = ScreenCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 RectTransform::ScreenCenter() const { return toScreen_.Apply({rect_.x + rect_.w * 0.5f, rect_.y + rect_.h * 0.5f}); }

void RectTransform::SetRect(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size) {
    AnchorMin = anchorMin;
    AnchorMax = anchorMax;
    Pivot = pivot;
    AnchoredPosition = position;
    SizeDelta = size;
}

void RectTransform::Refresh() {
    // The chain from the canvas down to this object, each laid out in its parent.
    std::vector<SceneObject*> chain;
    for (SceneObject* o = &Owner(); o; o = o->Parent()) {
        chain.push_back(o);
        if (o->GetComponent<Canvas>()) break;
    }
    std::reverse(chain.begin(), chain.end());
    Canvas* canvas = chain.front()->GetComponent<Canvas>();
    // Without a canvas above, the last layout stays as it is.
    if (!canvas) return;
    canvas->ApplyRoot();
    for (size_t i = 1; i < chain.size(); ++i) Canvas::LayoutOne(*chain[i]);
}

}  // namespace pelomir::platform
