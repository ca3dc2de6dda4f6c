#include "sdk/AndroidSDKUtility/SDK.h"

#include "platform/core/Context.h"
#include "platform/log/Log.h"

namespace pelomir::AndroidSDKUtility {

using namespace platform;

namespace {
struct SdkActivity {
    bool read = false;
    JObject activity;
};
}  // namespace

JObject SDK::activity() {
    auto& s = Context::Current().Service<SdkActivity>();
    if (!s.read) {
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
