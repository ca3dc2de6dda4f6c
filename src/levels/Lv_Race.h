#pragma once
// The rabbit and the turtle: their runs are the authored tweens on `transRabbit` and
// `transTurtle`; the level's events start the race and stop, restart or end the rabbit.
#include "engine/EditorEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir::platform::tween {
class TweenAnimation;
}

namespace pelomir {

class Lv_Race : public platform::Component, public IEventReceiver {
public:
    platform::Ref<platform::SceneObject> transRabbit;
    platform::Ref<platform::SceneObject> transTurtle;

    void StartRace();
    void StopRabbit();
    void ContinueRabbit();
    void KillRabiit();
    bool RabbitOut() const { return rabbitOut_; }
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

protected:
    void OnEnable() override;
    void OnStart() override;

private:
    void Take();
    platform::Ref<platform::tween::TweenAnimation> rabbit_, turtle_;
    bool taken_ = false;
    bool rabbitOut_ = false;  // its run was killed: it does not run again this play
};

}  // namespace pelomir
