/*
 * Drives the desktop ad view through SDK calls and checks what it shows and when a reward is paid.
 * The fixture creates the view ahead of the SDK's Init; each test then shows an ad, presses
 * something on the view and settles the world before reading the reward count. That count is one
 * shared number, so a lost or doubled callback shows up as a wrong total.
 */
#include <gtest/gtest.h>

#include "../../sdk/SdkFixture.h"
#include "platform/adview/DesktopSdkView.h"
#include "sdk/RewardedVideo.h"
#include "sdk/SalviEventMgr.h"
#include "sdk/VorkanSdk.h"

namespace pelomir {
namespace {

using VorkanSdk::VorkanAdSdkController;
using VorkanSdk::VorkanSdkController;

class Panel : public platform::Component {};

struct ViewTest : testing::SdkWorld {
    platform::DesktopSdkView* view = nullptr;
    int granted = 0;
    void SetUp() override {
        SdkWorld::SetUp();
        view = &platform::DesktopSdkView::Create();
        VorkanSdkController::Init();
        Settle();
    }
    void Offer() {
        auto& panel = world.Create("Panel").AddComponent<Panel>();
        RequestRewardedVideo(panel, {VorkanAdSdkController::AdEvent::freekey, [this] { ++granted; }, {}, true});
        Settle();
    }
};

TEST_F(ViewTest, TheOverlayCountsDownThenItsCloseButtonRewards) {
    Offer();
    ASSERT_TRUE(view->OverlayShown());
    EXPECT_EQ(view->CountdownText(), "5 秒后可关闭");
    EXPECT_FALSE(view->CloseEnabled());
    view->PressClose();  // too early: nothing
    // 2.5 of the 5 seconds remain and the text rounds up, so it reads 3.
    world.StepSeconds(2.5);
    EXPECT_EQ(view->CountdownText(), "3 秒后可关闭");
    // 5.1 seconds have now passed in all, just over the countdown.
    world.StepSeconds(2.6);
    EXPECT_TRUE(view->CloseEnabled());
    view->PressClose();
    Settle();
    EXPECT_FALSE(view->OverlayShown());
    EXPECT_EQ(granted, 1);
}

TEST_F(ViewTest, SkippingClosesWithoutReward) {
    Offer();
    ASSERT_TRUE(view->OverlayShown());
    view->PressSkip();
    Settle();
    EXPECT_FALSE(view->OverlayShown());
    EXPECT_EQ(granted, 0);
}

TEST_F(ViewTest, PlaceholdersFollowBannerAndNativeAndTheNativeCardClicks) {
    VorkanAdSdkController::ShowBanner(VorkanAdSdkController::AdEvent::main);
    VorkanAdSdkController::ShowNativeAd(VorkanAdSdkController::AdEvent::success);
    world.Step(2);
    EXPECT_TRUE(view->BannerShown());
    EXPECT_TRUE(view->NativeShown());
    auto& panel = world.Create("Panel").AddComponent<Panel>();
    // The callback has to be registered before the click, since pressing the card is what pays it.
    SalviEventMgr::InvokeAdRewardEvent([this] { ++granted; }, panel);
    view->PressNative();
    Settle();
    EXPECT_EQ(granted, 1);
    EXPECT_FALSE(view->NativeShown());
    VorkanAdSdkController::HideBannerAd();
    world.Step(2);
    EXPECT_FALSE(view->BannerShown());
}

}  // namespace
}  // namespace pelomir
