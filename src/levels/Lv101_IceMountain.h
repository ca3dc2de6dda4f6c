#pragma once
// The iceberg melts a tenth of its size with each call, over half a second.
#include "engine/EditorEvent.h"
#include "engine/TweenGlue.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace pelomir {

class Lv101_IceMountain : public platform::Component, public IEventReceiver {
public:
    static constexpr float STEP = 0.1f;      // scale lost per call, on every axis
    static constexpr float SECONDS = 0.5f;

    platform::Ref<platform::SceneObject> transIceMountain;

    // Calls made while a melt runs add up (each one takes its full tenth); the scale
    // stops at 0 rather than turning the iceberg inside out.
    void DoScale();
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

protected:
    void OnDestroy() override;

private:
    Tween melt_;
    platform::Vec3 target_;
};

}  // namespace pelomir
