/*
 * Connects a button's click to the rewarded-video sequence and keeps the results. A click leads to
 * Offer, which passes RequestRewardedVideo one callback for the reward and one for notices. Both
 * hold a Ref, since either may run after the component is destroyed.
 */
#include "sdk/RewardedVideoButton.h"

#include <fmt/core.h>

#include "messages/ShowNoticeMessage.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "sdk/RewardedVideo.h"

namespace pelomir {

using namespace platform;

void RewardedVideoButton::OnCreate() {
    Button* button = GetComponent<Button>();
    if (!button) {
        LogWarn("sdk", "{}: RewardedVideoButton without a Button", Owner().Path());
        return;
    }
    Ref<RewardedVideoButton> self(this);
    button->Clicked().Connect([self] {
        if (auto* p = self.Get()) p->Offer();
    }).Release();
}

void RewardedVideoButton::Offer() {
    Ref<RewardedVideoButton> self(this);
    RequestRewardedVideo(*this, {event,
                                 [self] {
                                     RewardedVideoButton* p = self.Get();
                                     if (!p) return;
                                     // Counted before the signal, so a Granted() handler already
                                     // sees the new total; the third reward sets the label to "×
                                     // 3" first.
                                     ++p->count_;
                                     if (Text* t = p->rewardCount.Get()) t->SetText(fmt::format("× {}", p->count_));
                                     p->granted_.Emit();
                                 },
                                 [self](const std::string& notice) {
                                     // The text is still shown when the component is gone; only
                                     // the record of it is skipped.
                                     if (auto* p = self.Get()) p->lastNotice_ = notice;
                                     ShowNotice(notice);
                                 },
                                 noticeWhenOff});
}

}  // namespace pelomir
