#pragma once
// Charge and jump: Hold() sends the power pointer up its bar over two seconds, Release()
// makes the frog jump straight up with 1.5 x how far the pointer rose and puts the
// pointer back. One jump at a time.
#include "engine/EditorEvent.h"
#include "engine/TweenGlue.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace pelomir {

class Lv_Frog : public platform::Component, public IEventReceiver {
public:
    platform::Ref<platform::SceneObject> transPointer;
    platform::Ref<platform::SceneObject> transPowerBar;
    platform::Ref<platform::SceneObject> transFrog;
    bool IsThird = false;  // the pointer's rise follows the bar's y scale

    static constexpr float RISE = 2;             // local units of a full charge
    static constexpr float CHARGE_SECONDS = 2;
    static constexpr float POWER_PER_RISE = 1.5f;
    static constexpr float JUMP_SECONDS = 0.4f;

    void Hold();
    void Release();
    bool Jumping() const { return jumping_; }
    // Height of the last jump started, in the frog's local units.
    float JumpPower() const { return power_; }
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Jump(float power);
    void PutPointerBack();

    bool holding_ = false;
    bool jumping_ = false;
    float power_ = 0;
    float jumpT_ = 0;
    platform::Vec3 pointerStart_;
    platform::Vec3 frogStart_;
    Tween charge_, jump_;
};

}  // namespace pelomir
