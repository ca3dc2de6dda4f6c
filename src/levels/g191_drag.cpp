/*
 * Turns `tr` toward the held pointer and, when `stretching` is set, also sets its width to reach
 * that far. The handlers record the press and Update does the work each frame. OnStart remembers
 * the angle and width that the "reset" event puts back, so it has to run before a reset.
 */
#include "levels/g191_drag.h"

#include "blocks/touch/PointerSpace.h"
#include "levels/LevelAngles.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"

namespace pelomir {
using namespace platform;

// The vector runs from the pointer to tr, and the 180 turns it round to face the pointer.
float g191_drag::AimAngle(Vec3 trWorld, Vec3 pointerWorld) {
    return WrapAngle(DirectionAngle({trWorld.x - pointerWorld.x, trWorld.y - pointerWorld.y}) + 180);
}

void g191_drag::OnStart() {
    SceneObject* t = tr.Get();
    if (!t) return;
    startAngle_ = t->GetTransform().LocalEulerAngles().z;
    if (auto* rt = t->GetComponent<RectTransform>()) startWidth_ = rt->SizeDelta.x;
}

void g191_drag::PointerDown(PointerEvent& e) {
    pressed_ = true;
    pointerId_ = e.pointerId;
    pointer_ = e.position;
}

void g191_drag::PointerUp(PointerEvent&) { pressed_ = false; }
void g191_drag::OnDisable() { pressed_ = false; }

void g191_drag::Update() {
    SceneObject* t = tr.Get();
    if (!pressed_ || !t) return;
    if (const Touch* touch = Input::Current().FindTouch(pointerId_)) pointer_ = touch->position;
    Vec3 pointerWorld = PointerToWorld(*t, pointer_);
    float angle = AimAngle(t->GetTransform().Position(), pointerWorld);
    // Outside the range the angle stays as it was, but the width below still follows the pointer.
    if (AngleWithin(angle, AngleMinMax)) {
        Vec3 e = t->GetTransform().LocalEulerAngles();
        t->GetTransform().SetLocalEulerAngles({e.x, e.y, angle});
    }
    if (!stretching) return;
    auto* rt = t->GetComponent<RectTransform>();
    if (!rt) return;
    Vec3 from = t->GetTransform().LocalPosition();
    // Taken in the parent's space because LocalPosition is measured there too; the distance would
    // mean nothing otherwise.
    Vec3 to = PointerToParentLocal(*t, pointer_);
    // Width beyond what stretched anchors already give.
    float span = rt->AnchorMin.x == rt->AnchorMax.x ? 0 : rt->Size().x - rt->SizeDelta.x;
    // With stretched anchors SizeDelta is only what is added to the anchored width. At a size of
    // 300 and a SizeDelta of 100 the span is 200, so a distance of 500 sets 300.
    rt->SizeDelta.x = Vec2::Distance({from.x, from.y}, {to.x, to.y}) - span;
}

// Leaves pressed_ alone, so a finger still holding aims tr again on the next Update.
void g191_drag::reset() {
    SceneObject* t = tr.Get();
    if (!t) return;
    Vec3 e = t->GetTransform().LocalEulerAngles();
    t->GetTransform().SetLocalEulerAngles({e.x, e.y, startAngle_});
    if (auto* rt = t->GetComponent<RectTransform>()) rt->SizeDelta.x = startWidth_;
}

bool g191_drag::InvokeMethod(std::string_view method, const EventCall&) {
    if (method != "reset") return false;
    reset();
    return true;
}

}  // namespace pelomir
