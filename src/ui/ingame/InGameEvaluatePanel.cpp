/*
 * Both prompts leave for the market in the same order: the action for the player's return is
 * handed to SalviEventMgr first, and only then is the market opened. The panel pays a key on
 * return, while the button runs its `hide` list.
 */
#include "ui/ingame/InGameEvaluatePanel.h"

#include "engine/IdHolder.h"
#include "game/GameManager.h"
#include "platform/core/SceneObject.h"
#include "platform/rx/MessageBroker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "sdk/SalviEventMgr.h"
#include "sdk/VorkanSdk.h"
#include "ui/PanelAnimationController.h"
#include "ui/ingame/ShowEvaluatePanelMsg.h"

namespace pelomir {
using namespace platform;
using VorkanSdk::VorkanSdkController;

void InGameEvaluatePanel::OnCreate() {
    // The panel hides itself and waits; the message subscription below is what opens it.
    Owner().SetActive(false);
    rx::MessageBroker::Current()
        .Messages<ShowEvaluatePanelMsg>()
        .Subscribe([this](const ShowEvaluatePanelMsg& msg) {
            // A new message replaces the earlier close action and makes the key available again.
            OnClose = msg.OnClose;
            rewarded_ = false;
            Owner().SetActive(true);
        })
        .AddTo(*this);
    OnClick(GoEvaluete.Get(), *this, [this] {
        // Going to the market twice in one opening still earns one key.
        SalviEventMgr::InvokeGoToMarketEvent(
            [this] {
                if (rewarded_) return;
                rewarded_ = true;
                GameManager::ChangeKeyCount("去评价", 1);
            },
            *this);
        VorkanSdkController::GotoMarket();
    });
    OnClick(CloseButton.Get(), *this, [this] {
        if (!closeWindow_.Take()) return;
        // Runs before the closing motion, while the panel is still on screen.
        if (OnClose) OnClose();
        // The motion may finish after the panel is gone, so the callback holds a Ref.
        Ref<SceneObject> panel(&Owner());
        auto off = [panel] {
            if (SceneObject* o = panel.Get()) o->SetActive(false);
        };
        if (auto* anim = GetComponent<PanelAnimationController>())
            anim->Close(off);
        else
            off();
    });
}

void EvaluationController::OnStart() {
    // The label is taken from the button's first child only; a button without children leaves
    // `text` as authored.
    if (Button* b = btn.Get())
        if (auto* child = b->Owner().Children().empty() ? nullptr : b->Owner().Children().front())
            text = child->GetComponent<Text>();
}

void EvaluationController::ShowEvaluation() {
    SalviEventMgr::InvokeGoToMarketEvent([this] { GoToMarket(); }, *this);
    VorkanSdkController::GotoMarket();
}

void EvaluationController::GoToMarket() { InvokeEvent(hide); }

// Lets editor lists call the two methods by name; false tells the caller that the name is not
// known here.
bool EvaluationController::InvokeMethod(std::string_view method, const EventCall&) {
    if (method == "ShowEvaluation") return ShowEvaluation(), true;
    if (method == "GoToMarket") return GoToMarket(), true;
    return false;
}

}  // namespace pelomir
