/*
 * Makes a Java layout-parameters object over the bridge and mirrors its numbers in plain ints, so
 * that reading them needs no Java call. Each setter updates the cached int at once and hands the
 * Java write to the UI thread, so the two can differ for a while. If creation fails, param stays
 * null and the setters change the cache alone.
 */
#include "sdk/AndroidSDKUtility/AndroidLayoutParam.h"

#include "platform/log/Log.h"
#include "sdk/AndroidSDKUtility/SDK.h"

namespace pelomir::AndroidSDKUtility {

using namespace platform;
using namespace platform::jargs;

namespace {
constexpr const char* kClass = "android.widget.FrameLayout$LayoutParams";

JObject Create(const JArgs& args) {
    try {
        return JavaBridge::Current().New(kClass, args);
    } catch (const JavaException& e) {
        LogError("sdk", "layout parameters: {}", e.what());
        return nullptr;
    }
}
}  // namespace

AndroidLayoutParam::AndroidLayoutParam(int32_t w, int32_t h) : param(Create({I(w), I(h)})), width(w), height(h) {}

AndroidLayoutParam::AndroidLayoutParam(int32_t w, int32_t h, int32_t g)
    : param(Create({I(w), I(h), I(g)})), width(w), height(h), gravity(g) {}

AndroidLayoutParam& AndroidLayoutParam::setMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    leftMargin = left;
    topMargin = top;
    rightMargin = right;
    bottomMargin = bottom;
    if (JObject p = param) {
        JavaBridge* bridge = &JavaBridge::Current();
        // The action holds its own handle and never this, so the AndroidLayoutParam may be gone
        // when it runs.
        SDK::RunOnUiThread([bridge, p, left, top, right, bottom] {
            bridge->Call(p, "setMargins", {I(left), I(top), I(right), I(bottom)});
        });
    }
    return *this;
}

AndroidLayoutParam& AndroidLayoutParam::Set(const char* field, int32_t& cached, int32_t value) {
    cached = value;
    if (JObject p = param) SDK::RunOnUiThread([p, field, value] { p->SetField(field, I(value)); });
    return *this;
}

}  // namespace pelomir::AndroidSDKUtility
