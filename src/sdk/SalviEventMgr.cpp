/*
 * Keeps at most one pending handler on each of two SDK callback lists, one for rewards and one for
 * the return from the store. Registering removes the previous handler, wraps the new one in Once
 * and stores the id the list hands back; zero stands for no handler. When the list is invoked, the
 * wrapper clears that registration before it runs the action. The ids live in a service of the
 * current Context, so callers in that Context share them.
 */
#include "sdk/SalviEventMgr.h"

#include "platform/core/Context.h"
#include "platform/core/Ref.h"
#include "platform/log/Log.h"
#include "sdk/VorkanSdk.h"

namespace pelomir {

using namespace platform;
using VorkanSdk::VorkanAdSdkController;
using VorkanSdk::VorkanSdkController;

namespace {
struct SalviState {
    uint64_t adRewardAction = 0;     // id in VorkanAdSdkController::OnReward
    uint64_t evaluationAction = 0;   // id in VorkanSdkController::OnGotoMarketReturn
};
SalviState& State() { return Context::Current().Service<SalviState>(); }

// Wraps the handler so that it unregisters itself before running, and does not run for
// an owner that is gone.
std::function<void()> Once(std::function<void()> action, Ref<Component> owner, bool hasOwner, void (*clear)()) {
    return [action = std::move(action), owner, hasOwner, clear] {
        // Clearing comes first so that an action which registers a follow-up handler keeps it;
        // clearing afterwards would remove the new one.
        clear();
        // hasOwner separates a handler registered without an owner, which runs unconditionally,
        // from one whose owner no longer resolves.
        if (hasOwner && !owner.Get()) {
            LogInfo("sdk", "reward handler's owner is gone; not called");
            return;
        }
        action();
    };
}

void RegisterReward(std::function<void()> action, const Component* owner) {
    SalviEventMgr::ClearAdRewardAction();
    State().adRewardAction = VorkanAdSdkController::OnReward().Add(
        Once(std::move(action), Ref<Component>(const_cast<Component*>(owner)), owner != nullptr,
             &SalviEventMgr::ClearAdRewardAction));
}

void RegisterMarket(std::function<void()> action, const Component* owner) {
    SalviEventMgr::ClearEvaluationAction();
    State().evaluationAction = VorkanSdkController::OnGotoMarketReturn().Add(
        Once(std::move(action), Ref<Component>(const_cast<Component*>(owner)), owner != nullptr,
             &SalviEventMgr::ClearEvaluationAction));
}
}  // namespace

void SalviEventMgr::InvokeAdRewardEvent(std::function<void()> action) { RegisterReward(std::move(action), nullptr); }

void SalviEventMgr::InvokeAdRewardEvent(std::function<void()> action, const Component& owner) {
    RegisterReward(std::move(action), &owner);
}

void SalviEventMgr::InvokeGoToMarketEvent(std::function<void()> action) { RegisterMarket(std::move(action), nullptr); }

void SalviEventMgr::InvokeGoToMarketEvent(std::function<void()> action, const Component& owner) {
    RegisterMarket(std::move(action), &owner);
}

bool SalviEventMgr::HasAdRewardAction() { return State().adRewardAction != 0; }
bool SalviEventMgr::HasEvaluationAction() { return State().evaluationAction != 0; }

void SalviEventMgr::ClearAdRewardAction() {
    auto& s = State();
    // Zero is not passed to Remove, so clearing with nothing registered leaves the list alone.
    if (s.adRewardAction) VorkanAdSdkController::OnReward().Remove(s.adRewardAction);
    s.adRewardAction = 0;
}

void SalviEventMgr::ClearEvaluationAction() {
    auto& s = State();
    if (s.evaluationAction) VorkanSdkController::OnGotoMarketReturn().Remove(s.evaluationAction);
    s.evaluationAction = 0;
}

}  // namespace pelomir
