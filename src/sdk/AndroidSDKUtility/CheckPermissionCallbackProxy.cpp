/*
 * Collects weakly held permission listeners and passes them the answer that Java gives through one
 * proxy object. The proxy's handler only posts to the main loop; Deliver then stores the answer
 * and calls the listeners. AddListener uses the stored answer for those who come later.
 */
#include "sdk/AndroidSDKUtility/CheckPermissionCallbackProxy.h"

#include <exception>

#include "platform/log/Log.h"
#include "sdk/MainLoopDispatcher.h"

namespace pelomir::AndroidSDKUtility {

using namespace platform;

void CheckPermissionCallbackProxy::AddListener(const std::shared_ptr<ICheckPermissionCallback>& l) {
    if (!l) return;
    listener.push_back(l);
    if (!result) return;
    // Already answered: this caller hears it in the next frame, like the first one did.
    bool granted = *result;
    MainLoopDispatcher::PostTask([w = std::weak_ptr<ICheckPermissionCallback>(l), granted] {
        if (auto cb = w.lock()) Call(*cb, granted);
    });
}

JObject CheckPermissionCallbackProxy::Java(JavaBridge& bridge) {
    if (java) return java;
    // Held weakly because java is a member and its handler would otherwise own this object, a
    // cycle that keeps both alive.
    std::weak_ptr<CheckPermissionCallbackProxy> self = weak_from_this();
    java = bridge.Proxy("com.quorvel.permissionchecker.ICheckPermissionCallback",
                        [self](std::string_view method, const JArgs&) {
                            if (method != "onPermissionReady" && method != "onPermissionDeny") return JValue();
                            bool granted = method == "onPermissionReady";
                            MainLoopDispatcher::PostTask([self, granted] {
                                if (auto p = self.lock()) p->Deliver(granted);
                            });
                            return JValue();
                        });
    return java;
}

void CheckPermissionCallbackProxy::Deliver(bool granted) {
    // Stored before the calls, so a listener added from inside a handler gets its answer posted by
    // AddListener; it is not in the copy walked below and hears it once. Listeners stay
    // registered, so a second answer reaches them again.
    result = granted;
    std::erase_if(listener, [](const auto& w) { return w.expired(); });
    // A listener may ask again from its handler; walk a copy.
    auto now = listener;
    for (auto& w : now)
        if (auto cb = w.lock()) Call(*cb, granted);
}

void CheckPermissionCallbackProxy::Call(ICheckPermissionCallback& l, bool granted) {
    try {
        granted ? l.onPermissionReady() : l.onPermissionDeny();
    } catch (const std::exception& e) {
        LogError("sdk", "permission listener threw: {}", e.what());
    }
}

}  // namespace pelomir::AndroidSDKUtility
