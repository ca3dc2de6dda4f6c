#pragma once
// The one sequence every rewarded-video offer follows: switch check, readiness a frame
// later, reward handler, show. `grant` runs on the main thread when the SDK reports
// the reward, and never after `owner` is destroyed.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "sdk/VorkanSdk.h"

namespace pelomir {

struct RewardedVideoRequest {
    VorkanSdk::VorkanAdSdkController::AdEvent event;
    std::function<void()> grant;
    // Shows a notice; empty: the notice panel's ShowNoticeMessage.
    std::function<void(const std::string&)> notice;
    // The hint panel and the finish panel's gift stay silent when videos are off.
    bool noticeWhenOff = true;
};

inline constexpr const char* NOTICE_VIDEO_OFF = "暂未开放～";
inline constexpr const char* NOTICE_NO_VIDEO = "暂无广告，请稍后重试～";

void RequestRewardedVideo(const platform::Component& owner, RewardedVideoRequest request);

}  // namespace pelomir
