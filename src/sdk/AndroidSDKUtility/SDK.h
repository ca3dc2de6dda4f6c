#pragma once
// The current Android activity and hand-over to the Android UI thread.
#include <functional>

#include "platform/bridge/JavaBridge.h"

namespace pelomir::AndroidSDKUtility {

class SDK {
public:
    // The activity, read once from the game's Java-side activity class and cached;
    // null (logged once) where there is none.
    static platform::JObject activity();
    // Runs `action` on the Android UI thread through a Java Runnable proxy. An action
    // that throws is logged there; a missing activity drops it with a log line.
    static void RunOnUiThread(std::function<void()> action);
};

}  // namespace pelomir::AndroidSDKUtility
