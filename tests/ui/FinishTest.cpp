// The level finish: the sequence on the manual clock, the chest and its rewards, the
// next-level buttons, and the rating panel.
#include <gtest/gtest.h>

#include <algorithm>

#include "IngameFixture.h"
#include "engine/InGameEventsHandler.h"
#include "language/GameLanguageManager.h"
#include "park/ParkMessages.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "sdk/SalviEventMgr.h"
#include "ui/ingame/InGameLevelFinishUiController.h"
#include "ui/ingame/InGameResultUiController.h"
#include "ui/ingame/ShowEvaluatePanelMsg.h"

namespace pelomir::testing {
namespace {
using namespace platform;

// Subscribes to the next-level event as the fixture is built, so `nexts` counts from before the
// interface opens.
struct Finish : IngameWorld {
    int nexts = 0;
    rx::Disposable nextSub =
        InGameEventsHandler::OnEnterNextLevel().AsObservable().Subscribe([this](const rx::Unit&) { ++nexts; });

    InGameLevelFinishUiController& Panel() { return Get<InGameLevelFinishUiController>("FinishPanel"); }
    float Gauge() { return Get<Image>("FinishPanel/Card/ChestRow/Gauge/Fill").FillAmount; }
    // Opens a level whose clear takes the chest counter from `before` to `after` (what
    // the game state does on a first clear), then solves it.
    void SolveWith(int level, int before, int after) {
        Profile(level, 0);
        GameManager::SetTreasureCounter(before);
        OpenUi();
        // The counter moves only once the interface is open, so the gauge can begin at the old
        // value: with 3 and 4 it stands at 3/8 and then fills to 4/8.
        GameManager::SetTreasureCounter(after);
        InGameEventsHandler::OnShowLevelResult().OnNext({{360, 640, 0}, true});
        // Takes away the sounds made up to here, so later checks see only those of the finish.
        TakeSounds();
    }
    bool ChestShown() { return Find("TreasurePanel").ActiveSelf(); }
    void TapChest(int times = 1) {
        for (int i = 0; i < times; ++i) Click("TreasurePanel/Card/Chest");
    }
};

TEST_F(Finish, TheSequenceRunsOnTheClock) {
    SolveWith(2, 3, 4);
    EXPECT_FALSE(Find("FinishPanel").ActiveSelf());
    world->StepSeconds(1.0);
    EXPECT_TRUE(Find("FinishPanel").ActiveSelf()) << "a second after the tick";
    Settle();
    ASSERT_TRUE(sdk->Native().has_value());
    EXPECT_EQ(sdk->Native()->placement, "success");
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"sound/success"});
    EXPECT_EQ(Panel().Layout(), 2) << "the first three levels always take layout 2";
    EXPECT_TRUE(Find("FinishPanel/Card/Next2").ActiveSelf());
    EXPECT_FALSE(Find("FinishPanel/Card/Next1").ActiveSelf());
    EXPECT_EQ(Get<Text>("FinishPanel/Card/Result").Value, GameManager::GetLevelInfo(2)->LevelClearMessage.Text());
    // The gauge stands where it was, waits a second, then fills one step in 0.3 s.
    world->Step(2);
    EXPECT_FLOAT_EQ(Gauge(), 3 / 8.0f);
    world->StepSeconds(0.9);
    EXPECT_FLOAT_EQ(Gauge(), 3 / 8.0f);
    // 0.9 + 0.45 = 1.35 s, just past the one-second wait plus the 0.3 s fill.
    world->StepSeconds(0.45);
    EXPECT_FLOAT_EQ(Gauge(), 4 / 8.0f);
    // The tick gave way to the finish: the level's reveal is not hidden under it.
    auto* tick = Find("Result").GetComponent<InGameResultUiController>()->CorrectMarkObject();
    ASSERT_NE(tick, nullptr);
    EXPECT_FLOAT_EQ(tick->GetComponent<CanvasGroup>()->Alpha, 0);
    EXPECT_FALSE(ChestShown());
}

TEST_F(Finish, NextTakesOneTapInASecondAndOnlyWhileTheChestIsNotDue) {
    SolveWith(4, 1, 2);
    world->StepSeconds(2.5);
    // Past the first three levels either layout may come up, and each has its own button.
    const char* next = Panel().Layout() == 1 ? "FinishPanel/Card/Next1" : "FinishPanel/Card/Next2";
    Click(next);
    // Falls within a second of the first tap, so it is dropped; after 1.1 s a tap counts again.
    Click(next);
    EXPECT_EQ(nexts, 1);
    world->StepSeconds(1.1);
    Click(next);
    EXPECT_EQ(nexts, 2);
    // With the chest due (it waits for a later finish), next does nothing.
    GameManager::SetTreasureCounter(8);
    // Lets the one-second limit run out, so the counter of 8 is what stops the next tap.
    world->StepSeconds(1.1);
    Click(next);
    EXPECT_EQ(nexts, 2);
}

