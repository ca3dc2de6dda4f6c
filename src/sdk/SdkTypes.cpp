/*
 * Makes the SDK-facing components and the AdEvent enum known to the type registry under text
 * names. Enum names come from VorkanAdSdkController::Name, so the text used in templates and the
 * placement sent to the SDK stay the same.
 */
#include "sdk/SdkTypes.h"

#include "platform/core/TypeRegistry.h"
#include "sdk/MainLoopDispatcher.h"
#include "platform/ui/Text.h"
#include "sdk/RewardedVideoButton.h"
#include "sdk/SalviComponents.h"
#include "sdk/VorkanSdk.h"

namespace pelomir {

using namespace platform;

void RegisterSdkTypes(TypeRegistry& reg) {
    using AdEvent = VorkanSdk::VorkanAdSdkController::AdEvent;
    std::vector<std::pair<std::string, AdEvent>> events;
    // The bound is the last enumerator: values 0 to 13 give 14 pairs. An AdEvent added after
    // nextlevel needs this bound moved as well as a new entry in Name's table.
    for (int i = 0; i <= static_cast<int>(AdEvent::nextlevel); ++i) {
        auto e = static_cast<AdEvent>(i);
        events.emplace_back(std::string(VorkanSdk::VorkanAdSdkController::Name(e)), e);
    }
    reg.AddEnum<AdEvent>("AdEvent", events);
    reg.AddComponent<MainLoopDispatcher>("MainLoopDispatcher", {});
    reg.AddComponent<SalviNoteMgr>("SalviNoteMgr", {Field("go", &SalviNoteMgr::go)});
    reg.AddComponent<SalviAboutUsControl>("SalviAboutUsControl", {Field("about", &SalviAboutUsControl::about)});
    reg.AddComponent<SalviEvaControl>("SalviEvaControl", {Field("eva", &SalviEvaControl::eva)});
    reg.AddComponent<SalviProtocol>("SalviProtocol", {});
    reg.AddComponent<SalviADMgr>("SalviADMgr", {});
    reg.AddComponent<RewardedVideoButton>("RewardedVideoButton", {
        Field("event", &RewardedVideoButton::event),
        Field("noticeWhenOff", &RewardedVideoButton::noticeWhenOff),
        Field("rewardCount", &RewardedVideoButton::rewardCount),
    });
}

}  // namespace pelomir
