#pragma once
// Contact and transform watchers: a trigger that counts one collider, collision
// receivers, and setups that run their node while or after something moves.
#include "engine/EditorEvent.h"
#include "engine/INodeCompletionCheck.h"
#include "engine/INodeSetup.h"
#include "engine/NodeController.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/rx/Disposable.h"

namespace pelomir {

class TriggerEnterSetup : public platform::Component, public platform::ContactListener2D {
public:
    platform::Ref<platform::SceneObject> tr;  // the one collider that counts
    platform::Ref<NodeController> TriggerEnterNc, TriggerExitNc;
    EditorEvent EnterEvent, ExitEvent;
    bool logTrigger = false;
    bool isEnter = false;

    void OnTriggerEnter2D(platform::Collider2D& other) override;
    void OnTriggerExit2D(platform::Collider2D& other) override;
};

class TriggerEnterCheck : public platform::Component, public INodeCompletionCheck {
public:
    platform::Ref<TriggerEnterSetup> enterSetup;
    bool Check() override;
};

// Runs its node in every frame in which the watched trigger is entered.
class TriggerEnterLastSetup : public platform::Component, public INodeSetup {
public:
    platform::Ref<TriggerEnterSetup> enterSetup;
    void Setup(NodeController& nc) override;

private:
    platform::rx::Disposable sub_;
};

class OnColliderEnter : public platform::Component, public platform::ContactListener2D {
public:
    bool bUseTarget = false;
    platform::Ref<platform::SceneObject> transTarget;
    EditorEvent onEnterEvent, onExitEvent;

    void OnCollisionEnter2D(const platform::Collision2D& c) override;
    void OnCollisionExit2D(const platform::Collision2D& c) override;

private:
    bool Counts(const platform::Collision2D& c) const;
};

// Destroys whatever collides with it.
class DestroyCollider : public platform::Component, public platform::ContactListener2D {
public:
    void OnCollisionEnter2D(const platform::Collision2D& c) override;
};

// Runs its node once the target's world position changed and then stayed for a frame.
class MovementSetup : public platform::Component, public INodeSetup {
public:
    platform::Ref<platform::SceneObject> TargetTransfrom;
    void Setup(NodeController& nc) override;

private:
    platform::rx::Disposable sub_;
};

// Runs its node in every frame in which the target's world position changed.
class MovementLastSetup : public platform::Component, public INodeSetup {
public:
    platform::Ref<platform::SceneObject> TargetTransfrom;
    void Setup(NodeController& nc) override;

private:
    platform::rx::Disposable sub_;
};

// Runs its node once the target's local scale changed and then stayed for a frame.
class ChangeScaleStopSetup : public platform::Component, public INodeSetup {
public:
    platform::Ref<platform::SceneObject> TargetTransfrom;
    void Setup(NodeController& nc) override;

private:
    platform::rx::Disposable sub_;
};

void RegisterTouchBlockTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