TEST_F(Finish, ASecondClearNeverRepeatsTheFinish) {
    SolveWith(4, 0, 1);
    world->StepSeconds(1.1);
    TakeSounds();
    // Raises the clear event with the finish already up. A second run would show as another sound
    // or as a gauge away from 1/8.
    InGameEventsHandler::OnLevelClear().OnNext({});
    world->StepSeconds(2);
    EXPECT_TRUE(TakeSounds().empty());
    EXPECT_FLOAT_EQ(Gauge(), 1 / 8.0f);
}

TEST_F(Finish, TheEighthFirstClearOpensTheChestAndItsTapsDecideTheKeys) {
    struct Case {
        const char* name;
        bool videosOn;
        bool ready;
        bool watch;
        int taps;
        int keys;
    };
    // `taps` leaves out the tap that starts the game. Fewer than 90 are worth 1 key, 90 to 175 are
    // worth 2, and 176 or more are worth 4. The cancelled case earns 2 with its 100 taps but is
    // paid 0, because a reward behind a video is given only when the video is watched.
    const Case cases[] = {
        {"watched", true, true, true, 100, 2},
        {"cancelled", true, true, false, 100, 0},
        {"none ready: given at once", true, false, false, 176, 4},
        {"videos off: given at once", false, true, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the level is solved, so the whole finish runs under this case's advert
        // settings.
        sdk->SetRemoteSwitch("incentive_ad_2", c.videosOn);
        DesktopSdkConfig cfg;
        cfg.rewardReady = c.ready;
        sdk->SetConfig(cfg);
        SolveWith(4, 7, 8);
        // The finish comes after 1 s, then the gauge waits 1 s and fills in 0.3 s, so by 2.4 s the
        // chest has opened.
        world->StepSeconds(2.4);
        ASSERT_TRUE(ChestShown());
        EXPECT_FLOAT_EQ(Gauge(), 1.0f);
        EXPECT_FALSE(sdk->Native().has_value()) << "the native advert would cover the chest";
        TakeSounds();
        TapChest();  // starts the game
        EXPECT_FALSE(Find("TreasurePanel/Card/Back").ActiveSelf());
        EXPECT_EQ(Get<Text>("TreasurePanel/Card/Timer").Value, "15");
        TapChest(c.taps);
        world->StepSeconds(5.0);
        EXPECT_EQ(Get<Text>("TreasurePanel/Card/Timer").Value, "10");
        // 5.0 + 10.05 = 15.05 s, just past the end of the 15-second countdown.
        world->StepSeconds(10.05);
        EXPECT_FALSE(Find("TreasurePanel/Card/Timer").ActiveSelf());
        EXPECT_TRUE(Find("TreasurePanel/Card/Chest/Open").ActiveSelf());
        EXPECT_EQ(Get<Text>("TreasurePanel/Card/Caption").Value, "免费领取");
        EXPECT_EQ(Get<Text>("TreasurePanel/Card/Reward/Count").Value, "x" + std::to_string(c.taps >= 176 ? 4 : c.taps >= 90 ? 2 : 1));
        EXPECT_EQ(TakeSounds(), std::vector<std::string>{"sound/levelup"});
        TapChest(3);  // taps after the time are not counted, nor taken for collecting yet
        EXPECT_TRUE(ChestShown());
        // Taps right after the time is up are ignored, so the collecting tap has to wait this
        // second.
        world->StepSeconds(1.0);
        TapChest();  // collects
        Settle(20);
        EXPECT_FALSE(ChestShown());
        // Collecting empties the counter before the video is watched or cancelled, so cancelling
        // does not keep it at 8.
        EXPECT_EQ(GameManager::TreasureCounter(), 0);
        // Only a video that is both switched on and ready opens an overlay; the other two cases
        // have no video to finish before the keys are checked.
        if (c.videosOn && c.ready) {
            ASSERT_NE(sdk->Overlay(), nullptr);
            EXPECT_EQ(sdk->Overlay()->Placement(), "gift");
            if (c.watch) {
                WatchVideo();
            } else {
                sdk->CancelOverlay();
                Settle();
            }
        }
        EXPECT_EQ(GameManager::KeyCount(), c.keys);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(notices.empty()) << notices.front();
        // The countdown is over for good: nothing plays or pays again.
        world->StepSeconds(3);
        EXPECT_TRUE(TakeSounds().empty());
        EXPECT_FALSE(ChestShown());
        EXPECT_EQ(GameManager::KeyCount(), c.keys);
        ui->Destroy();
        world->Step();
        // KeyCount is checked as a total, so this case's keys must not carry over into the next.
        SaveHandler::SetSystemData<int32_t>(GameManager::KEY_COUNT_TITLE, 0, true);
    }
}

TEST_F(Finish, LeavingTheChestByItsBackButtonStillEmptiesTheCounter) {
    // The chest is due from 8 upwards, not at exactly 8. Backing out before the first tap pays no
    // keys, yet takes the counter from 9 to 0.
    SolveWith(4, 8, 9);
    world->StepSeconds(2.4);
    ASSERT_TRUE(ChestShown());
    EXPECT_FLOAT_EQ(Gauge(), 1.0f) << "a counter past eight shows full";
    Click("TreasurePanel/Card/Back");
    world->StepSeconds(1);
    EXPECT_FALSE(ChestShown());
    EXPECT_EQ(GameManager::TreasureCounter(), 0);
    EXPECT_EQ(GameManager::KeyCount(), 0);
}

TEST_F(Finish, ALevelUpNoticeKeepsTheChestForALaterFinish) {
    SolveWith(4, 7, 8);
    // Published before the gauge is full, ahead of the moment the chest would open. The counter
    // stays at 8, so the chest is still due.
    rx::MessageBroker::Current().Publish(ShowLevelUpNoticeMessage{});
    world->StepSeconds(2.4);
    EXPECT_FALSE(ChestShown());
    EXPECT_EQ(GameManager::TreasureCounter(), 8);
}

TEST_F(Finish, TheRatingPanelGivesOneKeyPerOpening) {
    Profile(4, 0);
    OpenUi();
    int closed = 0;
    EXPECT_FALSE(Find("EvaluatePanel").ActiveSelf());
    for (int opening = 1; opening <= 2; ++opening) {
        rx::MessageBroker::Current().Publish(ShowEvaluatePanelMsg{[&closed] { ++closed; }});
        world->Step();
        ASSERT_TRUE(Find("EvaluatePanel").ActiveSelf());
        // Two returns from the market per opening, of which only the first pays: the total is 1
        // after the first opening and 2 after the second.
        for (int i = 0; i < 2; ++i) {
            Click("EvaluatePanel/Card/Go");
            Settle();
            VorkanSdk::VorkanSdkController::OnGotoMarketReturn().Invoke();
        }
        EXPECT_EQ(GameManager::KeyCount(), opening);
        Click("EvaluatePanel/Card/Later");
        // A repeated tap on the closing panel must not run the callback again; `closed` goes up by
        // one per opening.
        Click("EvaluatePanel/Card/Later");
        world->StepSeconds(1.1);
        EXPECT_FALSE(Find("EvaluatePanel").ActiveSelf());
        EXPECT_EQ(closed, opening);
    }
}

// Every label the player sees in the in-game interface, chest included, follows the
// player's language; none is left in Chinese.
TEST_F(Finish, AnotherLanguageLeavesNoChineseLabel) {
    using L = GameLanguageManager::SupportedLanguage;
    // The language is shared between tests. A destructor puts Chinese back even when an ASSERT
    // leaves this test early.
    struct Restore {
        ~Restore() { GameLanguageManager::SetCurrentLanguage(L::Chinese); }
    } restore;
    GameLanguageManager::SetCurrentLanguage(L::English);
    auto chineseLabels = [this] {
        std::vector<std::string> found;
        for (Text* t : ui->GetComponentsInChildren<Text>()) {
            // Han characters are U+4E00..U+9FFF, whose UTF-8 forms start with E4..E9.
            bool han = std::any_of(t->Value.begin(), t->Value.end(), [](char c) {
                // char may be signed, which would make these bytes negative and the comparison
                // below false.
                auto b = static_cast<unsigned char>(c);
                return b >= 0xE4 && b <= 0xE9;
            });
            if (han) found.push_back(t->Owner().Path() + ": " + t->Value);
        }
        return found;
    };
    SolveWith(4, 7, 8);
    world->StepSeconds(2.4);
    ASSERT_TRUE(ChestShown());
    // Checked with the introduction showing and again after the countdown, because the caption
    // changes in between.
    EXPECT_EQ(chineseLabels(), std::vector<std::string>{});
    EXPECT_EQ(Get<Text>("TreasurePanel/Card/Caption").Value, Panel().TreasureIntro.English);
    TapChest();
    world->StepSeconds(15.05);
    EXPECT_EQ(Get<Text>("TreasurePanel/Card/Caption").Value, "Collect for free");
    EXPECT_EQ(chineseLabels(), std::vector<std::string>{});
}

}  // namespace
}  // namespace pelomir::testing
