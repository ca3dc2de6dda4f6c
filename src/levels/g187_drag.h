#pragma once
// Pull away from it: while the object is held and the finger has left it, `tr` leans
// toward the finger (its up side points at it) within AngleMinMax, stretched a little
// and playing its authored tween; letting go or coming back inside eases it back.
#include "engine/TweenGlue.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace pelomir {

class g187_drag : public platform::Component,
                  public platform::PointerDownHandler,
                  public platform::PointerUpHandler,
                  public platform::PointerEnterHandler,
                  public platform::PointerExitHandler {
public:
    platform::Ref<platform::SceneObject> tr;
    platform::Vec2 AngleMinMax{0, 360};  // the z rotations allowed (x from, y to; wraps past 360)
    // A finger closer than this to tr's pivot (world units) leaves the lean as it is: right
    // beside the pivot the direction swings wildly with every pixel.
    float MinPull = 0;

    static constexpr float LEAN_SECONDS = 0.3f;

    bool Pulling() const { return pulling_; }
    // The z rotation that points tr's up side from `trWorld` at `pointerWorld`.
    static float LeanAngle(platform::Vec3 trWorld, platform::Vec3 pointerWorld);

    void PointerDown(platform::PointerEvent& e) override;
    void PointerUp(platform::PointerEvent& e) override;
    void PointerEnter(platform::PointerEvent& e) override;
    void PointerExit(platform::PointerEvent& e) override;

protected:
    void OnDisable() override;
    void Update() override;

private:
    void SetPulling(bool on);
    bool pressed_ = false;
    bool inside_ = false;
    bool pulling_ = false;
    int pointerId_ = 0;
    platform::Vec2 pointer_;  // canvas pixels
    Tween stretch_;
};

}  // namespace pelomir
