/*
 * Shows a long list through a few cells that are moved and refilled as the offset pos_ changes.
 * Drags, snaps, coasting and direct calls set the offset through Moved, which updates the cells
 * and then tells the listeners. UpdateCells works out which items are in view, retires the other
 * cells to pool_ and fills the gaps with cells from TakeCell. Update runs one motion at a time: a
 * snap, or else, when no finger drags, the elastic return or the coasting.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/log/Log.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace pelomir::platform {

namespace {
float OutCubic(float t) {
    float u = 1 - t;
    return 1 - u * u * u;
}
}  // namespace

void ScrollView::SetCellBinder(std::function<void(SceneObject&, int)> binder) {
    binder_ = std::move(binder);
    RefreshCells();
}

void ScrollView::SetItemCount(int n) {
    ItemCount = std::max(0, n);
    // Clamps the old offset to the new range and ends a snap or coasting; RefreshCells then
    // rebinds the cells even if the offset stayed the same.
    SetPosition(pos_);
    RefreshCells();
}

void ScrollView::RefreshCells() {
    for (auto& [i, r] : active_)
        if (SceneObject* c = r.Get()) Bind(*c, i);
    UpdateCells();
}

float ScrollView::ViewExtent() const {
    const RectTransform* rt = Content.Get() ? Content.Get() : GetComponent<RectTransform>();
    if (!rt) return 0;
    RectF r = rt->Rect();
    return Vertical ? r.h : r.w;
}

float ScrollView::MaxPosition() const {
    // Ten cells of 120 with spacing 10 take 10 * 130 - 10 = 1290, as no gap follows the last; a
    // 600 view leaves 690 to scroll.
    float total = ItemCount > 0 ? static_cast<float>(ItemCount) * Stride() - Spacing : 0;
    return std::max(0.0f, total - ViewExtent());
}

float ScrollView::NormalizedPosition() const {
    float m = MaxPosition();
    return m > 0 ? std::clamp(pos_ / m, 0.0f, 1.0f) : 0.0f;
}

int ScrollView::NearestIndex() const {
    if (ItemCount == 0 || Stride() <= 0) return 0;
    return std::clamp(static_cast<int>(std::lround(pos_ / Stride())), 0, ItemCount - 1);
}

SceneObject* ScrollView::CellFor(int index) const {
    auto it = active_.find(index);
    return it == active_.end() ? nullptr : it->second.Get();
}

void ScrollView::Moved(float p) {
    if (p == pos_) return;
    pos_ = p;
    UpdateCells();
    positionChanged_.Emit(NormalizedPosition());
}

void ScrollView::SetPosition(float p) {
    snapping_ = false;
    velocity_ = 0;
    Moved(std::clamp(p, 0.0f, MaxPosition()));
}

void ScrollView::SnapTo(float target, float seconds) {
    target = std::clamp(target, 0.0f, MaxPosition());
    velocity_ = 0;
    // A jump sends no SelectionChanged, since only a finished snap in Update does. Returning here
    // also keeps snapSeconds_ above zero for the division there.
    if (seconds <= 0) {
        snapping_ = false;
        Moved(target);
        return;
    }
    snapping_ = true;
    snapFrom_ = pos_;
    snapTo_ = target;
    snapT_ = 0;
    snapSeconds_ = seconds;
}

void ScrollView::ScrollTo(int index, float seconds) {
    if (ItemCount == 0) return;
    SnapTo(static_cast<float>(std::clamp(index, 0, ItemCount - 1)) * Stride(), seconds);
}

void ScrollView::OnStart() {
    if (SceneObject* t = CellTemplate.Get()) t->SetActive(false);
    // The rectangle is needed now: with a view extent of 0, UpdateCells would make no cells.
    if (RectTransform* rt = Content.Get() ? Content.Get() : GetComponent<RectTransform>()) rt->Refresh();
    UpdateCells();
}

SceneObject* ScrollView::TakeCell() {
    while (!pool_.empty()) {
        Ref<SceneObject> r = pool_.back();
        pool_.pop_back();
        if (SceneObject* c = r.Get()) return c;
    }
    SceneObject* tpl = CellTemplate.Get();
    if (!tpl) return nullptr;
    SceneObject* parent = Content.Get() ? &Content->Owner() : &Owner();
    auto r = Clone(*tpl, parent);
    if (!r) {
        LogError("ui", "{}: cell copy failed: {}", Owner().Path(), r.error());
        // Update asks for cells every frame, so dropping the template keeps a failed copy from
        // being tried and logged again each time.
        CellTemplate.Reset();
        return nullptr;
    }
    ++created_;
    (*r)->SetName(tpl->Name() + " (cell)");
    return *r;
}

void ScrollView::Place(SceneObject& cell, int index) {
    auto* rt = cell.GetComponent<RectTransform>();
    if (!rt) rt = &cell.AddComponent<RectTransform>();
    // Item 3 with stride 130 at offset 100 lies 290 past the view's start: 290 down from the top
    // edge, or right from the left.
    float offset = static_cast<float>(index) * Stride() - pos_;
    if (Vertical)
        rt->SetRect({0, 1}, {1, 1}, {0.5f, 1}, {0, -offset}, {0, CellExtent});
    else
        rt->SetRect({0, 0}, {0, 1}, {0, 0.5f}, {offset, 0}, {CellExtent, 0});
}

void ScrollView::Bind(SceneObject& cell, int index) {
    if (!CellLabelFormat.empty())
        if (Text* t = cell.GetComponentInChildren<Text>(true)) {
            std::string s = CellLabelFormat;
            std::string n = std::to_string(index + 1);
            // The search resumes after the inserted number; index 4 turns "Day {0}" into "Day 5".
            for (size_t at = s.find("{0}"); at != std::string::npos; at = s.find("{0}", at + n.size())) s.replace(at, 3, n);
            t->Value = s;
        }
    if (binder_) binder_(cell, index);
}

void ScrollView::UpdateCells() {
    if (!CellTemplate.Get() && active_.empty()) return;
    float view = ViewExtent();
    int first = 0, last = -1;
    if (ItemCount > 0 && Stride() > 0 && view > 0) {
        first = std::max(0, static_cast<int>(std::floor(pos_ / Stride())));
        // With stride 120 and a 600 view, offset 0 gives items 0 to 4; the 0.001 keeps out item 5,
        // which only touches the edge. Offset 60 gives 0 to 5.
        last = std::min(ItemCount - 1, static_cast<int>(std::floor((pos_ + view - 0.001f) / Stride())));
    }
    // Retiring first lets the cells that left serve the items that entered in the same pass.
    for (auto it = active_.begin(); it != active_.end();) {
        if (it->first < first || it->first > last || !it->second.Get()) {
            if (SceneObject* c = it->second.Get()) {
                c->SetActive(false);
                pool_.push_back(it->second);
            }
            it = active_.erase(it);
        } else {
            Place(*it->second, it->first);
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        if (active_.count(i)) continue;
        SceneObject* c = TakeCell();
        if (!c) return;
        Place(*c, i);
        Bind(*c, i);
        c->SetActive(true);
        active_[i] = Ref<SceneObject>(c);
    }
}

void ScrollView::BeginDrag(PointerEvent&) {
    dragging_ = true;
    snapping_ = false;
    velocity_ = 0;
}

void ScrollView::Drag(PointerEvent& e) {
    if (!dragging_) return;
    float scale = 1;
    if (auto* c = Owner().GetComponentInParent<Canvas>()) scale = c->ScaleFactor();
    float d = (Vertical ? -e.delta.y : e.delta.x) / scale;
    // Content follows the finger (up on screen = later items); half as much past an edge.
    float p = pos_ + (Vertical ? d : -d);
    // From -20, a further step of -10 would give -30, so it is halved to -25.
    if (p < 0 || p > MaxPosition()) p = pos_ + (Vertical ? d : -d) * 0.5f;
    float dt = std::max(1e-3f, Time::Current().UnscaledDeltaTime());
    float v = (p - pos_) / dt;
    velocity_ = velocity_ == 0 ? v : velocity_ * 0.5f + v * 0.5f;
    Moved(p);
}

void ScrollView::EndDrag(PointerEvent&) {
    dragging_ = false;
    if (Paged && Stride() > 0) {
        float page = pos_ / Stride();
        // From page 1.2 a slow release returns to 1, while a forward flick above 400 pixels per
        // second goes to 2.
        int target = static_cast<int>(std::lround(page));
        // A flick goes one page on even when the drag was short.
        if (std::fabs(velocity_) > 400) target = velocity_ > 0 ? static_cast<int>(std::ceil(page)) : static_cast<int>(std::floor(page));
        target = std::clamp(target, 0, std::max(0, ItemCount - 1));
        SnapTo(static_cast<float>(target) * Stride(), SnapSeconds);
        return;
    }
    if (!Inertia) velocity_ = 0;
}

void ScrollView::Update() {
    float dt = Time::Current().UnscaledDeltaTime();
    if (snapping_) {
        snapT_ = std::min(1.0f, snapT_ + dt / snapSeconds_);
        Moved(snapFrom_ + (snapTo_ - snapFrom_) * OutCubic(snapT_));
        if (snapT_ >= 1) {
            // Cleared before the signal, so a snap that a listener starts is kept.
            snapping_ = false;
            int sel = NearestIndex();
            if (sel != lastSelection_) {
                lastSelection_ = sel;
                selectionChanged_.Emit(sel);
            }
        }
    } else if (!dragging_) {
        float maxP = MaxPosition();
        if (pos_ < 0 || pos_ > maxP) {
            // Elastic edge: ease back inside.
            float bound = pos_ < 0 ? 0 : maxP;
            // At 60 frames per second k is 0.2, so 50 past the edge becomes 40, then 32.
            float k = std::min(1.0f, dt * 12);
            float p = pos_ + (bound - pos_) * k;
            if (std::fabs(p - bound) < 0.5f) p = bound;
            velocity_ = 0;
            Moved(p);
        } else if (velocity_ != 0) {
            float p = std::clamp(pos_ + velocity_ * dt, 0.0f, maxP);
            // Raising the rate to dt makes the slowing independent of the frame rate: 0.135 leaves
            // 1000 at about 367 after half a second.
            velocity_ *= std::pow(DecelerationRate, dt);
            if (std::fabs(velocity_) < 5 || p == 0 || p == maxP) velocity_ = 0;
            Moved(p);
        }
    }
    // Catches changes that bypass Moved, such as a resized view or ItemCount set directly.
    UpdateCells();
}

}  // namespace pelomir::platform
