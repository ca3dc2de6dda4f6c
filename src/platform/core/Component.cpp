#include "platform/core/Component.h"

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace pelomir::platform {

Component::~Component() {
    // A component that dies without the world's destroy pass (a template that failed
    // to load, teardown) still releases whatever was tied to it.
    if (destroyedCallbacks_) {
        auto callbacks = std::move(*destroyedCallbacks_);
        destroyedCallbacks_.reset();
        for (auto& cb : callbacks) cb();
    }
}

Transform& Component::GetTransform() const { return owner_->GetTransform(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (owner_ && owner_->inWorld_ && owner_->activeInHierarchy_ && !destroyed_)
        World::Current().OnComponentEnabledChanged(*this);
}

void Component::Destroy() {
    if (destroying_ || destroyed_) return;
    if (owner_ && owner_->inWorld_) World::Current().QueueDestroy(*this);
}

void Component::OnDestroyed(std::function<void()> callback) {
    if (destroyed_) {
        callback();
        return;
    }
    if (!destroyedCallbacks_) destroyedCallbacks_ = std::make_unique<std::vector<std::function<void()>>>();
    destroyedCallbacks_->push_back(std::move(callback));
}

}  // namespace pelomir::platform
