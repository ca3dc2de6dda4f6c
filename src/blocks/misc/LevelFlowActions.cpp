/*
 * Completion actions that pass control on to the level rebuild, the scene switch, the rating
 * panel, the browser or an event list. Each sets FinishActing within OnComplete, so the action
 * counts as finished even while its effect, such as an open rating panel, goes on.
 */
#include "blocks/misc/LevelFlowActions.h"

#include "blocks/misc/LevelRebuild.h"
#include "engine/LevelFinishAction.h"
#include "game/GameManager.h"
#include "platform/log/Log.h"
#include "platform/device/WebPage.h"
#include "platform/rx/MessageBroker.h"
#include "platform/rx/Sources.h"
#include "sdk/VorkanSdk.h"
#include "ui/ingame/ShowEvaluatePanelMsg.h"

namespace pelomir {
using namespace platform;

void ForceResetLevelAction::OnComplete() {
    // Set before Run, because the rebuild may destroy the object this action belongs to; no member
    // is touched after that call.
    FinishActing = true;
    if (LevelFinishAction::bCleared()) return;
    LevelRebuild::Run();
}

void HangupSceneSwitchAction::OnComplete() {
    FinishActing = true;
    if (Enter)
        GameManager::EnterHangupScene();
    else
        GameManager::LeaveHangeupScene();
}

void ShowEvaluatePanelAction::OnComplete() {
    FinishActing = true;
    Ref<ShowEvaluatePanelAction> self(this);
    // Both this callback and the panel's close handler look the action up through a Ref, since it
    // may be gone by the time either runs.
    later_ = rx::NextFrame().Subscribe([self](const rx::Unit&) {
        ShowEvaluatePanelAction* s = self.Get();
        if (!s) return;
        if (!VorkanSdk::VorkanSdkController::GetEvaState()) {
            InvokeEvent(s->OnClose);
            return;
        }
        ShowEvaluatePanelMsg msg;
        msg.OnClose = [self] {
            if (ShowEvaluatePanelAction* a = self.Get()) InvokeEvent(a->OnClose);
        };
        rx::MessageBroker::Current().Publish(msg);
    });
}

void OpenUrlAction::OnComplete() {
    FinishActing = true;
    if (auto r = WebPage::Current().Open(URL); !r) LogWarn("level", "OpenUrlAction: {}", r.error());
}

void VelkEventAction::OnComplete() {
    InvokeEvent(velkEvent);
    FinishActing = true;
}

}  // namespace pelomir
