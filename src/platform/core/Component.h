#pragma once
// A component: behaviour attached to a scene object. Hooks have empty defaults and
// are called by the World in a documented order (docs/architecture.md); a component
// never needs to call its base's hook.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ReentrantList.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {

class SceneObject;
class Transform;
class World;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject& Owner() const { return *owner_; }
    Transform& GetTransform() const;
    const std::string& TypeName() const { return typeName_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return enabledActive_; }
    bool IsCreated() const { return created_; }
    bool IsDestroying() const { return destroying_; }
    // Removed from its object at the end of the frame.
    void Destroy();

    // Called once, after OnDestroy (or when the component dies without having been
    // created). Used to tie subscriptions and routines to this component's life.
    void OnDestroyed(std::function<void()> callback);
    // Changes whenever the component stops being active and enabled; routines and
    // timers remember it to know they were interrupted.
    uint32_t LifeEpoch() const { return lifeEpoch_; }

    // Convenience lookups on the owner.
    template <class T>
    T* GetComponent() const;

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    // Per-frame work is opt-in: a component that does not override Update costs nothing.
    virtual void Update() { wantsUpdate_ = false; }
    virtual void AfterUpdate() { wantsAfterUpdate_ = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class World;
    friend class SceneObject;
    friend class TypeRegistry;
    friend class TemplateInstantiator;

    SceneObject* owner_ = nullptr;
    std::string typeName_;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enabledActive_ = false;  // OnEnable called and no OnDisable since
    bool destroying_ = false;
    bool destroyed_ = false;
    bool wantsUpdate_ = true;
    bool wantsAfterUpdate_ = true;
    bool inStartQueue_ = false;
    ListKey updateKey_;
    ListKey afterUpdateKey_;
    uint32_t lifeEpoch_ = 0;
    std::unique_ptr<std::vector<std::function<void()>>> destroyedCallbacks_;
};

}  // namespace pelomir::platform
