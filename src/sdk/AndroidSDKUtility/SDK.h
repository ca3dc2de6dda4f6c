#pragma once
// The current Android activity and hand-over to the Android UI thread.
#include <functional>
#include <memory>
#include <string>

#include "platform/bridge/JavaBridge.h"

namespace pelomir::AndroidSDKUtility {

// The game's side of a runtime-permission request; called on the main thread.
class ICheckPermissionCallback {
public:
    virtual ~ICheckPermissionCallback() = default;
    virtual void onPermissionReady() = 0;
    virtual void onPermissionDeny() = 0;
};

class SDK {
public:
    // The activity, read once from the game's Java-side activity class and cached;
    // null (logged once) where there is none.
    static platform::JObject activity();
    // Runs `action` on the Android UI thread through a Java Runnable proxy. An action
    // that throws is logged there; a missing activity drops it with a log line.
    static void RunOnUiThread(std::function<void()> action);

    // Asks for the game's permissions through the Java permission checker, created on the
    // first call. Every caller is answered on the main thread, a later caller with the
    // answer already known; a checker that cannot be created answers "deny". The
    // callback is held weakly: a listener that is gone is not called.
    static void CheckPermission(const std::shared_ptr<ICheckPermissionCallback>& callback);
    // Opens the system's settings for the game; nothing before a checker exists.
    static void JumpToSettingPanel(bool checkPermissionOnResume, const std::string& msg);
};

}  // namespace pelomir::AndroidSDKUtility
