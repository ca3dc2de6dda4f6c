#pragma once
// A serve: with the ball touching the bat the point is won; otherwise the ball shoots
// away out of reach (no gravity, one push down) and can no longer be dragged.
#include "engine/EditorEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {
class Rigidbody2D;
}

namespace pelomir {
class NodeController;
class TriggerEnterSetup;
class UIDragTrigger;

class Lv109_PingPong : public platform::Component, public IEventReceiver {
public:
    platform::Ref<TriggerEnterSetup> batTrigger;  // reports the ball on the bat
    platform::Ref<NodeController> ncWin;
    platform::Ref<platform::Rigidbody2D> ball;
    platform::Ref<UIDragTrigger> ballDrag;
    platform::Vec2 force{0, -90};  // applied once on a miss

    void StartPingpong();
    bool InvokeMethod(std::string_view method, const EventCall& call) override;
};

}  // namespace pelomir
