/*
 * Drives the key panel and the shop panel with taps, messages and simulated videos, then checks
 * the key count, the faces shown, the notices and the recorded key events. Both panels live in one
 * world: a taken offer or a watched shop video changes the key count, and the key panel's Gain
 * face reports the amount. The panels react over time, so a test taps, steps the world and only
 * then checks. Totals carry on within a test, so later numbers include earlier grants.
 */
#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "platform/audio/Audio.h"
#include "ui/KeyPanelScript.h"
#include "ui/PanelAnimationController.h"
#include "ui/ShowShopPanel.h"

namespace pelomir {
namespace {

using Events = std::vector<std::pair<std::string, int>>;

struct KeyPanels : testing::PanelWorld {
    platform::SceneObject* keys = nullptr;
    platform::SceneObject* shop = nullptr;
    // Both panels are made before a test opens either. If one is null the ASSERT fails here, and
    // the test body is not run.
    void SetUp() override {
        PanelWorld::SetUp();
        ProfileReady();
        SetConfig([](platform::DesktopSdkConfig& c) { c.countdownSeconds = 1; });
        keys = Make("templates/ui/key_panel");
        shop = Make("templates/ui/shop_panel");
        ASSERT_TRUE(keys && shop);
        WatchNotices();
        world.Step();
    }
    // `base` is the plain offer and Double gives twice that, so Open(2) shows X 2 and X 4. The 0.4
    // s step lets the panel open before a test reads or taps it.
    void Open(int32_t base) {
        GameManager::ShowGetKeyPanel(base);
        world.StepSeconds(0.4);
    }
    bool GainShown() { return keys->ActiveSelf() && Shown(keys, "Gain"); }
    std::string Gain() { return TextOf(keys, "Gain/Card/Count"); }
    void CloseGain() {
        Tap(keys, "Gain/Card/Close");
        world.StepSeconds(0.4);
    }
};

TEST_F(KeyPanels, TakeAndDoubleGiveTheOfferOnceWithTheirLocationsAndTheGainShowsIt) {
    Open(2);
    EXPECT_EQ(TextOf(keys, "Offer/Card/Count"), "X 2");
    EXPECT_EQ(TextOf(keys, "Offer/Card/Double/Badge/Count"), "X 4");
    Tap(keys, "Offer/Card/Take");
    Tap(keys, "Offer/Card/Take");   // a double tap
    Tap(keys, "Offer/Card/Double");  // and the other button while the face closes
    world.StepSeconds(0.5);
    // Of the three taps only the first counts: a second take would make 4 keys, and a double on
    // top of the first take 6.
    EXPECT_EQ(GameManager::KeyCount(), 2);
    EXPECT_TRUE(GainShown());
    EXPECT_EQ(Gain(), "X 2");
    EXPECT_EQ(sdk->Overlay(), nullptr);
    CloseGain();
    EXPECT_FALSE(GainShown());

    Open(2);
    Tap(keys, "Offer/Card/Double");
    FinishVideo(Video::Watched);
    world.StepSeconds(0.4);
    EXPECT_EQ(GameManager::KeyCount(), 6);
    EXPECT_EQ(Gain(), "X 4");
    // A second reward for the same video (a native-advert click, a repeated callback)
    // finds the offer taken.
    VorkanSdk::VorkanAdSdkController::OnReward().Invoke();
    Tap(keys, "Offer/Card/Take");
    world.StepSeconds(0.4);
    EXPECT_EQ(GameManager::KeyCount(), 6);
    // One event for each grant, 2 and 4; the repeated reward and the late tap on Take add no
    // third.
    EXPECT_EQ(KeyEvents(), (Events{{"特殊关卡", 2}, {"", 4}}));
}

TEST_F(KeyPanels, AFailedOrCancelledDoubleLeavesTheOfferOpenWithItsNotice) {
    Open(3);
    Tap(keys, "Offer/Card/Double");
    FinishVideo(Video::ClosedEarly);
    EXPECT_TRUE(Shown(keys, "Offer"));
    EXPECT_EQ(GameManager::KeyCount(), 0);

    // Two ways to have no video, told apart by their notices: none ready, then adverts excluded.
    // Neither takes the offer, so both can be tried on the same open panel.
    SetConfig([](platform::DesktopSdkConfig& c) { c.rewardReady = false; });
    Tap(keys, "Offer/Card/Double");
    Settle();
    SetConfig([](platform::DesktopSdkConfig& c) { c.includeAd = false; });
    Tap(keys, "Offer/Card/Double");
    Settle();
    EXPECT_EQ(notices, (std::vector<std::string>{"暂无广告，请稍后重试～", "暂未开放～"}));
    EXPECT_TRUE(Shown(keys, "Offer"));
    // A key won elsewhere meanwhile shows over the offer, which is still there after.
    GameManager::ChangeKeyCount("宝箱", 1);
    world.StepSeconds(0.4);
    EXPECT_EQ(Gain(), "X 1");
    CloseGain();
    EXPECT_TRUE(Shown(keys, "Offer"));
    // Videos off: taking still works.
    Tap(keys, "Offer/Card/Take");
    world.StepSeconds(0.5);
    // The 1 key won meanwhile plus the offer's full 3.
    EXPECT_EQ(GameManager::KeyCount(), 4);
}

TEST_F(KeyPanels, EveryGainFromAnySourcePopsUpWithItsChimeAndSpendingShowsNothing) {
    ASSERT_NE(Make("templates/common/sound_manager"), nullptr);
    world.StepSeconds(1.1);
    // Counts the chimes recorded so far, so a row compares the count before and after its own
    // change.
    auto chimes = [] {
        size_t n = 0;
        for (auto& rec : platform::AudioSystem::Current().Records()) n += rec.clip == "sound/getkey";
        return n;
    };
    struct Row {
        const char* location;
        int diff;
        const char* shown;  // the gain face, or null: not shown
    } rows[] = {
        {"查看提示", -1, nullptr}, {"宝箱", 3, "X 3"}, {"激励视频", 1, "X 1"}, {"去评价", 1, "X 1"},
        {"签到", 1, "X 1"},        {"daily_sign_up", 2, "X 2"}, {"商店购买", 22, "X 22"}, {"x", 0, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.location);
        size_t before = chimes();
        GameManager::ChangeKeyCount(r.location, r.diff);
        world.StepSeconds(0.4);
        EXPECT_EQ(GainShown(), r.shown != nullptr);
        EXPECT_EQ(chimes() - before, r.shown ? 1u : 0u);
        if (r.shown) {
            EXPECT_EQ(Gain(), r.shown);
            // Closed before the next row, because gains add up while the face is open: 3 and then
            // 1 would read X 4 instead of X 1.
            CloseGain();
        }
    }
    // Two gains while the face is up add up.
    GameManager::ChangeKeyCount("宝箱", 2);
    GameManager::ChangeKeyCount("签到", 1);
    world.StepSeconds(0.4);
    EXPECT_EQ(Gain(), "X 3");
}

TEST_F(KeyPanels, TheShopGivesAKeyPerWatchedVideoAndClosesOncePerOpening) {
    platform::rx::MessageBroker::Current().Publish(ShowShopPanel{});
    world.StepSeconds(0.4);
    ASSERT_TRUE(shop->ActiveSelf());
    Tap(shop, "Card/Video");
    Tap(shop, "Card/Video");  // the second tap falls on a closing panel
    FinishVideo(Video::Watched);
    world.StepSeconds(0.4);
    EXPECT_FALSE(shop->ActiveSelf());
    EXPECT_EQ(GameManager::KeyCount(), 1);
    EXPECT_EQ(Gain(), "X 1");
    CloseGain();
    // A late duplicate reward grants nothing more.
    VorkanSdk::VorkanAdSdkController::OnReward().Invoke();
    world.Step();
    EXPECT_EQ(GameManager::KeyCount(), 1);

    struct Case {
        const char* name;
        void (*config)(platform::DesktopSdkConfig&);
        bool opens;
        const char* notice;
    } cases[] = {
        {"closed early", [](platform::DesktopSdkConfig&) {}, true, nullptr},
        {"show fails", [](platform::DesktopSdkConfig& c) { c.failAdverts = true; }, false, nullptr},
        {"none ready", [](platform::DesktopSdkConfig& c) { c.failAdverts = false; c.rewardReady = false; }, false, "暂无广告，请稍后重试～"},
        {"videos off", [](platform::DesktopSdkConfig& c) { c.includeAd = false; }, false, "暂未开放～"},
    };
    // The rows run in order on one shop panel, each opening it anew. The third sets failAdverts
    // back to false because the second turned it on, so a row added or moved must undo what the
    // one before it set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetConfig(c.config);
        notices.clear();
        platform::rx::MessageBroker::Current().Publish(ShowShopPanel{});
        world.StepSeconds(0.4);
        Tap(shop, "Card/Video");
        if (c.opens) FinishVideo(Video::ClosedEarly);
        Settle();
        world.StepSeconds(0.4);
        EXPECT_FALSE(shop->ActiveSelf());
        EXPECT_EQ(GameManager::KeyCount(), 1);
        EXPECT_EQ(notices, c.notice ? std::vector<std::string>{c.notice} : std::vector<std::string>{});
    }
    // The first watched video gives the only key event; the duplicate reward and the four rows
    // without a finished video record none.
    EXPECT_EQ(KeyEvents(), (Events{{"激励视频", 1}}));
}

}  // namespace
}  // namespace pelomir
