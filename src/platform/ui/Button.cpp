/*
 * Follows one pointer through press, exit, enter and release, and shows the state as a tint and a
 * change of scale. The handlers set pressed_ and inside_; Update then moves pressAmount_ towards
 * the matching end and scales from baseScale_. Clicks come in separately through Click or Press,
 * and reach the plain callbacks before the stream.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"

namespace pelomir::platform {

Graphic* Button::Target() const {
    if (TargetGraphic.IsSet()) return TargetGraphic.Get();
    return GetComponent<Graphic>();
}

bool Button::IsInteractable() const { return Interactable && Canvas::GroupsAllowInteraction(Owner()); }

void Button::ApplyTint() {
    Graphic* g = Target();
    if (!g) return;
    if (!IsInteractable())
        g->StateTint = DisabledColor;
    else if (pressed_ && inside_)
        g->StateTint = PressedColor;
    else
        g->StateTint = NormalColor;
}

void Button::OnEnable() { ApplyTint(); }

void Button::OnDisable() {
    pressed_ = inside_ = false;
    if (animating_) GetTransform().SetLocalScale(baseScale_);
    animating_ = false;
    pressAmount_ = 0;
    if (Graphic* g = Target()) g->StateTint = NormalColor;
}

void Button::PointerDown(PointerEvent& e) {
    if (!IsInteractable() || pressed_) return;
    pressed_ = inside_ = true;
    pointer_ = e.pointerId;
    // Taken only at rest: during the release animation the current scale is already altered, and
    // storing it would make the change build up over quick presses.
    if (!animating_) baseScale_ = GetTransform().LocalScale();
    animating_ = true;
    ApplyTint();
}

void Button::PointerUp(PointerEvent& e) {
    if (!pressed_ || e.pointerId != pointer_) return;
    pressed_ = false;
    ApplyTint();
}

void Button::PointerExit(PointerEvent& e) {
    if (e.pointerId != pointer_) return;
    // pressed_ stays set, so sliding back over the button shows it pressed again.
    inside_ = false;
    ApplyTint();
}

void Button::PointerEnter(PointerEvent& e) {
    if (e.pointerId != pointer_) return;
    inside_ = true;
    ApplyTint();
}

void Button::Click(PointerEvent&) { Press(); }

void Button::Press() {
    if (!IsInteractable()) return;
    clicked_.Emit();
    onClick_.OnNext(rx::Unit{});
}

void Button::Update() {
    // Repeated here because Interactable or a canvas group can change without a pointer event.
    ApplyTint();
    if (!animating_) return;
    float target = pressed_ && inside_ ? 1.0f : 0.0f;
    // With PressSeconds 0.08, a frame of 0.016 s covers a fifth of the way; zero or less jumps at
    // once.
    float step = PressSeconds > 0 ? Time::Current().UnscaledDeltaTime() / PressSeconds : 1.0f;
    pressAmount_ = target > pressAmount_ ? std::min(target, pressAmount_ + step) : std::max(target, pressAmount_ - step);
    float f = 1 + (PressScale - 1) * pressAmount_;
    // A press scale of 1 leaves the scale to others (a panel's own press motion).
    if (PressScale != 1) GetTransform().SetLocalScale({baseScale_.x * f, baseScale_.y * f, baseScale_.z});
    // The exact comparison works because std::max above stops the release at 0.
    if (pressAmount_ == 0 && !pressed_) animating_ = false;
}

}  // namespace pelomir::platform
