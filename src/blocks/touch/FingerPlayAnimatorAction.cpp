/*
 * Turns touches into an animation position or a rotation, one step per run. The first action adds
 * the gesture's latest turn to a stored 0..1 time and shows that frame; the second points its
 * target at the first touch. Both set FinishActing even when a reference or touch is missing.
 */
#include "blocks/touch/FingerPlayAnimatorAction.h"

#include <algorithm>
#include <cmath>

#include "blocks/touch/PointerSpace.h"
#include "platform/animation/Animator.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Gestures.h"
#include "platform/input/Input.h"

namespace pelomir {
using namespace platform;

void FingerPlayAnimatorAction::OnCreate() {
    fCurTime = 0;
    if (Animator* a = animator.Get()) a->SetSpeed(0);  // frozen; only the fingers move it
}

void FingerPlayAnimatorAction::OnComplete() {
    RotateGesture* g = finger.Get();
    Animator* a = animator.Get();
    float d = g ? g->LastRotationStep() * DEGREES_PER_RADIAN : 0;
    if (d != 0 && a && a->IsActiveAndEnabled()) {
        // Negative turns move forward: -50 degrees add 0.1.
        fCurTime = std::clamp(fCurTime + d * TIME_PER_DEGREE, 0.0f, 1.0f);
        a->Play(stateName, -1, fCurTime);
    }
    // The clamp yields exactly 1.0 at the end, so plain equality works.
    if (fCurTime == 1.0f) InvokeEvent(OnCompleteEvent);
    FinishActing = true;
}

void RotateByFingerSwipeAction::OnComplete() {
    SceneObject* t = target.Get();
    const auto& touches = Input::Current().Touches();
    if (t && !touches.empty()) {
        Vec3 p = PointerToWorld(*t, touches.front().position);
        Vec3 pos = t->GetTransform().Position();
        float vx = p.x - pos.x, vy = p.y - pos.y;
        float len = std::sqrt(vx * vx + vy * vy);
        // A touch exactly on the target gives no direction: leave it as it is.
        if (len > 0) {
            vx /= len;
            vy /= len;
            // A touch straight to the right gives 90, one to the left -90.
            float a = std::acos(std::clamp(-vy, -1.0f, 1.0f)) * RAD2DEG;  // angle to (0, -1)
            t->GetTransform().SetLocalEulerAngles({0, 0, vx < 0 ? -a : a});
        }
    }
    FinishActing = true;
}

}  // namespace pelomir
