/*
 * Shows the park's small panels on request: each panel hides itself when created, subscribes to
 * its message and appears when that message arrives. The extra-level and ranking panels redraw
 * from HangupManager_New and GameManager in OnEnable, while the two notices are filled by their
 * message handlers and keep the message's action until a button is clicked. Notices close through
 * CloseThen, which runs that action last. Subscriptions are tied to the component with AddTo, and
 * the level-up flag lives in the Context, so it can be asked for without holding a panel.
 */
#include "park/ParkPanels.h"

#include <cstdio>

#include "game/GameManager.h"
#include "park/HangupManager_New.h"
#include "park/ParkMessages.h"
#include "park/ParkUi.h"
#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/rx/MessageBroker.h"
#include "platform/rx/Sources.h"
#include "sdk/VorkanSdk.h"
#include "ui/PanelAnimationController.h"

namespace pelomir {

using namespace platform;

namespace park {
// A share of 1 gives "100.000%", well inside the buffer; snprintf would cut a longer text instead
// of overrunning it.
std::string PercentText(float share) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f%%", static_cast<double>(share * 100.0f));
    return buf;
}
}  // namespace park

namespace {
// Raised when a level-up notice arrives and lowered when a LevelUpNoticePanel is created; closing
// the notice leaves it raised.
struct LevelUpNoticeState {
    bool active = false;
};

void SetText(const Ref<Text>& t, std::string value) {
    if (auto* p = t.Get()) p->SetText(std::move(value));
}

// Closes through the panel's animation, then hides it and runs the action.
void CloseThen(SceneObject& panel, PanelAnimationController* ac, std::function<void()> action) {
    // The animation may outlast the panel, so the callback holds a Ref and checks it before
    // hiding. The action is a copy and runs even if the panel is gone.
    Ref<SceneObject> self(&panel);
    auto done = [self, action = std::move(action)] {
        if (auto* o = self.Get()) o->SetActive(false);
        if (action) action();
    };
    // A click during the closing animation does nothing, so the action is not run twice. Without a
    // controller the panel is hidden at once.
    if (ac && !ac->IsClosing()) {
        ac->Close(done);
    } else if (!ac) {
        done();
    }
}

// A notice over the finish panel: the panel's native advert would cover the card's
// button. The panel opens it in the same frame, after the notice, so once more then.
void HideAdvertUnder(Component& notice) {
    VorkanSdk::VorkanAdSdkController::HideNativeAd();
    rx::NextFrame().Subscribe([](rx::Unit) { VorkanSdk::VorkanAdSdkController::HideNativeAd(); }).AddTo(notice);
}
}  // namespace

// ---- ExtraLevelSelectPanel ----

void ExtraLevelSelectPanel::OnCreate() {
    Owner().SetActive(false);
    rx::MessageBroker::Current()
        .Messages<ShowExtraLevelSelectMsg>()
        .Subscribe([this](const ShowExtraLevelSelectMsg& m) {
            // Stored before SetActive, because OnEnable draws from this index.
            ExtraTrunkIndex = m.ExtraTrunkIndex;
            // A panel that is already active gets no OnEnable from SetActive(true), so it is
            // redrawn by hand for the new trunk.
            if (Owner().ActiveSelf()) UpdateView();
            Owner().SetActive(true);
        })
        .AddTo(*this);
    const Ref<Button>* buttons[] = {&btnLevel1, &btnLevel2, &btnLevel3, &btnLevel4, &btnLevel5, &btnLevel6};
    // k is captured by value: btnLevel1 enters level 0 and btnLevel6 level 5.
    for (int32_t k = 0; k < 6; ++k) park::OnClick(*buttons[k], *this, [this, k] { GoExtraLevel(k); });
}

void ExtraLevelSelectPanel::OnEnable() { UpdateView(); }

void ExtraLevelSelectPanel::UpdateView() {
    const Ref<SceneObject>* passed[] = {&goPassed1, &goPassed2, &goPassed3, &goPassed4, &goPassed5, &goPassed6};
    // States are 0 closed, 1 open and 2 cleared, so the passed mark needs more than 1.
    for (int32_t k = 0; k < 6; ++k)
        park::SetActive(*passed[k], HangupManager_New::ExtraLevelState(ExtraTrunkIndex, k) > 1);
}

