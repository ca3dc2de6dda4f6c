#pragma once
// Press and hold to drink: while its object is held, `body` fills up (y scale toward 1)
// and `red` grows opaque, both over `time` seconds; a full body completes `Nc`, once.
// drinkBlood() is a single sip, check() completes `Nc` if the body is already full.
#include "engine/EditorEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace pelomir::platform {
class Image;
}

namespace pelomir {
class NodeController;

class g140_anim : public platform::Component,
                  public IEventReceiver,
                  public platform::PointerDownHandler,
                  public platform::PointerUpHandler {
public:
    platform::Ref<platform::SceneObject> body;
    platform::Ref<platform::Image> red;
    float time = 1;  // seconds of holding from empty to full
    platform::Ref<NodeController> Nc;

    static constexpr float SIP_SCALE = 0.012f;
    static constexpr float SIP_ALPHA = 0.02f;

    void drinkBlood();
    void check();
    bool Completed() const { return completed_; }
    void PointerDown(platform::PointerEvent& e) override;
    void PointerUp(platform::PointerEvent& e) override;
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Complete();
    bool pressed_ = false;
    bool completed_ = false;
};

}  // namespace pelomir
