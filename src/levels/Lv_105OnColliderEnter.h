#pragma once
// A zone that asks whatever enters it: the entering object's own node decides what
// happens (a right answer clears, a wrong one shows the wrong mark). Objects with no
// node (scenery, a stray prop) pass through unnoticed.
#include "platform/core/Component.h"
#include "platform/physics/PhysicsWorld2D.h"

namespace pelomir {

class Lv_105OnColliderEnter : public platform::Component, public platform::ContactListener2D {
public:
    void OnTriggerEnter2D(platform::Collider2D& other) override;
};

}  // namespace pelomir
