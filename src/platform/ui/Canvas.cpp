/*
 * Lays out and draws a UI tree from its outermost enabled canvas. Draw calls Layout, which fixes
 * the root's size and matrix in ApplyRoot and then walks the subtree, filling entries_ and
 * targets_ in hierarchy order; Draw then paints entries_. Both lists hold raw pointers and stay as
 * they are until the next Layout. Enabled canvases register in a list kept by the current Context,
 * from which CanvasesFrontToBack picks the roots.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace pelomir::platform {

namespace {
struct CanvasList {
    std::vector<Canvas*> canvases;
};
CanvasList& Canvases() { return Context::Current().Service<CanvasList>(); }

// A disabled canvas above does not count, so the inner one then acts as a root.
bool HasCanvasAbove(const SceneObject& o) {
    for (SceneObject* p = o.Parent(); p; p = p->Parent())
        if (auto* c = p->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) return true;
    return false;
}

Vec2 ScreenSize() {
    RenderSystem* rs = RenderSystem::CurrentOrNull();
    return rs ? rs->ScreenSize() : Vec2{static_cast<float>(CANVAS_WIDTH), static_cast<float>(CANVAS_HEIGHT)};
}

// Rounds outwards so that partly covered pixels stay inside: x 10.4 with width 5.2 spans 10 to 16,
// a width of 6.
RectI ToClip(const RectF& r) {
    int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    int x1 = static_cast<int>(std::ceil(r.x + r.w)), y1 = static_cast<int>(std::ceil(r.y + r.h));
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

float CanvasScaler::ScaleFactor(Vec2 screen) const {
    if (ReferenceResolution.x <= 0 || ReferenceResolution.y <= 0) return 1;
    // Blends the two ratios as logarithms, so a doubled width and a halved height cancel out at
    // Match 0.5. A 1440x1280 screen against 720x1280 gives lw 1 and lh 0, hence 2^0.5, about 1.41.
    float lw = std::log2(screen.x / ReferenceResolution.x), lh = std::log2(screen.y / ReferenceResolution.y);
    return std::exp2(lw + (lh - lw) * Clamp01(Match));
}

std::vector<Canvas*> CanvasesFrontToBack() {
    std::vector<Canvas*> out;
    for (Canvas* c : Canvases().canvases)
        if (!HasCanvasAbove(c->Owner())) out.push_back(c);
    // Later-enabled canvases of equal order are on top, as in drawing.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->SortingOrder < b->SortingOrder; });
    // Reversing the stable result also puts the later of two equal canvases first.
    std::reverse(out.begin(), out.end());
    return out;
}

void Canvas::OnEnable() { Canvases().canvases.push_back(this); }
void Canvas::OnDisable() {
    if (Context* c = Context::CurrentOrNull())
        if (auto* l = c->Find<CanvasList>()) std::erase(l->canvases, this);
}

void Canvas::ApplyRoot() {
    Vec2 screen = ScreenSize();
    auto* scaler = GetComponent<CanvasScaler>();
    scale_ = scaler ? scaler->ScaleFactor(screen) : 1.0f;
    size_ = screen / scale_;
    Transform& t = GetTransform();
    t.SetLocalPosition({screen.x * 0.5f, screen.y * 0.5f, 0});
    t.SetLocalScale({scale_, scale_, 1});
    // The origin is in the middle: a 720x1280 canvas at scale 1 spans x -360 to 360. The matrix
    // below applies from right to left, so the point (0, 100) goes to (360, 740) and, after the
    // flip, to (360, 540).
    rootRect_ = {-size_.x * 0.5f, -size_.y * 0.5f, size_.x, size_.y};
    // Canvas space (y up, origin at its centre) -> screen (y down, origin top-left).
    rootToScreen_ = Affine2{1, 0, 0, -1, 0, screen.y} * Affine2::Translate(screen * 0.5f) * Affine2::Scale({scale_, scale_});
    if (auto* rt = GetComponent<RectTransform>()) {
        rt->SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, size_);
        rt->ApplyRoot(rootRect_, rootToScreen_);
    }
}

// Places one object from its parent's stored rectangle and matrix, so the ancestors have to be up
// to date first. For a child of a root canvas that means ApplyRoot has run.
void Canvas::LayoutOne(SceneObject& o) {
    SceneObject* p = o.Parent();
    auto* rt = o.GetComponent<RectTransform>();
    if (!rt || !p) return;
    auto* prt = p->GetComponent<RectTransform>();
    auto* pc = p->GetComponent<Canvas>();
    if (pc && !HasCanvasAbove(*p)) {
        rt->Apply(pc->rootRect_, pc->rootToScreen_);
    } else if (prt) {
        rt->Apply(prt->Rect(), prt->LocalToScreen());
    }
}

bool Canvas::GroupsAllowInteraction(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->Parent()) {
        auto* g = p->GetComponent<CanvasGroup>();
        if (!g || !g->IsActiveAndEnabled()) continue;
        // Tested before IgnoreParentGroups ends the climb, so a group that ignores its parents can
        // still forbid interaction itself.
        if (!g->Interactable) return false;
        if (g->IgnoreParentGroups) break;
    }
    return true;
}

float Canvas::GroupAlpha(const SceneObject& o) {
    float a = 1;
    for (const SceneObject* p = &o; p; p = p->Parent()) {
        auto* g = p->GetComponent<CanvasGroup>();
        if (!g || !g->IsActiveAndEnabled()) continue;
        a *= g->Alpha;
        if (g->IgnoreParentGroups) break;
    }
    return a;
}

void Canvas::Layout() {
    ApplyRoot();
    entries_.clear();
    targets_.clear();
    Walk(Owner(), rootRect_, rootToScreen_, State{}, true);
}

// st is passed by value, so what a group or mask changes reaches the descendants but not the
// siblings.
void Canvas::Walk(SceneObject& o, const RectF& parentRect, const Affine2& parentToScreen, State st, bool isRoot) {
    RectF rect = parentRect;
    Affine2 m = parentToScreen;
    if (isRoot) {
        rect = rootRect_;
        m = rootToScreen_;
    } else if (auto* rt = o.GetComponent<RectTransform>()) {
        rt->Apply(parentRect, parentToScreen);
        rect = rt->Rect();
        m = rt->LocalToScreen();
    } else {
        // A plain object inside a canvas: moved by its transform, sized like its parent.
        Vec3 lp = o.GetTransform().LocalPosition();
        m = parentToScreen * LocalMatrix({lp.x, lp.y}, o.GetTransform());
        // Shifting the rectangle back by lp cancels the move in m, so without rotation or scale
        // the object covers its parent's area: parent x -360 and lp.x 100 give -460, which m
        // brings back to -360.
        rect = {parentRect.x - lp.x, parentRect.y - lp.y, parentRect.w, parentRect.h};
    }
    if (auto* g = o.GetComponent<CanvasGroup>(); g && g->IsActiveAndEnabled()) {
        if (g->IgnoreParentGroups) st.alpha = 1, st.interactable = true, st.blocks = true;
        st.alpha *= g->Alpha;
        st.interactable = st.interactable && g->Interactable;
        st.blocks = st.blocks && g->BlocksRaycasts;
    }
    auto* mask = o.GetComponent<Mask>();
    bool masking = mask && mask->IsActiveAndEnabled();
    for (size_t i = 0; i < o.ComponentCount(); ++i) {
        auto* gr = dynamic_cast<Graphic*>(&o.ComponentAt(i));
        if (!gr || !gr->IsActiveAndEnabled()) continue;
        if (!masking || mask->ShowMaskGraphic) entries_.push_back({gr, rect, m, st.alpha, st.clip});
        // Does not depend on the line above: a mask graphic that is not drawn can still take
        // pointer hits.
        if (gr->RaycastTarget && st.blocks) targets_.push_back({gr, &o, m.Inverse(), rect, st.clip, st.interactable});
    }
    // Comes after the object's own graphics, which keep the clip from above; the children get the
    // intersection. A rotated rectangle is clipped to the upright box around its four corners.
    if (masking) {
        RectF b;
        Vec2 c[4] = {m.Apply({rect.x, rect.y}), m.Apply({rect.x + rect.w, rect.y}),
                     m.Apply({rect.x + rect.w, rect.y + rect.h}), m.Apply({rect.x, rect.y + rect.h})};
        float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
        for (auto& p : c) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        b = {x0, y0, x1 - x0, y1 - y0};
        RectI clip = ToClip(b);
        st.clip = st.clip ? RectI::Intersect(*st.clip, clip) : clip;
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        SceneObject& ch = o.Child(i);
        if (ch.ActiveSelf()) Walk(ch, rect, m, st, false);
    }
}

void Canvas::Draw(DrawContext& ctx) {
    if (HasCanvasAbove(Owner())) return;  // drawn by the outer canvas
    Layout();
    std::optional<RectI> saved = ctx.list.Clip();
    for (const Entry& e : entries_) {
        if (e.alpha <= 0) continue;
        ctx.list.SetClip(e.clip);
        e.graphic->Populate(ctx, GraphicState{e.rect, e.toScreen, e.alpha, SortingOrder});
    }
    // The loop leaves the last entry's clip set, so the one found on entry is put back.
    ctx.list.SetClip(saved);
}

}  // namespace pelomir::platform
