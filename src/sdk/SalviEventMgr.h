#pragma once
// Holds the game's one reward handler (and one store-return handler): registering a
// new one replaces the old, so the last video requested decides what the next reward
// does. A handler runs at most once: it is cleared when it runs, when the video it
// waits for fails or closes unrewarded, and it is skipped if its owner was destroyed.
#include <functional>

#include "platform/core/Component.h"

namespace pelomir {

class SalviEventMgr {
public:
    static void InvokeAdRewardEvent(std::function<void()> action);
    static void InvokeAdRewardEvent(std::function<void()> action, const platform::Component& owner);
    static void InvokeGoToMarketEvent(std::function<void()> action);
    static void InvokeGoToMarketEvent(std::function<void()> action, const platform::Component& owner);

    static bool HasAdRewardAction();
    static bool HasEvaluationAction();
    // Unregisters the pending reward handler (the video failed or closed unrewarded).
    static void ClearAdRewardAction();
    static void ClearEvaluationAction();
};

}  // namespace pelomir
