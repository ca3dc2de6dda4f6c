#pragma once
// Messages of the park on the message broker; each is received by one panel or by the
// park scene.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace pelomir {

class HangupElement;

// The tree grew; the notice's button runs ConfirmAction once it has closed.
struct ShowLevelUpNoticeMessage {
    std::string Message;  // not shown
    std::function<void()> ConfirmAction;
};
// The first park element was unlocked inside a level.
struct ShowFirstGoParkNoticeMessage {
    std::function<void()> ConfirmAction;
};
struct ShowExtraLevelSelectMsg {
    int32_t ExtraTrunkIndex = 0;
};
// Some outfit changed: redraw the outfit panel and the park's elements.
struct UpdateDressMsg {};
struct ShowRankingPanelMsg {};
struct ShowDressPanelMsg {};
struct CloseDressPanelMsg {};
struct ScrollToObjectMsg {
    platform::Ref<platform::SceneObject> goTarget;
    std::function<void()> onComplete;
};
struct ShowTapDialogMsg {
    platform::Ref<HangupElement> element;
};
struct ShowCourseStepMsg {
    int32_t nStepIndex = 0;
};

}  // namespace pelomir
