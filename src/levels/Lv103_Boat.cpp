/*
 * Turns the motion of the device into the tilt of a bottle, and starts or pauses three animations
 * as water begins or stops pouring. The first Update after each enable runs Begin, which chooses
 * between gyroscope and acceleration; later updates follow that choice. The drop objects' active
 * state then decides whether water is pouring.
 */
#include "levels/Lv103_Boat.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/input/Sensors.h"
#include "platform/tween/TweenAnimation.h"

namespace pelomir {
using namespace platform;

float Lv103_Boat::Turn(float start, float now) { return DeltaAngle(now, start); }

float Lv103_Boat::TiltAngle(float accelerationX) { return std::clamp(accelerationX, TILT_MIN, TILT_MAX) * TILT_DEGREES; }

// Every play of the level takes its own start attitude and begins dry.
void Lv103_Boat::OnEnable() {
    // Makes the next Update run Begin again.
    begun_ = false;
    pouring_ = false;
}

void Lv103_Boat::Begin() {
    begun_ = true;
    Sensors& sensors = Sensors::Current();
    gyroscope_ = sensors.SupportsGyroscope();
    // With fewer than two children the bottle is left as it is.
    if (SceneObject* b = transBottle.Get(); b && b->ChildCount() >= 2) {
        b->Child(0).SetActive(gyroscope_);
        b->Child(1).SetActive(!gyroscope_);
    }
    if (gyroscope_) {
        sensors.EnableGyroscope();
        // The attitude held now becomes the zero point for later turns.
        start_ = sensors.Attitude().EulerAngles().z;
    }
}

void Lv103_Boat::Update() {
    if (!begun_) Begin();
    Sensors& sensors = Sensors::Current();
    if (gyroscope_) {
        float turn = Turn(start_, sensors.Attitude().EulerAngles().z);
        if (SceneObject* c = transCircle.Get()) c->GetTransform().SetLocalEulerAngles({0, 0, turn});
        // The absolute value lets a turn to either side pour.
        if (SceneObject* d = transDropWater2.Get()) d->SetActive(std::abs(turn) > POUR_TURN);
    } else {
        // Readings outside the range hold the bottle at its end, not at a stale angle.
        float x = std::clamp(sensors.Acceleration().x, TILT_MIN, TILT_MAX);
        if (SceneObject* b = transBottle.Get(); b && b->ChildCount() >= 2)
            b->Child(1).GetTransform().SetLocalEulerAngles({0, 0, TiltAngle(x)});
        // In this mode only a tilt towards the low end pours.
        if (SceneObject* d = transDropWater1.Get()) d->SetActive(x <= TILT_POUR);
    }
    SceneObject* d1 = transDropWater1.Get();
    SceneObject* d2 = transDropWater2.Get();
    SetPouring((d1 && d1->ActiveSelf()) || (d2 && d2->ActiveSelf()));
}

void Lv103_Boat::SetPouring(bool pouring) {
    // Acts on a change only, so the animations are not restarted every frame.
    if (pouring == pouring_) return;
    pouring_ = pouring;
    for (auto* a : {animWater1.Get(), animWater2.Get(), animBoat.Get()}) {
        if (!a) continue;
        if (pouring) a->PlayForward();
        else a->Pause();
    }
}

}  // namespace pelomir
