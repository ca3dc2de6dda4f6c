#pragma once
// A button that offers a rewarded video for its placement through the standard
// sequence. Granted() is raised on the main thread when the reward arrives; a label,
// when set, counts the rewards received.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Signal.h"
#include "sdk/VorkanSdk.h"

namespace pelomir::platform {
class Text;
}

namespace pelomir {

class RewardedVideoButton : public platform::Component {
public:
    VorkanSdk::VorkanAdSdkController::AdEvent event = VorkanSdk::VorkanAdSdkController::AdEvent::freekey;
    bool noticeWhenOff = true;
    platform::Ref<platform::Text> rewardCount;  // optional

    platform::Signal<>& Granted() { return granted_; }
    int GrantedCount() const { return count_; }
    // The last notice the sequence gave ("暂未开放～", "暂无广告，请稍后重试～").
    const std::string& LastNotice() const { return lastNotice_; }

protected:
    void OnCreate() override;

private:
    void Offer();
    platform::Signal<> granted_;
    int count_ = 0;
    std::string lastNotice_;
};

}  // namespace pelomir
