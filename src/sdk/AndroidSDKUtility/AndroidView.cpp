/*
 * Wraps one Java view and turns each change into a Java call made on the UI thread. The
 * constructor runs the factory on the caller's thread, and a failure leaves view null, after which
 * the methods do nothing. Calls go through OnUiThread, which logs a Java exception, so callers get
 * no sign of failure.
 */
#include "sdk/AndroidSDKUtility/AndroidView.h"

#include "platform/log/Log.h"
#include "sdk/AndroidSDKUtility/SDK.h"

namespace pelomir::AndroidSDKUtility {

using namespace platform;
using namespace platform::jargs;

namespace {
constexpr int32_t kVisible = 0;
constexpr int32_t kGone = 8;

// Runs one call on the view from the UI thread; Java exceptions there are logged.
void OnUiThread(const JObject& target, const char* method, JArgs args) {
    JavaBridge* bridge = &JavaBridge::Current();
    // The try sits inside the action because that may run after this function has returned. method
    // is kept as a bare pointer, so pass a string literal.
    SDK::RunOnUiThread([bridge, target, method, args = std::move(args)] {
        try {
            bridge->Call(target, method, args);
        } catch (const JavaException& e) {
            LogError("sdk", "{}: {}", method, e.what());
        }
    });
}
}  // namespace

AndroidView::AndroidView(const Factory& factory) {
    if (!factory) return;
    try {
        view = factory();
    } catch (const JavaException& e) {
        LogError("sdk", "view factory: {}", e.what());
    }
}

void AndroidView::AddContentView(const AndroidLayoutParam& param) {
    if (!view) {
        LogWarn("sdk", "AddContentView without a view; nothing added");
        return;
    }
    JObject activity = SDK::activity();
    if (!activity) return;  // logged by SDK
    OnUiThread(activity, "addContentView", {O(view), O(param.param)});
}

void AndroidView::SetLayoutParams(const AndroidLayoutParam& param) {
    if (view) OnUiThread(view, "setLayoutParams", {O(param.param)});
}

void AndroidView::SetVisibility(bool show) {
    if (view) OnUiThread(view, "setVisibility", {I(show ? kVisible : kGone)});
}

}  // namespace pelomir::AndroidSDKUtility
