/*
 * Checks the advert switches, asks for readiness, then either registers the grant and shows the
 * video or gives a notice. The owner is tracked by a Ref, so the later step stops if it is gone.
 */
#include "sdk/RewardedVideo.h"

#include "messages/ShowNoticeMessage.h"
#include "platform/core/Ref.h"
#include "sdk/SalviEventMgr.h"

namespace pelomir {

using VorkanSdk::VorkanAdSdkController;
using VorkanSdk::VorkanSdkController;

void RequestRewardedVideo(const platform::Component& owner, RewardedVideoRequest request) {
    auto notice = [&request](const char* text) {
        if (request.notice) request.notice(text);
        else ShowNotice(text);
    };
    if (!VorkanSdkController::GetIncentiveAd() || !VorkanAdSdkController::IsIncludeAd()) {
        if (request.noticeWhenOff) notice(NOTICE_VIDEO_OFF);
        return;
    }
    platform::Ref<platform::Component> ref(const_cast<platform::Component*>(&owner));
    // Copied out because request is moved in the same call, and the order in which arguments are
    // evaluated is not fixed.
    auto event = request.event;
    VorkanAdSdkController::HasRewardAdHandle(event, [ref, request = std::move(request)]() mutable {
        const platform::Component* live = ref.Get();
        if (!live) return;  // the panel closed within the frame
        if (VorkanAdSdkController::HasRewardAd(request.event)) {
            SalviEventMgr::InvokeAdRewardEvent(std::move(request.grant), *live);
            VorkanAdSdkController::ShowRewardAd(request.event);
        } else if (request.notice) {
            // The notice lambda refers to the function's parameter, which is gone by now, so the
            // choice is repeated on the closure's own request.
            request.notice(NOTICE_NO_VIDEO);
        } else {
            ShowNotice(NOTICE_NO_VIDEO);
        }
    });
}

}  // namespace pelomir
