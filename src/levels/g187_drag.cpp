/*
 * Leans `tr` toward a finger that pressed the object and then left it. The pointer handlers only
 * record flags and a position; Update derives the pull from them, calls SetPulling when it
 * changes, and turns `tr` each frame while it lasts.
 */
#include "levels/g187_drag.h"

#include "blocks/touch/PointerSpace.h"
#include "engine/TweenGlue.h"
#include "levels/LevelAngles.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/tween/TweenAnimation.h"

namespace pelomir {
using namespace platform;

// The vector runs from the pointer to tr, so it needs 180 to turn it round and 90 less because the
// up side does the pointing: together + 90.
float g187_drag::LeanAngle(Vec3 trWorld, Vec3 pointerWorld) {
    return WrapAngle(DirectionAngle({trWorld.x - pointerWorld.x, trWorld.y - pointerWorld.y}) + 90);
}

void g187_drag::PointerDown(PointerEvent& e) {
    pressed_ = true;
    inside_ = true;
    pointerId_ = e.pointerId;
    pointer_ = e.position;
}

void g187_drag::PointerUp(PointerEvent&) { pressed_ = false; }
void g187_drag::PointerEnter(PointerEvent&) { inside_ = true; }
void g187_drag::PointerExit(PointerEvent& e) {
    inside_ = false;
    pointer_ = e.position;
}

void g187_drag::Update() {
    bool pull = pressed_ && !inside_;
    // Only on a change: calling it each frame would keep restarting the stretch tween.
    if (pull != pulling_) SetPulling(pull);
    if (!pull) return;
    SceneObject* t = tr.Get();
    if (!t) return;
    // When the touch is not found, the position last recorded by a handler stands in.
    if (const Touch* touch = Input::Current().FindTouch(pointerId_)) pointer_ = touch->position;
    Vec3 pivot = t->GetTransform().Position(), finger = PointerToWorld(*t, pointer_);
    float dx = finger.x - pivot.x, dy = finger.y - pivot.y;
    // Compares squares, so no root is needed; with MinPull at 0 nothing is skipped.
    if (dx * dx + dy * dy < MinPull * MinPull) return;
    float angle = LeanAngle(pivot, finger);
    // An angle outside the range is dropped, not clamped: tr keeps its last lean.
    if (AngleWithin(angle, AngleMinMax)) {
        Vec3 e = t->GetTransform().LocalEulerAngles();
        t->GetTransform().SetLocalEulerAngles({e.x, e.y, angle});
    }
}

// Leaning or easing back: the authored tween plays or holds, tr stretches or settles.
// Its z scale is kept: a flat z would leave the transform with no inverse.
void g187_drag::SetPulling(bool on) {
    pulling_ = on;
    SceneObject* t = tr.Get();
    if (!t) return;
    if (auto* a = t->GetComponent<tween::TweenAnimation>()) {
        if (on) a->PlayForward();
        else a->Pause();
    }
    Vec3 to = on ? Vec3{0.9f, 1.1f, 0} : Vec3{1, 1, 0};
    to.z = t->GetTransform().LocalScale().z;
    if (stretch_.IsValid()) stretch_.Kill();  // a quick back-and-forth never leaves two fighting
    stretch_ = TweenLocalScale(*t, to, LEAN_SECONDS, Ease::OutQuad);
}

void g187_drag::OnDisable() {
    pressed_ = false;
    // Update is not there to notice the release, so the pull is ended here.
    if (pulling_) SetPulling(false);
}

}  // namespace pelomir
