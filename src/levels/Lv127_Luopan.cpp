#include "levels/Lv127_Luopan.h"

#include <algorithm>
#include <cmath>

#include "engine/NodeController.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Sensors.h"

namespace pelomir {
using namespace platform;

float Lv127_Luopan::NeedleAngle(float start, float turn) { return WrapAngle(start - turn); }

float Lv127_Luopan::TiltAngle(float accelerationX) {
    return std::clamp(accelerationX, TILT_MIN, TILT_MAX) * TILT_DEGREES;
}

// A stopped or pointed compass from an earlier play runs again when its level starts.
void Lv127_Luopan::OnEnable() {
    begun_ = false;
    stopped_ = false;
    pointed_ = false;
}

void Lv127_Luopan::Stop() { stopped_ = true; }

void Lv127_Luopan::Update() {
    if (stopped_) return;
    SceneObject* pointer = transPointer.Get();
    if (!pointer) return;
    Sensors& sensors = Sensors::Current();
    if (!begun_) {
        begun_ = true;
        gyroscope_ = sensors.SupportsGyroscope();
        if (gyroscope_) sensors.EnableGyroscope();
        start_ = pointer->GetTransform().LocalEulerAngles().z;
    }
    float z = gyroscope_ ? NeedleAngle(start_, sensors.Attitude().EulerAngles().z) : TiltAngle(sensors.Acceleration().x);
    pointer->GetTransform().SetLocalEulerAngles({0, 0, z});
    // The tilt fallback only sways within 0..50 degrees: it cannot be aimed, so it never counts.
    if (gyroscope_ && !pointed_ && std::abs(DeltaAngle(z, targetAngle)) <= tolerance) {
        pointed_ = true;
        if (NodeController* nc = ncPointed.Get()) nc->CheckCompletion();
    }
}

bool Lv127_Luopan::InvokeMethod(std::string_view method, const EventCall&) {
    if (method != "Stop") return false;
    Stop();
    return true;
}

}  // namespace pelomir
