#pragma once
// Counts what is inside its 2D trigger: +1 on each entry, -1 on each exit.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsWorld2D.h"

namespace pelomir {

class g90_triggerCount : public platform::Component, public platform::ContactListener2D {
public:
    int32_t Count = 0;
    void OnTriggerEnter2D(platform::Collider2D& other) override;
    void OnTriggerExit2D(platform::Collider2D& other) override;

protected:
    void OnEnable() override;
};

}  // namespace pelomir
