#pragma once
// A native Android view placed over the game. Every change runs on the Android UI
// thread; the caller does not wait for it.
#include <functional>

#include "platform/bridge/JavaBridge.h"
#include "sdk/AndroidSDKUtility/AndroidLayoutParam.h"

namespace pelomir::AndroidSDKUtility {

class AndroidView {
public:
    using Factory = std::function<platform::JObject()>;

    // view = what the factory makes; empty without a factory or when it fails (logged).
    explicit AndroidView(const Factory& factory = {});

    // An empty view is never added (logged).
    void AddContentView(const AndroidLayoutParam& param);
    void SetLayoutParams(const AndroidLayoutParam& param);
    // Hidden views are "gone": they take no room in the layout either.
    void SetVisibility(bool show);

    platform::JObject view;
};

}  // namespace pelomir::AndroidSDKUtility
