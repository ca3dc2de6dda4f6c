#pragma once
// A shark chasing a swimmer along their authored tweens. The shark swims at four
// times its pace; whenever it comes within reach before the swimmer is 80 % of the
// way, the swimmer bursts ahead (four times) and the shark slows, for half a second.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir::platform::tween {
class TweenAnimation;
}

namespace pelomir {

class Lv104_Shark : public platform::Component {
public:
    static constexpr float FAST = 4;
    static constexpr float BURST_SECONDS = 0.5f;
    static constexpr float BURST_BEFORE = 0.8f;  // of the swimmer's way

    platform::Ref<platform::tween::TweenAnimation> shark, person;
    float catchDistance = 1;  // 2D world distance (canvas levels: pixels)

    bool Bursting() const { return burstLeft_ > 0; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    void SetSpeeds(float sharkSpeed, float personSpeed);

    bool begun_ = false;
    float burstLeft_ = 0;  // seconds until the speeds go back
};

}  // namespace pelomir