void ExtraLevelSelectPanel::GoExtraLevel(int32_t nLevelIndex) { GameManager::EnterExtraLevel(ExtraTrunkIndex, nLevelIndex); }

// ---- RankingPanel ----

void RankingPanel::OnCreate() {
    Owner().SetActive(false);
    rx::MessageBroker::Current()
        .Messages<ShowRankingPanelMsg>()
        .Subscribe([this](const ShowRankingPanelMsg&) { Owner().SetActive(true); })
        .AddTo(*this);
}

void RankingPanel::OnEnable() { UpdateView(); }

void RankingPanel::UpdateView() {
    SetText(txtIQ, "IQ:" + std::to_string(HangupManager_New::IQ()));
    SetText(txtTitile, HangupManager_New::CurTitile());
    SetText(txtPercent, park::PercentText(HangupManager_New::PercentDefeat()));
    SetText(txtLevelProgress,
            std::to_string(GameManager::PassedLevelCount()) + "/" + std::to_string(GameManager::TotalLevelCount()));
    // Tree levels count from 0 in code and from 1 on screen: level 0 reads "Lv.1".
    SetText(txtCurrentTreeLevel, "Lv." + std::to_string(HangupManager_New::CurrentTreeLevel() + 1));
    SetText(txtToTreeLevelUp, std::to_string(HangupManager_New::IQToTreeLevelUp()) + " IQ");
    if (auto* head = imgHead.Get()) head->Sprite = HangupManager_New::CurPlayerHeadSprite();
}

// ---- LevelUpNoticePanel ----

bool LevelUpNoticePanel::active() { return Context::Current().Service<LevelUpNoticeState>().active; }

void LevelUpNoticePanel::OnCreate() {
    Owner().SetActive(false);
    Context::Current().Service<LevelUpNoticeState>().active = false;
    rx::MessageBroker::Current()
        .Messages<ShowLevelUpNoticeMessage>()
        .Subscribe([this](const ShowLevelUpNoticeMessage& m) {
            Context::Current().Service<LevelUpNoticeState>().active = true;
            if (auto* img = imgPlayer.Get()) img->Sprite = HangupManager_New::CurPlayerSprite();
            SetText(txtTitile, HangupManager_New::CurTitile());
            closeAction = m.ConfirmAction;
            HideAdvertUnder(*this);
            Owner().SetActive(true);
            park::PlaySound(AudioTypeDefault::Audio_LevelUp);
        })
        .AddTo(*this);
    // closeAction is read at the click, so the button runs the action of the latest message.
    park::OnClick(btnGoPark, *this, [this] { CloseThen(Owner(), ac.Get(), closeAction); });
}

// ---- InGameParkNoticePanel ----

void InGameParkNoticePanel::OnCreate() {
    // A controller set on the field wins; otherwise one on the same object is used.
    if (!ac) ac = GetComponent<PanelAnimationController>();
    Owner().SetActive(false);
    park::OnClick(GoButton, *this, [this] { Go(); });
    park::OnClick(GoFirstButton, *this, [this] { Go(); });
    rx::MessageBroker::Current()
        .Messages<ShowFirstGoParkNoticeMessage>()
        .Subscribe([this](const ShowFirstGoParkNoticeMessage& m) {
            closeAction = m.ConfirmAction;
            // The object also holds the texts and buttons of another notice, so both sets are
            // switched explicitly and the result does not depend on what was active before.
            park::SetActive(MessageTextGrow, false);
            park::SetActive(GoButton, false);
            park::SetActive(ContinueButton, false);
            park::SetActive(MessageTextUnlock, true);
            park::SetActive(GoFirstButton, true);
            HideAdvertUnder(*this);
            Owner().SetActive(true);
        })
        .AddTo(*this);
}

void InGameParkNoticePanel::Go() { CloseThen(Owner(), ac.Get(), closeAction); }

}  // namespace pelomir
