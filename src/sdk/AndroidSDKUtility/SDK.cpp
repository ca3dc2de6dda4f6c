/*
 * Finds the game's activity, runs actions on its UI thread, and builds the permission requests on
 * top of that. A request goes from the main thread to the UI thread, where the checker is made,
 * and comes back through MainLoopDispatcher to update the shared PermissionState. That state and
 * the cached activity live in Context services, so they are touched on the main thread only.
 */
#include "sdk/AndroidSDKUtility/SDK.h"

#include "platform/core/Context.h"
#include "platform/log/Log.h"
#include "sdk/AndroidSDKUtility/CheckPermissionCallbackProxy.h"
#include "sdk/MainLoopDispatcher.h"

namespace pelomir::AndroidSDKUtility {

using namespace platform;

namespace {
struct SdkActivity {
    bool read = false;
    JObject activity;
};

constexpr const char* kPermissionChecker = "com.quorvel.permissionchecker.PermissionChecker";

struct PermissionState {
    JObject permissionChecker;
    bool asking = false;  // GetInstance is on its way to the UI thread
    std::shared_ptr<CheckPermissionCallbackProxy> proxy = std::make_shared<CheckPermissionCallbackProxy>();
};

PermissionState& Permissions() { return Context::Current().Service<PermissionState>(); }

// Main thread: the checker could not be made; whoever waits hears "deny".
void CheckerFailed() {
    auto& s = Permissions();
    s.asking = false;
    s.proxy->Deliver(false);
}
}  // namespace

JObject SDK::activity() {
    auto& s = Context::Current().Service<SdkActivity>();
    if (!s.read) {
        // Set before the lookup so that a failure is remembered too: later calls return null
        // without another Java call or log line.
        s.read = true;
        try {
            s.activity = JavaBridge::Current().GetStatic(kGameActivityClass, kGameActivityField).AsObject();
        } catch (const JavaException& e) {
            LogError("sdk", "no current activity: {}", e.what());
        }
    }
    return s.activity;
}

void SDK::RunOnUiThread(std::function<void()> action) {
    JObject act = activity();
    if (!act) {
        LogError("sdk", "RunOnUiThread without an activity; action dropped");
        return;
    }
    JavaBridge& bridge = JavaBridge::Current();
    // Shared, so that copies of the proxy's handler refer to one action instead of copying its
    // captures.
    auto fn = std::make_shared<std::function<void()>>(std::move(action));
    JObject runnable = bridge.Proxy("java.lang.Runnable", [fn](std::string_view method, const JArgs&) {
        if (method == "run") (*fn)();
        return JValue();
    });
    try {
        bridge.Call(act, "runOnUiThread", {JValue::Object(runnable)});
    } catch (const JavaException& e) {
        LogError("sdk", "runOnUiThread: {}", e.what());
    }
}

}  // namespace pelomir::AndroidSDKUtility

namespace pelomir::AndroidSDKUtility {

void SDK::CheckPermission(const std::shared_ptr<ICheckPermissionCallback>& callback) {
    auto& s = Permissions();
    s.proxy->AddListener(callback);
    // With a checker present or on its way, adding the listener is enough. After a failure both
    // are unset, so the next call tries again, although its listener is first posted the stored
    // "deny".
    if (s.permissionChecker || s.asking) return;
    if (!activity()) {
        // Posted rather than called directly, so the listener hears "deny" after CheckPermission
        // has returned.
        MainLoopDispatcher::PostTask([] { CheckerFailed(); });
        return;
    }
    s.asking = true;
    JavaBridge* bridge = &JavaBridge::Current();
    // Fetched before the hand-over because Java() caches its object without a lock; the UI thread
    // receives the finished handle.
    JObject proxy = s.proxy->Java(*bridge);
    RunOnUiThread([bridge, proxy] {
        try {
            JObject checker = bridge->CallStatic(kPermissionChecker, "GetInstance", {JValue::Object(proxy)}).AsObject();
            // PermissionState may only be changed on the main thread, so the checker travels back
            // in a task. A null one counts as "deny" and leaves the way open for another attempt.
            MainLoopDispatcher::PostTask([checker] {
                auto& st = Permissions();
                st.asking = false;
                st.permissionChecker = checker;
                if (!checker) st.proxy->Deliver(false);
            });
        } catch (const JavaException& e) {
            LogError("sdk", "permission checker: {}", e.what());
            MainLoopDispatcher::PostTask([] { CheckerFailed(); });
        }
    });
}

void SDK::JumpToSettingPanel(bool checkPermissionOnResume, const std::string& msg) {
    JObject checker = Permissions().permissionChecker;
    if (!checker) return;
    JavaBridge* bridge = &JavaBridge::Current();
    // checker and msg are captured by value, since the caller's string may be gone when the action
    // runs.
    RunOnUiThread([bridge, checker, checkPermissionOnResume, msg] {
        try {
            bridge->Call(checker, "ShowSettingPanel", {JValue::Bool(checkPermissionOnResume), JValue::String(msg)});
        } catch (const JavaException& e) {
            LogError("sdk", "ShowSettingPanel: {}", e.what());
        }
    });
}

}  // namespace pelomir::AndroidSDKUtility
