/*
 * Shows notices one at a time and runs a notice's action once the player has confirmed it. Receive
 * shows a message at once if the panel is free, otherwise queues it or drops it as a duplicate.
 * Confirm starts the closing animation, and Closed hides the panel, runs the action and shows the
 * next in line. The panel counts as free only when current_ is empty and closing_ is false.
 */
#include "ui/CommonMessagePanelScript.h"

#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/log/Log.h"
#include "platform/rx/Rx.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "language/GameLanguageManager.h"
#include "platform/ui/Text.h"
#include "ui/PanelAnimationController.h"

namespace pelomir {

using namespace platform;

void CommonMessagePanelScript::OnCreate() {
    ac = Ref<PanelAnimationController>(GetComponent<PanelAnimationController>());
    Owner().SetActive(false);
    Ref<CommonMessagePanelScript> self(this);
    rx::MessageBroker::Current()
        .Messages<ShowNoticeMessage>()
        .Subscribe([self](const ShowNoticeMessage& m) {
            if (auto* p = self.Get()) p->Receive(m);
        })
        .AddTo(*this);
    GameLanguageManager::OnLanguageChange()
        .Subscribe([self](rx::Unit) {
            if (auto* p = self.Get()) p->ShowText();
        })
        .AddTo(*this);
    if (Button* b = ComfirmButton.Get())
        b->OnClick()
            .Subscribe([self](rx::Unit) {
                if (auto* p = self.Get()) p->Confirm();
            })
            .AddTo(*this);
}

void CommonMessagePanelScript::Receive(const ShowNoticeMessage& m) {
    LogInfo("ui", "notice: {}", m.Message);
    if (!current_ && !closing_) {
        Show(m);
        return;
    }
    // Only notices without an action are compared; one with an action is queued even if its text
    // repeats, since its action must still run.
    if (!m.ComfirmAction) {
        // The same plain notice again (a button tapped twice) says nothing new.
        if (current_ && !current_->ComfirmAction && current_->Message == m.Message && !closing_) return;
        for (auto& q : queue_)
            if (!q.ComfirmAction && q.Message == m.Message) return;
    }
    queue_.push_back(m);
}

void CommonMessagePanelScript::ShowText() {
    Text* t = MessageText.Get();
    if (!t || !current_) return;
    // Matching works after a language change too, because current_ keeps the original text and not
    // the translation. A text with no match is shown as it came.
    for (auto& tr : Translations)
        if (tr && tr->MLT.中文 == current_->Message) {
            t->SetText(tr->MLT.Text());
            return;
        }
    t->SetText(current_->Message);
}

void CommonMessagePanelScript::Show(ShowNoticeMessage m) {
    current_ = std::move(m);
    ShowText();
    shownAt_ = Time::Current().UnscaledTime();
    Owner().SetActive(true);
}

void CommonMessagePanelScript::Confirm() {
    if (!current_ || closing_) return;
    PanelAnimationController* a = ac.Get();
    // Still opening, or only just shown: this tap was meant for the notice before.
    if (a && !a->IsSettled()) return;
    // Shown at 10.0 with a minimum of 0.5, a tap at 10.3 is ignored and one at 10.5 counts; the
    // epsilon absorbs rounding at the limit.
    if (Time::Current().UnscaledTime() - shownAt_ < MinShowSeconds - TIME_EPSILON) return;
    // Set before closing starts, because without a controller done runs at once and Closed clears
    // the flag again.
    closing_ = true;
    Ref<CommonMessagePanelScript> self(this);
    auto done = [self] {
        if (auto* p = self.Get()) p->Closed();
    };
    if (a) a->Close(done);
    else done();
}

void CommonMessagePanelScript::Closed() {
    std::optional<ShowNoticeMessage> seen = std::move(current_);
    current_.reset();
    Owner().SetActive(false);
    // Notices the action publishes wait behind those already queued.
    if (seen && seen->ComfirmAction) {
        // An exception stopped here is logged, so closing_ is still cleared and the queue moves
        // on.
        try {
            seen->ComfirmAction();
        } catch (const std::exception& e) {
            LogError("ui", "notice confirm action failed: {}", e.what());
        }
    }
    // Cleared only after the action. current_ is already empty by then, so this flag alone makes
    // Receive queue a notice published during the action.
    closing_ = false;
    if (!queue_.empty()) {
        ShowNoticeMessage next = std::move(queue_.front());
        queue_.pop_front();
        Show(std::move(next));
    }
}

void RegisterNoticeTypes(TypeRegistry& reg) {
    reg.AddComponent<CommonMessagePanelScript>("CommonMessagePanelScript", {
        Field("ComfirmButton", &CommonMessagePanelScript::ComfirmButton),
        Field("MessageText", &CommonMessagePanelScript::MessageText),
        Field("MinShowSeconds", &CommonMessagePanelScript::MinShowSeconds),
        Field("Translations", &CommonMessagePanelScript::Translations),
    });
}

}  // namespace pelomir
