#pragma once
// Wanders: whenever it stands still it picks a random point in a width x height box
// around the origin of its parent and goes there in a straight line, on whole units.
#include "engine/EditorEvent.h"
#include "engine/TweenGlue.h"
#include "platform/core/Component.h"

namespace pelomir {

class g23_randomMove : public platform::Component, public IEventReceiver {
public:
    float speed = 0.5f;  // seconds per unit of distance
    float width = 720;
    float height = 300;

    void stopMove();
    bool Moving() const { return move_.IsValid() && move_.IsActive(); }
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

protected:
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool canMove_ = true;
    Tween move_;
};

}  // namespace pelomir
