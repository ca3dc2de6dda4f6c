#pragma once
// A compass whose needle keeps its bearing while the phone turns: the needle's angle is
// its own start angle less the phone's turn (the gyroscope's Euler z, which this turns
// on itself). Without a gyroscope it swings with the tilt, clamped to its range.
// With a gyroscope, when the needle comes within `tolerance` of `targetAngle` (by the
// short way round), `ncPointed` runs once; `Stop()` holds the needle where it is.
#include "engine/EditorEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir {
class NodeController;

class Lv127_Luopan : public platform::Component, public IEventReceiver {
public:
    static constexpr float TILT_MIN = -0.5f;
    static constexpr float TILT_MAX = 0;
    static constexpr float TILT_DEGREES = -100;  // per g

    platform::Ref<platform::SceneObject> transPointer;
    platform::Ref<NodeController> ncPointed;
    float targetAngle = 0;  // local z of the needle, degrees
    float tolerance = 10;

    void Stop();
    bool Stopped() const { return stopped_; }
    // The needle's angle for a start angle and a phone turn, in (-180, 180].
    static float NeedleAngle(float start, float turn);
    static float TiltAngle(float accelerationX);
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    bool begun_ = false;
    bool stopped_ = false;
    bool pointed_ = false;
    bool gyroscope_ = false;
    float start_ = 0;
};

}  // namespace pelomir
