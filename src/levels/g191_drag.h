#pragma once
// Aim by holding: while its object is held, `tr` turns to point (its +x side) at the
// finger within AngleMinMax and, with `stretching`, reaches exactly to it. reset() puts
// back the rotation and width `tr` had at the start.
#include "engine/EditorEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace pelomir {

class g191_drag : public platform::Component,
                  public IEventReceiver,
                  public platform::PointerDownHandler,
                  public platform::PointerUpHandler {
public:
    platform::Ref<platform::SceneObject> tr;
    platform::Vec2 AngleMinMax{0, 360};  // the z rotations allowed (x from, y to; wraps past 360)
    bool stretching = false;

    void reset();
    bool Pressed() const { return pressed_; }
    // The z rotation that points tr's +x side from `trWorld` at `pointerWorld`.
    static float AimAngle(platform::Vec3 trWorld, platform::Vec3 pointerWorld);

    void PointerDown(platform::PointerEvent& e) override;
    void PointerUp(platform::PointerEvent& e) override;
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

protected:
    void OnStart() override;
    void OnDisable() override;
    void Update() override;

private:
    bool pressed_ = false;
    int pointerId_ = 0;
    platform::Vec2 pointer_;  // canvas pixels
    float startAngle_ = 0;
    float startWidth_ = 0;
};

}  // namespace pelomir
