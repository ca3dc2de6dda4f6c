#pragma once
// A bottle that pours the river for a boat. With a gyroscope the player turns the
// phone about the screen (steering-wheel style) and the bottle pours past 130 degrees
// from where the level began; without one the fallback bottle tips with the tilt.
// While either drop shows the water and the boat play; when it stops they pause.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir::platform::tween {
class TweenAnimation;
}

namespace pelomir {

class Lv103_Boat : public platform::Component {
public:
    static constexpr float POUR_TURN = 130;      // degrees from the start attitude
    static constexpr float TILT_MIN = -0.5f;     // the fallback's range of acceleration x
    static constexpr float TILT_MAX = 0;
    static constexpr float TILT_POUR = -0.4f;
    static constexpr float TILT_DEGREES = -100;  // per g

    platform::Ref<platform::SceneObject> transBottle;  // child 0: gyroscope bottle, child 1: tilt bottle
    platform::Ref<platform::SceneObject> transCircle;
    platform::Ref<platform::SceneObject> transDropWater1, transDropWater2;
    platform::Ref<platform::tween::TweenAnimation> animWater1, animWater2, animBoat;

    // Shortest signed turn from `start` to `now` (a 20 degree turn past 0 is 20, not 340).
    static float Turn(float start, float now);
    // The tilt bottle's angle for a reading, clamped into the fallback's range.
    static float TiltAngle(float accelerationX);
    bool Pouring() const { return pouring_; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Begin();
    void SetPouring(bool pouring);

    bool begun_ = false;
    bool gyroscope_ = false;
    float start_ = 0;  // the attitude's Euler z when this play began
    bool pouring_ = false;
};

}  // namespace pelomir
