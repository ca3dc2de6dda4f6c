#pragma once
// The Java proxy implementing the permission checker's callback interface. The Java side
// calls it on its own threads; the answer is handed to the main thread and given to every
// listener still alive. Main thread except the proxy's handler.
#include <memory>
#include <optional>
#include <vector>

#include "platform/bridge/JavaBridge.h"
#include "sdk/AndroidSDKUtility/SDK.h"

namespace pelomir::AndroidSDKUtility {

class CheckPermissionCallbackProxy : public std::enable_shared_from_this<CheckPermissionCallbackProxy> {
public:
    void AddListener(const std::shared_ptr<ICheckPermissionCallback>& listener);
    // The Java object to hand to the checker (made on first use).
    platform::JObject Java(platform::JavaBridge& bridge);
    // Main thread: the answer for every listener; remembered for later ones.
    void Deliver(bool granted);
    const std::optional<bool>& Result() const { return result; }

    std::vector<std::weak_ptr<ICheckPermissionCallback>> listener;

private:
    static void Call(ICheckPermissionCallback& l, bool granted);

    std::optional<bool> result;
    platform::JObject java;
};

}  // namespace pelomir::AndroidSDKUtility
