/*
 * Moves objects with the pointer inside optional limits, and swaps two items on drop. Each drag
 * stores the gap between object and pointer at its start and adds it to later pointer positions,
 * so the start callback must come before the moves. Limits are measured from a position remembered
 * when the object starts or is created, not from where a drag began. The check and the stop action
 * work through the triggers' isDragging and bStopDrag flags.
 */
#include "blocks/touch/UIDragTrigger.h"

#include <algorithm>

#include "blocks/touch/PointerSpace.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider2D.h"

namespace pelomir {
using namespace platform;

namespace {
Vec3 Clamp(Vec3 p, Vec3 old, const RectOffset& r, float unit) {
    // From old.x 360, left 100 and right 50 allow 260..410 with unit 1. std::clamp needs low <=
    // high, so left + right and bottom + top must not be negative.
    p.x = std::clamp(p.x, old.x - r.left * unit, old.x + r.right * unit);
    p.y = std::clamp(p.y, old.y - r.bottom * unit, old.y + r.top * unit);
    return p;
}
void Run(const Ref<NodeController>& nc) {
    if (auto* n = nc.Get()) n->CheckCompletion();
}
}  // namespace

// ---- UIDragTrigger ----

void UIDragTrigger::OnStart() {
    // Must come before the read below, or vecOld could miss the rectangle's real place.
    SettleLayout(Owner());
    vecOld = GetTransform().Position();
}

void UIDragTrigger::BeginDrag(PointerEvent& e) {
    isDragging = true;
    Vec3 p = PointerToWorld(Owner(), e.position);
    // Object at x 300, pointer at 310: the offset is -10, so a pointer at 350 puts it at 340. The
    // pointer's z is 0, so the offset also carries the object's depth.
    vecOffset = GetTransform().Position() - p;
    Run(ncBeginDrag);
}

void UIDragTrigger::Drag(PointerEvent& e) {
    // Only the movement stops; begin and end still set isDragging and run their nodes. If cleared
    // in mid-drag, the next move goes straight to the pointer plus the old offset.
    if (bStopDrag) return;
    Vec3 p = PointerToWorld(Owner(), e.position) + vecOffset;
    if (bUseLimitRect) p = Clamp(p, vecOld, limitRect, LimitUnit(Owner()));
    GetTransform().SetPosition(p);
}

void UIDragTrigger::EndDrag(PointerEvent&) {
    isDragging = false;
    Run(ncEndDrag);
}

// ---- UIDragTriggerLocal ----

void UIDragTriggerLocal::OnCreate() {
    SettleLayout(Owner());
    vecOld = GetTransform().LocalPosition();
}

void UIDragTriggerLocal::BeginDrag(PointerEvent& e) {
    isDragging = true;
    Vec3 p = PointerToParentLocal(Owner(), e.position);
    vecOffset = GetTransform().LocalPosition() - p;
    Run(ncBeginDrag);
    InvokeEvent(OnBeginEvent);
}

void UIDragTriggerLocal::Drag(PointerEvent& e) {
    if (bStopDrag) return;
    Vec3 p = PointerToParentLocal(Owner(), e.position) + vecOffset;
    if (bUseLimitRect) p = Clamp(p, vecOld, limitRect, 1.0f);
    GetTransform().SetLocalPosition(p);
}

void UIDragTriggerLocal::EndDrag(PointerEvent&) {
    isDragging = false;
    Run(ncEndDrag);
    InvokeEvent(OnEndEvent);
}

bool UIDragTriggerLocal::InvokeMethod(std::string_view method, const EventCall& call) {
    if (method == "SetLimit") SetLimit(call.Bool);
    else if (method == "SetStopDrag") SetStopDrag(call.Bool);
    else return false;
    return true;
}

// ---- SpriteDragTrigger ----

void SpriteDragTrigger::OnStart() {
    SettleLayout(Owner());
    vecOld = GetTransform().Position();
}

void SpriteDragTrigger::PointerDown(PointerEvent& e) {
    vecOffset = GetTransform().Position() - PointerToWorld(Owner(), e.position);
}

void SpriteDragTrigger::Drag(PointerEvent& e) {
    Vec3 p = PointerToWorld(Owner(), e.position) + vecOffset;
    if (bUseLimitRect) p = Clamp(p, vecOld, limitRect, LimitUnit(Owner()));
    GetTransform().SetPosition(p);
}

// ---- checks and actions ----

bool UIDraggingCheck::Check() {
    // A set first reference decides alone; the second is read only when the first is not set.
    if (UiDragTrigger.IsSet()) return UiDragTrigger && UiDragTrigger->isDragging;
    if (UIDragTriggerLocal_.IsSet()) return UIDragTriggerLocal_ && UIDragTriggerLocal_->isDragging;
    return false;
}

void StopDragAction::OnComplete() {
    if (SceneObject* t = transTarget.Get()) {
        if (auto* box = t->GetComponent<BoxCollider2D>()) box->SetEnabled(!bStop);
        if (auto* d = t->GetComponent<UIDragTrigger>()) d->bStopDrag = bStop;
        if (auto* d = t->GetComponent<UIDragTriggerLocal>()) d->bStopDrag = bStop;
    }
    FinishActing = true;
}

// ---- SwitchPosItem ----

void SwitchPosItem::OnCreate() {
    SettleLayout(Owner());
    posOld = GetTransform().Position();
    // Pointing at its own object means nothing lies under it.
    transTarget = Ref<SceneObject>(&Owner());
}

void SwitchPosItem::BeginDrag(PointerEvent&) { posOld = GetTransform().Position(); }
void SwitchPosItem::EndDrag(PointerEvent&) { Switch(); }

void SwitchPosItem::OnTriggerEnter2D(Collider2D& other) { transTarget = Ref<SceneObject>(&other.Owner()); }

void SwitchPosItem::OnTriggerExit2D(Collider2D& other) {
    // Leaving an older item must not clear a newer one: after entering A, then B, leaving A keeps
    // B.
    if (transTarget.Get() == &other.Owner()) transTarget = Ref<SceneObject>(&Owner());
}

void SwitchPosItem::Switch() {
    SceneObject* other = transTarget.Get();
    if (!other || other == &Owner()) {
        // Nothing under it (or the other item is gone): back to where the drag began.
        transTarget = Ref<SceneObject>(&Owner());
        GetTransform().SetPosition(posOld);
        return;
    }
    Vec3 there = other->GetTransform().Position();
    GetTransform().SetPosition(there);
    // The other item goes to where the drag began, not to the drop point: dragged from x 100 onto
    // one at 300, they end at 300 and 100.
    other->GetTransform().SetPosition(posOld);
}

bool SwitchPosItem::InvokeMethod(std::string_view method, const EventCall&) {
    if (method != "Switch") return false;
    Switch();
    return true;
}

void MoveLimit::Update() {
    Vec3 p = GetTransform().LocalPosition();
    // Sorted because std::clamp needs the lower bound first, so the pair may be given in either
    // order.
    p.x = std::clamp(p.x, std::min(MinMaxX.x, MinMaxX.y), std::max(MinMaxX.x, MinMaxX.y));
    p.y = std::clamp(p.y, std::min(MinMaxY.x, MinMaxY.y), std::max(MinMaxY.x, MinMaxY.y));
    GetTransform().SetLocalPosition(p);
}

}  // namespace pelomir
