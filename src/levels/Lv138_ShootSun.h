#pragma once
// The arrow: dragged into a collider it sticks there (`transTarget` is left in the hit
// object) and the dragged arrow goes; anything it touches gives a springy punch.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsWorld2D.h"

namespace pelomir {
class UIDragTriggerLocal;

class Lv138_ShootSun : public platform::Component, public platform::ContactListener2D {
public:
    static constexpr float PUNCH = 0.2f;
    static constexpr float PUNCH_SECONDS = 0.5f;

    platform::Ref<platform::SceneObject> transTarget;
    platform::Ref<UIDragTriggerLocal> drag;

    void OnTriggerEnter2D(platform::Collider2D& other) override;
};

}  // namespace pelomir
