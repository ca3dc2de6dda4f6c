/*
 * Turns the length of a press into the height of a frog's jump. Hold and Release arrive as named
 * events through InvokeMethod: Hold starts a linear tween on the pointer, Release reads how far it
 * got, puts it back and hands the height to Jump. Pointer and frog each have a remembered start
 * position, which is where an interrupted motion is put back to.
 */
#include "levels/Lv_Frog.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

namespace pelomir {
using namespace platform;

void Lv_Frog::Hold() {
    SceneObject* p = transPointer.Get();
    if (!p) return;
    if (holding_) PutPointerBack();  // a second finger starts the charge over
    // Read after the put-back above, or a restarted charge would take the half-risen pointer as
    // its resting place.
    pointerStart_ = p->GetTransform().LocalPosition();
    float rise = RISE;
    if (IsThird)
        if (SceneObject* bar = transPowerBar.Get()) rise *= bar->GetTransform().LocalScale().y;
    holding_ = true;
    charge_ = TweenLocalMove(*p, pointerStart_ + Vec3{0, rise, 0}, CHARGE_SECONDS, Ease::Linear);
}

void Lv_Frog::Release() {
    if (!holding_) return;  // a release without a charge is no jump
    SceneObject* p = transPointer.Get();
    // Measured before PutPointerBack moves the pointer. Held for one of the two seconds, it has
    // risen 1 of 2 units and the frog jumps 1.5 high.
    float rose = p ? p->GetTransform().LocalPosition().y - pointerStart_.y : 0;
    PutPointerBack();
    if (!jumping_) Jump(POWER_PER_RISE * std::max(0.0f, rose));
}

void Lv_Frog::PutPointerBack() {
    holding_ = false;
    // Killed before the position is set, so that the tween cannot move the pointer off its start
    // again.
    if (charge_.IsValid()) charge_.Kill();
    if (SceneObject* p = transPointer.Get()) p->GetTransform().SetLocalPosition(pointerStart_);
}

// One hop that lands where it took off: a parabola of height `power` over JUMP_SECONDS.
void Lv_Frog::Jump(float power) {
    SceneObject* f = transFrog.Get();
    if (!f) return;
    power_ = power;
    jumping_ = true;
    jumpT_ = 0;
    frogStart_ = f->GetTransform().LocalPosition();
    Ref<Lv_Frog> self(this);
    Ref<SceneObject> frog(f);
    jump_ = tween::To<float>(
                f, [self] { return self ? self->jumpT_ : 1.0f; },
                [self, frog](float t) {
                    if (!self || !frog) return;
                    self->jumpT_ = t;
                    Vec3 s = self->frogStart_;
                    // The factor 4t(1 - t) is 0 at both ends and 1 at t = 0.5: with a power of 3
                    // the frog is 2.25 up at t = 0.25 and 3 up half way.
                    frog->GetTransform().SetLocalPosition({s.x, s.y + 4 * self->power_ * t * (1 - t), s.z});
                },
                1.0f, JUMP_SECONDS)
                .SetEase(Ease::Linear)
                .OnComplete([self, frog] {
                    if (!self) return;
                    if (frog) frog->GetTransform().SetLocalPosition(self->frogStart_);
                    self->jumping_ = false;
                });
}

// A new play of the level starts with no charge and the frog on the ground.
void Lv_Frog::OnEnable() {
    holding_ = false;
    jumping_ = false;
}

void Lv_Frog::OnDisable() {
    if (holding_) PutPointerBack();
    if (jumping_) {
        if (jump_.IsValid()) jump_.Kill();
        // Otherwise the next jump would record a spot in mid-air as its ground.
        if (SceneObject* f = transFrog.Get()) f->GetTransform().SetLocalPosition(frogStart_);
        jumping_ = false;
    }
}

bool Lv_Frog::InvokeMethod(std::string_view method, const EventCall&) {
    if (method == "Hold") Hold();
    else if (method == "Release") Release();
    else return false;
    return true;
}

}  // namespace pelomir
