/*
 * Runs the end of a level. The panel is prepared and hidden at creation, when the figures from
 * before the clear are noted; the clear signal then picks a button layout, opens the panel and
 * counts the IQ up. One frame later the treasure gauge moves, and a full one opens the chest. Taps
 * on the chest go through chestState_ in one direction: Ready, Playing, Ended, Collect, Collected.
 * Closing the chest by any route sets the treasure counter back to zero, once.
 */
#include "ui/ingame/InGameLevelFinishUiController.h"

#include <fmt/format.h>

#include <cmath>

#include "audio/SoundManager.h"
#include "engine/InGameEventsHandler.h"
#include "engine/TweenGlue.h"
#include "game/GameManager.h"
#include "game/MainSceneController.h"
#include "park/HangupManager_New.h"
#include "park/ParkMessages.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/rx/MessageBroker.h"
#include "platform/rx/Sources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "sdk/RewardedVideo.h"
#include "sdk/VorkanSdk.h"
#include "ui/PanelAnimationController.h"

namespace pelomir {
using namespace platform;
using VorkanSdk::VorkanAdSdkController;
using AdEvent = VorkanAdSdkController::AdEvent;

namespace {
// The last extra level of a park trunk: "next" leads back to the park.
bool LastExtraLevelOfTrunk() {
    auto extra = GameManager::CurrentExtraLevel();
    // The place in the trunk counts from 0, so 5 is the sixth level.
    return extra && extra->second == 5;
}
}  // namespace

void InGameLevelFinishUiController::OnCreate() {
    Owner().SetActive(false);
    SetActive(goHasGift, false);
    bool toPark = LastExtraLevelOfTrunk();
    SetActive(txtPark1, toPark);
    SetActive(txtPark2, toPark);
    SetActive(txtNext1, !toPark);
    SetActive(txtNext2, !toPark);
    if (Text* t = ResultText.Get()) {
        auto info = GameManager::CurrentLevelInfo();
        t->SetText(info ? info->LevelClearMessage.Text() : std::string());
    }
    // Figures before the clear, so the panel can show what this clear added.
    treasureBefore_ = GameManager::TreasureCounter();
    iqBefore_ = HangupManager_New::IQ();

    auto nextLevel = [this] {
        // A full counter means a chest is due, so the press is ignored; closing the chest clears
        // the counter and frees the button. The check stands before Take, so an ignored press does
        // not use up the click window.
        if (GameManager::TreasureCounter() >= TreasureTapGame::CLEARS_PER_CHEST) return;
        if (!nextWindow_.Take()) return;
        VorkanAdSdkController::HideNativeAd();
        InGameEventsHandler::OnEnterNextLevel().OnNext({});
    };
    OnClick(EnterNextLevelButton1.Get(), *this, nextLevel);
    OnClick(EnterNextLevelButton2.Get(), *this, nextLevel);
    auto keyForVideo = [this] {
        if (!tipWindow_.Take()) return;
        VorkanAdSdkController::HideNativeAd();
        // One key is given when the video ends. No failure callback is passed, unlike for the
        // chest's keys.
        RequestRewardedVideo(*this, {AdEvent::end, [] { GameManager::ChangeKeyCount("激励视频", 1); }, {}, true});
    };
    OnClick(GetTipButton1.Get(), *this, keyForVideo);
    OnClick(GetTipButton2.Get(), *this, keyForVideo);
    OnClick(RestartButton.Get(), *this, [] {
        VorkanAdSdkController::HideNativeAd();
        GameManager::ContinueGame();
    });
    auto toParkScene = [] {
        VorkanAdSdkController::HideNativeAd();
        GameManager::EnterHangupScene();
    };
    OnClick(EnterHangupButton.Get(), *this, toParkScene);
    OnClick(EnterHangupButtonWithGift.Get(), *this, toParkScene);
    OnClick(SignUpButton.Get(), *this, [] {
        VorkanAdSdkController::HideNativeAd();
        InGameEventsHandler::OnSignupButtonClick().OnNext({});
    });
    OnClick(TreasureButton.Get(), *this, [this] { OnChestTap(); });

    HangupManager_New::OnElementUnlock()
        .Subscribe([this](const rx::Unit&) {
            // The plain park button gives way to the version with a gift.
            SetActive(goHasGift, true);
            if (Button* b = EnterHangupButton.Get()) b->Owner().SetActive(false);
        })
        .AddTo(*this);
    rx::MessageBroker::Current()
        .Messages<ShowLevelUpNoticeMessage>()
        .Subscribe([this](const ShowLevelUpNoticeMessage&) { levelUpShown_ = true; })
        .AddTo(*this);
    InGameEventsHandler::OnLevelClear().AsObservable().Subscribe([this](const rx::Unit&) { OnLevelClear(); }).AddTo(*this);
}

// The advert is not an object of this panel, so it has to be taken down however the panel goes
// away.
void InGameLevelFinishUiController::OnDestroy() { VorkanAdSdkController::HideNativeAd(); }

void InGameLevelFinishUiController::OnLevelClear() {
    // One finish per level, whatever raises the clear again.
    if (finished_) return;
    finished_ = true;
    if (auto* sound = SoundManager::Instance()) sound->PlaySoundEffect(AudioTypeDefault::Audio_Success);

    // Up to index 2 the layout is always 2. From index 3 on the draw decides: 0.7 gives layout 1,
    // 0.4 gives layout 2.
    layout_ = GameManager::CurrentLevel() > 2 && Random::Current().Value() > 0.5f ? 1 : 2;
    auto show = [](const ButtonRef& b, bool on) {
        if (Button* live = b.Get()) live->Owner().SetActive(on);
    };
    // Both pairs are set each time, so exactly one is visible whatever the template had switched
    // on.
    show(EnterNextLevelButton1, layout_ == 1);
    show(GetTipButton1, layout_ == 1);
    show(EnterNextLevelButton2, layout_ == 2);
    show(GetTipButton2, layout_ == 2);

    auto* main = MainSceneController::Instance();
    VorkanAdSdkController::ShowNativeAd(AdEvent::success, main ? main->FeedRect.Get() : nullptr);
    VorkanAdSdkController::HideBannerAd();

    Owner().SetActive(true);
    if (Image* head = imgPlayerHead.Get()) ShowPicture(*head, HangupManager_New::CurPlayerHeadSprite());
    if (Image* iq = imgIQProgress.Get()) iq->FillAmount = HangupManager_New::PercentIQToLevelUp();
    if (Text* t = TitileText.Get()) t->SetText(HangupManager_New::CurTitile());

    // The reward moment: the IQ counts up to its new total while a short burst plays.
    float iqNow = static_cast<float>(HangupManager_New::IQ());
    // Also sets shownIQ_, which the tween reads as its starting value, so this must come before
    // it.
    SetIQText(static_cast<float>(iqBefore_));
    tween::To(&Owner(), [this] { return shownIQ_; }, [this](float v) { SetIQText(v); }, iqNow, IQ_COUNT_SECONDS)
        .SetDelay(0.3f)
        .SetEase(Ease::OutQuad);
    if (SceneObject* burst = Celebration.Get()) {
        // Switching off first makes sure that the object is newly enabled, even if it was authored
        // switched on.
        burst->SetActive(false);
        burst->SetActive(true);
    }

    // Waiting a frame lets the other listeners of this clear finish, so the gauge reads the
    // counter after them.
    rx::NextFrame().Subscribe([this](const rx::Unit&) { StartGauge(); }).AddTo(*this);
}

void InGameLevelFinishUiController::SetIQText(float value) {
    // The exact value is kept for the tween and only the text is rounded: 134.6 shows as "IQ 135".
    shownIQ_ = value;
    if (Text* t = IQText.Get()) t->SetText(fmt::format("IQ {}", static_cast<int32_t>(std::lround(value))));
}

void InGameLevelFinishUiController::StartGauge() {
    int32_t now = GameManager::TreasureCounter();
    // From where the gauge stood before this clear (a clear that added nothing does not
    // move it) to where it stands now.
    float from = TreasureTapGame::GaugeFill(std::min(treasureBefore_, now));
    float to = TreasureTapGame::GaugeFill(now);
    auto chestIfFull = [this] {
        // The counter is read again when the gauge has finished, not when it started.
        if (GameManager::TreasureCounter() >= TreasureTapGame::CLEARS_PER_CHEST && !levelUpShown_) OpenChest();
    };
    Image* gauge = TreasureProgress.Get();
    // Without a gauge there is no motion to wait for, so the chest is checked at once.
    if (!gauge) {
        chestIfFull();
        return;
    }
    gauge->FillAmount = from;
    Ref<Component> self(this);
    TweenFill(*gauge, to, GAUGE_SECONDS, Ease::Linear).SetDelay(GAUGE_DELAY).OnComplete([self, chestIfFull] {
        if (self.Get()) chestIfFull();
    });
}

void InGameLevelFinishUiController::OpenChest() {
    if (chestOpened_) return;
    chestOpened_ = true;
    chestState_ = ChestState::Ready;
    // The native advert is drawn over everything on a phone: it would cover the chest.
    VorkanAdSdkController::HideNativeAd();
    if (Text* t = TreasureText.Get()) t->SetText(TreasureIntro.Text());
    // Must come before the watch starts: a panel that is still off would look closed and reset the
    // counter straight away.
    SetActive(TreasurePanel, true);
    // However the chest closes (its back button, or collecting), the counter starts over.
    chestWatch_ = rx::EveryFrame().Subscribe([this](const long&) {
        SceneObject* panel = TreasurePanel.Get();
        if (panel && panel->ActiveSelf()) return;
        // Shared with CollectChest, so whichever notices the close first does the reset and the
        // other skips it.
        if (!counterReset_) {
            counterReset_ = true;
            GameManager::SetTreasureCounter(0);
        }
        chestWatch_.Dispose();
    });
}

void InGameLevelFinishUiController::OnChestTap() {
    switch (chestState_) {
        case ChestState::Ready: {
            chestState_ = ChestState::Playing;
            // The way back is hidden for the tap game, which leaves collecting as the way out.
            SetActive(t_backbtn, false);
            if (Text* t = t_timer.Get()) t->Owner().SetActive(true);
            game_.Start();
            if (Image* p = t_p.Get()) p->FillAmount = game_.Fill();
            if (Text* t = t_timer.Get()) t->SetText(std::to_string(game_.timeCounter));
            chestTimer_ = rx::Interval(1.0).Subscribe([this](const long& n) {
                Text* t = t_timer.Get();
                if (t && t->Owner().ActiveSelf()) {
                    --game_.timeCounter;
                    t->SetText(std::to_string(game_.timeCounter));
                }
                // Ticks are numbered from 0, so n + 1 is the number of seconds passed: with
                // SECONDS at 5, the tick n = 4 would end the game.
                if (n + 1 >= TreasureTapGame::SECONDS) EndTapGame();
            });
            break;
        }
        case ChestState::Playing:
            game_.Tap();
            if (Image* p = t_p.Get()) p->FillAmount = game_.Fill();
            break;
        case ChestState::Collect:
            CollectChest();
            break;
        // Taps in Ended and Collected do nothing.
        default:
            break;
    }
}

void InGameLevelFinishUiController::EndTapGame() {
    if (chestState_ != ChestState::Playing) return;
    // The timer is stopped before anything else, so no later tick counts below the end.
    chestTimer_.Dispose();
    chestState_ = ChestState::Ended;
    if (auto* sound = SoundManager::Instance()) sound->PlaySoundEffect(AudioTypeDefault::Audio_LevelUp);
    if (Text* t = TreasureText.Get()) t->SetText(TreasureCollect.Text());
    SetActive(videoIcon, true);
    SetActive(t_open, true);
    if (Text* t = t_timer.Get()) t->Owner().SetActive(false);
    SetActive(t_closed, false);
    SetActive(t_hikari, false);
    // Finish settles the number of keys; CollectChest later reads it from keyCounter.
    int32_t keys = game_.Finish();
    if (Text* t = t_keycount.Get()) t->SetText(fmt::format("x{}", keys));
    // The player may still be tapping fast when time runs out. Ended swallows those taps for
    // COLLECT_DELAY, so the result is seen before a tap can collect it.
    rx::Timer(COLLECT_DELAY)
        .Subscribe([this](const long&) {
            if (chestState_ == ChestState::Ended) chestState_ = ChestState::Collect;
        })
        .AddTo(*this);
}

void InGameLevelFinishUiController::CollectChest() {
    // Set before the closing motion, so a second tap during it cannot collect the keys again.
    chestState_ = ChestState::Collected;
    int32_t keys = game_.keyCounter;
    Ref<InGameLevelFinishUiController> self(this);
    auto closed = [self, keys] {
        InGameLevelFinishUiController* me = self.Get();
        if (!me) return;
        SetActive(me->TreasurePanel, false);
        if (!me->counterReset_) {
            me->counterReset_ = true;
            GameManager::SetTreasureCounter(0);
        }
        // The keys are asked for only once the chest is off the screen, so the video does not
        // start over its closing motion.
        me->GiveChestKeys(keys);
    };
    SceneObject* panel = TreasurePanel.Get();
    auto* anim = panel ? panel->GetComponent<PanelAnimationController>() : nullptr;
    if (anim)
        anim->Close(closed);
    else
        closed();
}

void InGameLevelFinishUiController::GiveChestKeys(int32_t keys) {
    // Holds the count by value because it may run long after this call has returned; the same
    // action serves a finished video and a failed request.
    auto give = [keys] { GameManager::ChangeKeyCount("宝箱", keys); };
    // With videos off, or none ready, the keys come at once: a won chest is never lost.
    RequestRewardedVideo(*this, {AdEvent::gift, give, [give](const std::string&) { give(); }, true});
}

}  // namespace pelomir
