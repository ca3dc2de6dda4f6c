#pragma once
// A pressable control: colour tint of its target graphic (normal, pressed, disabled),
// a press animation (scale down while held) and the click notice. Not interactable
// (itself or through a canvas group) means no click, and the disabled colour.
#include "platform/core/Signal.h"
#include "platform/rx/Subjects.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace pelomir::platform {

class Button : public Component,
               public PointerDownHandler,
               public PointerUpHandler,
               public ClickHandler,
               public PointerExitHandler,
               public PointerEnterHandler {
public:
    bool Interactable = true;
    Ref<Graphic> TargetGraphic;  // unset: the graphic on the button's object
    Color NormalColor = Color::White();
    Color PressedColor{0.92f, 0.92f, 0.92f, 1};  // 8 % darker
    Color DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float PressScale = 0.94f;
    float PressSeconds = 0.08f;

    // A value for every accepted click (the press released over the button).
    const rx::Observable<rx::Unit>& OnClick() const { return onClick_.AsObservable(); }
    // The same as a plain callback list (platform code below the streams' users).
    Signal<>& Clicked() { return clicked_; }
    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }
    // A click from code (scripts): raised only when interactable.
    void Press();

    void PointerDown(PointerEvent& e) override;
    void PointerUp(PointerEvent& e) override;
    void Click(PointerEvent& e) override;
    void PointerExit(PointerEvent& e) override;
    void PointerEnter(PointerEvent& e) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Graphic* Target() const;
    void ApplyTint();
    rx::Subject<rx::Unit> onClick_;
    Signal<> clicked_;
    bool pressed_ = false;  // held down
    bool inside_ = false;   // the finger is over it
    int pointer_ = -1;
    float pressAmount_ = 0;  // 0 released .. 1 fully pressed
    Vec3 baseScale_{1, 1, 1};
    bool animating_ = false;
};

}  // namespace pelomir::platform
