#include "ui/ingame/InGameTipPanelController.h"

#include "engine/InGameEventsHandler.h"
#include "game/GameManager.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "sdk/RewardedVideo.h"
#include "sdk/VorkanSdk.h"
#include "ui/ingame/IngameCommon.h"

namespace pelomir {
using namespace platform;
using VorkanSdk::VorkanAdSdkController;

void InGameTipPanelController::OnCreate() {
    // Each level starts with the panel hidden.
    SetActive(Panel, false);
    InGameEventsHandler::OnTipButtonClick().AsObservable().Subscribe([this](const rx::Unit&) { OnTipButton(); }).AddTo(*this);
}

bool InGameTipPanelController::IsShowing() const {
    // Also while it closes: the closing motion ends by switching it off.
    SceneObject* panel = Panel.Get();
    return panel && panel->ActiveSelf();
}

void InGameTipPanelController::OnTipButton() {
    // The hint is on screen (or on its way): a second tap buys nothing.
    if (IsShowing()) return;
    if (GameManager::KeyCount() > 0) {
        ShowTip(1);
        VorkanSdk::VorkanAnalyticsSdkController::Use("key", 1, 1);
        return;
    }
    // Silent when videos are off; the reward never reaches a panel that is gone.
    RequestRewardedVideo(*this, {VorkanAdSdkController::AdEvent::free, [this] { ShowTip(0); }, {}, false});
}

void InGameTipPanelController::ShowTip(int32_t KeyCountChange) {
    if (Text* t = TipText.Get()) {
        auto info = GameManager::CurrentLevelInfo();
        t->SetText(info ? info->TipMessage.Text() : std::string());
    }
    if (KeyCountChange == 1) GameManager::ChangeKeyCount("查看提示", -1);
    SetActive(Panel, true);
}

}  // namespace pelomir
