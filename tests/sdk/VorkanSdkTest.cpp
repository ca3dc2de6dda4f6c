/*
 * Drives the SDK controllers against the desktop simulation and compares what the game sees
 * (rewards, notices, logs) with what the simulated Java side and the captured analytics recorded.
 * Calls go out to the simulation, its answers come back through the main-thread queue, and Settle
 * runs both sides for a few rounds. Reward and store handlers are shared by the whole process and
 * are used up when they fire, so many tests check that none is left over. One test leaves the
 * simulation out to check the fallbacks.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "SdkFixture.h"
#include "platform/device/DeviceInfo.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/PlayerPrefs.h"
#include "sdk/RewardedVideo.h"
#include "sdk/SalviComponents.h"
#include "sdk/SalviEventMgr.h"
#include "sdk/VorkanSdk.h"

namespace pelomir {
namespace {

using platform::DesktopSdkConfig;
using VorkanSdk::VorkanAdSdkController;
using VorkanSdk::VorkanAnalyticsSdkController;
using VorkanSdk::VorkanConfigSdkController;
using VorkanSdk::VorkanSdkController;
using AdEvent = VorkanAdSdkController::AdEvent;

// Has no behaviour; it gives a request an owner that a test can destroy while an advert is still
// open.
class Panel : public platform::Component {};

struct VorkanSdkTest : testing::SdkWorld {
    std::vector<std::string> notices;
    int granted = 0;
    // Combined with "and" on every grant, so one reward on the wrong thread leaves it false for
    // the rest of the test.
    bool grantedOnMain = true;

    // Sends a request whose callbacks only record: a reward raises granted, and a notice is kept
    // as text. With noticeWhenOff false, a switched-off advert is refused without a word.
    void Request(Panel& owner, AdEvent e, bool noticeWhenOff = true) {
        RequestRewardedVideo(owner, {e,
                                     [this] {
                                         ++granted;
                                         grantedOnMain = grantedOnMain && std::this_thread::get_id() == mainThread;
                                     },
                                     [this](const std::string& n) { notices.push_back(n); }, noticeWhenOff});
    }
    Panel& MakePanel() { return world.Create("Panel").AddComponent<Panel>(); }
};

TEST_F(VorkanSdkTest, EveryRewardedVideoPath) {
    // What the player does once the advert is up. Nothing also covers the cases where no advert
    // should appear.
    enum class Then { Nothing, Watch, Cancel };
    struct Case {
        const char* name;
        bool switchOn, includeAd, ready, fail, noticeWhenOff;
        Then then;
        int granted;
        std::vector<std::string> notices;
        size_t showEvents;
    } cases[] = {
        {"switch off", false, true, true, false, true, Then::Nothing, 0, {NOTICE_VIDEO_OFF}, 0},
        {"switch off, silent caller", false, true, true, false, false, Then::Nothing, 0, {}, 0},
        {"no adverts in this build", true, false, true, false, true, Then::Nothing, 0, {NOTICE_VIDEO_OFF}, 0},
        {"not ready", true, true, false, false, true, Then::Nothing, 0, {NOTICE_NO_VIDEO}, 0},
        {"watched", true, true, true, false, true, Then::Watch, 1, {}, 1},
        {"cancelled", true, true, true, false, true, Then::Cancel, 0, {}, 1},
        {"show failed", true, true, true, true, true, Then::Nothing, 0, {}, 1},
    };
    VorkanSdkController::Init();
    Settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        granted = 0;
        analytics->Clear();
        // The remote switch outlives a round, so every case sets it again, even to the value it
        // already had.
        sdk->SetRemoteSwitch("incentive_ad_2", c.switchOn);
        // Starts from default settings each time, so a failure set by one case cannot leak into
        // the next.
        DesktopSdkConfig cfg;
        cfg.includeAd = c.includeAd;
        cfg.rewardReady = c.ready;
        cfg.failAdverts = c.fail;
        sdk->SetConfig(cfg);
        Panel& panel = MakePanel();
        Request(panel, AdEvent::free, c.noticeWhenOff);
        Settle();
        // For "watched", the overlay opens under the placement "free", time passes, closing it
        // succeeds, and the next Settle brings one reward. Cancelling takes the same path but must
        // bring none.
        if (c.then != Then::Nothing) {
            ASSERT_NE(sdk->Overlay(), nullptr);
            EXPECT_EQ(sdk->Overlay()->Placement(), "free");
            if (c.then == Then::Watch) {
                world.StepSeconds(5.1);
                EXPECT_TRUE(sdk->CloseOverlay());
            } else {
                EXPECT_TRUE(sdk->CancelOverlay());
            }
            Settle();
        }
        EXPECT_EQ(sdk->Overlay(), nullptr);
        EXPECT_EQ(granted, c.granted);
        EXPECT_EQ(notices, c.notices);
        // A rewarded video is reported even when showing it fails: the "show failed" case expects
        // one event but no overlay, reward or notice.
        EXPECT_EQ(EventCount("展示激励视频"), c.showEvents);
        // Whatever happened, no handler is left for a later native click to fire.
        EXPECT_FALSE(SalviEventMgr::HasAdRewardAction());
        panel.Owner().Destroy();
        world.Step();
    }
    // Only the "watched" case grants anything, so this check rests on that one reward.
    EXPECT_TRUE(grantedOnMain);
}

TEST_F(VorkanSdkTest, ShowEventCarriesPlacementAndDeviceId) {
    Panel& panel = MakePanel();
    Request(panel, AdEvent::skip);
    Settle();
    auto events = analytics->Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].title, "展示激励视频");
    // The enum value travels as its name, so AdEvent::skip is reported as the text "skip".
    EXPECT_EQ(events[0].params, (platform::AnalyticsParams{{"广告源", "skip"},
                                                           {"用户ID", platform::DeviceInfo::Current().UniqueId()}}));
}

TEST_F(VorkanSdkTest, TheLaterRequestOwnsTheRewardAndItIsGrantedOnce) {
    int first = 0, second = 0;
    SalviEventMgr::InvokeAdRewardEvent([&] { ++first; });
    SalviEventMgr::InvokeAdRewardEvent([&] { ++second; });
    // The second registration replaces the first, so one handler remains, not two. The first
    // Invoke runs and removes it and the next finds nothing, which leaves first at 0 and second at
    // 1.
    EXPECT_EQ(VorkanAdSdkController::OnReward().Count(), 1u);
    VorkanAdSdkController::OnReward().Invoke();
    VorkanAdSdkController::OnReward().Invoke();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(VorkanSdkTest, NativeClickGrantsThePendingRewardOnceAndHidesTheAdvert) {
    VorkanSdkController::Init();
    Settle();
    Panel& panel = MakePanel();
    // No video is requested here. The handler is registered directly, to show that a native click
    // fires the same pending reward.
    SalviEventMgr::InvokeAdRewardEvent([&] { ++granted; }, panel);
    VorkanAdSdkController::ShowNativeAd(AdEvent::success);
    world.Step();
    ASSERT_TRUE(sdk->Native().has_value());
    sdk->ClickNative();
    Settle();
    EXPECT_EQ(granted, 1);
    EXPECT_FALSE(sdk->Native().has_value());
    EXPECT_TRUE(world.Log().Contains("onNativeAdClick"));
    // A second advert clicked later finds no handler to fire again.
    VorkanAdSdkController::ShowNativeAd(AdEvent::success);
    world.Step();
    sdk->ClickNative();
    Settle();
    EXPECT_EQ(granted, 1);
    // Both adverts count as shown, although only the first click had a reward to give.
    EXPECT_EQ(EventCount("展示原生广告"), 2u);
}

TEST_F(VorkanSdkTest, RewardForADestroyedPanelIsDropped) {
    VorkanSdkController::Init();
    Settle();
    Panel& panel = MakePanel();
    Request(panel, AdEvent::end);
    Settle();
    ASSERT_NE(sdk->Overlay(), nullptr);
    // The owner goes while the video is still playing, so the reward arrives with nobody to
    // receive it. The advert itself must still close normally.
    panel.Owner().Destroy();
    world.StepSeconds(5.1);
    EXPECT_TRUE(sdk->CloseOverlay());
    Settle();
    EXPECT_EQ(granted, 0);
    EXPECT_FALSE(SalviEventMgr::HasAdRewardAction());
}

TEST_F(VorkanSdkTest, InterstitialIsReportedOnlyWhenShownAndBannerNever) {
    VorkanAdSdkController::ShowInterstitialAd(AdEvent::back);
    VorkanAdSdkController::ShowInterstitialVideoAd(AdEvent::nextlevel);
    VorkanAdSdkController::ShowBanner(AdEvent::main);
    world.Step();
    EXPECT_EQ(EventCount("展示插屏"), 1u);
    EXPECT_EQ(EventCount("展示插屏视频"), 1u);
    ASSERT_TRUE(sdk->Banner().has_value());
    // The two interstitials account for both events, so the banner added none.
    EXPECT_EQ(analytics->Events().size(), 2u);
    // Closes what the first half opened; otherwise the null overlay check at the end would say
    // nothing about the failed shows.
    sdk->CancelOverlay();
    VorkanAdSdkController::HideBannerAd();
    world.Step();
    EXPECT_FALSE(sdk->Banner().has_value());

    SetConfig([](DesktopSdkConfig& c) { c.failAdverts = true; });
    // Drops the two earlier events, so the empty list below speaks only for the failed attempts.
    analytics->Clear();
    VorkanAdSdkController::ShowInterstitialAd(AdEvent::back);  // throws on the Java side
    VorkanAdSdkController::ShowNativeAd(AdEvent::success);
    VorkanAdSdkController::ShowBanner(AdEvent::main);
    world.Step();
    EXPECT_TRUE(analytics->Events().empty());
    EXPECT_EQ(sdk->Overlay(), nullptr);
}

TEST_F(VorkanSdkTest, BackKeyClosesAShowingAdvertInsteadOfLeaving) {
    VorkanAdSdkController::ShowInterstitialAd(AdEvent::back);
    world.Step();
    ASSERT_NE(sdk->Overlay(), nullptr);
    // The first Exit is spent on closing the advert and must not request leaving. The second finds
    // no advert and does.
    VorkanSdkController::Exit();
    Settle();
    EXPECT_EQ(sdk->Overlay(), nullptr);
    EXPECT_FALSE(sdk->ExitRequested());
    VorkanSdkController::Exit();
    EXPECT_TRUE(sdk->ExitRequested());
}

TEST_F(VorkanSdkTest, NativeAdvertArgumentsFollowTheScreen) {
    // In both samples the height is two thirds of the width and y is minus 0.6 of the screen
    // height: 1080 by 1920 gives 720 and -1152, and 720 by 1280 gives 480 and -768.
    EXPECT_EQ(VorkanAdSdkController::NativeAdRect(1080, 1920), (VorkanAdSdkController::NativeRect{0, -1152, 1080, 720}));
    EXPECT_EQ(VorkanAdSdkController::NativeAdRect(720, 1280), (VorkanAdSdkController::NativeRect{0, -768, 720, 480}));
    // The size has to be set before the advert is shown, since ShowNativeAd takes only a placement
    // and gets its rectangle from the stored size.
    VorkanAdSdkController::SetScreenSize(1080, 1920);
    VorkanAdSdkController::ShowNativeAd("success");
    world.Step();
    ASSERT_TRUE(sdk->Native().has_value());
    EXPECT_EQ(sdk->Native()->y, -1152);
    EXPECT_EQ(sdk->Native()->height, 720);
}

TEST_F(VorkanSdkTest, InitReportsSuccessOnTheMainThreadAndAddsTheLifeCycleFragment) {
    std::vector<std::string> platformOk, adOk;
    bool onMain = false;
    // Handlers are added before Init so that no answer can be missed. onMain starts false, so it
    // also fails if the handler never runs.
    VorkanSdkController::OnInitSuccess().Add([&](const std::string& m) {
        platformOk.push_back(m);
        onMain = std::this_thread::get_id() == mainThread;
    });
    VorkanAdSdkController::OnInitSuccess().Add([&](const std::string& m) { adOk.push_back(m); });
    VorkanSdkController::Init();
    EXPECT_TRUE(platformOk.empty());  // nothing arrives before the main thread takes it
    Settle();
    EXPECT_EQ(platformOk.size(), 1u);
    EXPECT_EQ(adOk.size(), 1u);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(sdk->Fragments(), std::vector<std::string>{"SDKLifeCycle"});
    auto calls = sdk->Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "login"), calls.end());
    EXPECT_TRUE(world.Log().Contains("SDK初始化完成"));
}

TEST_F(VorkanSdkTest, SwitchesAndConfigComeFromTheRemoteFile) {
    // The expected values are those the fixture writes to remote.json. A key that is not in the
    // file reads as false.
    EXPECT_TRUE(VorkanSdkController::GetIncentiveAd());
    EXPECT_TRUE(VorkanSdkController::GetKefuState());
    EXPECT_FALSE(VorkanSdkController::GetEvaState());
    EXPECT_TRUE(VorkanConfigSdkController::GetBool("more"));
    EXPECT_FALSE(VorkanConfigSdkController::GetBool("absent"));
    EXPECT_EQ(VorkanSdkController::GetChannel(), "desktop");
}

// A plain TEST, because the SdkWorld fixture would install the simulation. The main queue and
// dispatcher are still set up by hand, as the fixture does.
TEST(VorkanSdkWithoutJava, EverythingIsOffAndNothingThrows) {
    testing::TestWorld bare;  // no simulated classes registered
    platform::MainThread::Queue();
    MainLoopDispatcher::CreateAtStartup();
    EXPECT_FALSE(VorkanSdkController::GetIncentiveAd());
    EXPECT_FALSE(VorkanAdSdkController::IsIncludeAd());
    EXPECT_FALSE(VorkanAdSdkController::HasRewardAd(AdEvent::free));
    EXPECT_FALSE(VorkanConfigSdkController::GetBool("more"));
    // An exception escaping from any of these calls would fail the test. The failure must end in
    // the log instead, as the banner message checked at the end shows.
    VorkanAdSdkController::ShowRewardAd(AdEvent::free);
    VorkanAdSdkController::ShowInterstitialAd(AdEvent::back);
    VorkanAdSdkController::HideBannerAd();
    VorkanAnalyticsSdkController::StartLevel("level_0");
    VorkanSdkController::Init();
    VorkanSdkController::Exit();
    bare.Step();
    EXPECT_TRUE(bare.Log().Contains("隐藏banner调用异常"));
}

TEST_F(VorkanSdkTest, AnalyticsAgentGetsTheJavaArgumentKinds) {
    VorkanAnalyticsSdkController::StartLevel("level_3");
    VorkanAnalyticsSdkController::Use("key", 1, 1);
    VorkanAnalyticsSdkController::Bonus(5, 2);
    VorkanAnalyticsSdkController::OnPlayerLevel(7);
    auto lines = sdk->AnalyticsLines();
    ASSERT_EQ(lines.size(), 4u);
    auto j = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(j["agent"], "use");
    EXPECT_EQ(j["args"], nlohmann::json::parse(R"(["key", 1, 1.0])"));
    // The JSON library treats 1 and 1.0 as equal, so the comparison above does not tell an int
    // from a double. A call with the wrong Java argument types would show up here instead.
    EXPECT_FALSE(world.Log().Contains("NoSuchMethodError"));
}

TEST_F(VorkanSdkTest, LevelFinishIsReportedOncePerLevelForTheInstallation) {
    platform::storage::DataFolder::Set(dir);
    // Reads the agent's lines afresh on each call and counts only the finish entries, so level
    // starts do not disturb the figures.
    auto finishes = [&] {
        size_t n = 0;
        for (auto& l : sdk->AnalyticsLines()) n += nlohmann::json::parse(l)["agent"] == "finishLevel";
        return n;
    };
    VorkanAnalyticsSdkController::ReportLevelStart(4);
    EXPECT_EQ(VorkanAnalyticsSdkController::levelTemp(), 4);
    VorkanAnalyticsSdkController::ReportLevelFinishOnce();
    // Starting level 4 again does not reopen its report: the second finish leaves the count at 1.
    // Level 5 has its own marker and raises it to 2.
    VorkanAnalyticsSdkController::ReportLevelStart(4);
    VorkanAnalyticsSdkController::ReportLevelFinishOnce();
    EXPECT_EQ(finishes(), 1u);
    VorkanAnalyticsSdkController::ReportLevelStart(5);
    VorkanAnalyticsSdkController::ReportLevelFinishOnce();
    EXPECT_EQ(finishes(), 2u);
    EXPECT_EQ(nlohmann::json::parse(sdk->AnalyticsLines().front())["args"][0], "level_4");
    // The marker lives in the preferences file, beyond this run.
    platform::storage::PlayerPrefs onDisk(dir / "prefs.json");
    (void)onDisk.Open();
    // The key is the bare level number as text, without the "level_" prefix the analytics use.
    EXPECT_EQ(onDisk.GetInt("4"), 1);
    EXPECT_EQ(onDisk.GetInt("5"), 1);
}

TEST_F(VorkanSdkTest, StoreReturnRunsTheRegisteredHandlerOnce) {
    int back = 0;
    Panel& panel = MakePanel();
    SalviEventMgr::InvokeGoToMarketEvent([&] { ++back; }, panel);
    VorkanSdkController::GotoMarket();
    Settle();
    EXPECT_EQ(back, 1);
    // The handler was used up by the first visit, so a second return from the store runs nothing
    // and the count stays at 1.
    VorkanSdkController::GotoMarket();
    Settle();
    EXPECT_EQ(back, 1);
}

TEST_F(VorkanSdkTest, SalviComponentsFollowTheSwitchesAFrameLater) {
    auto& root = world.Create("Screen");
    auto& about = world.Create("About", &root);
    auto& eva = world.Create("Eva", &root);
    auto& note = world.Create("Note", &root);
    // About and Eva start in the opposite state to the one their switches call for, so a component
    // that did nothing would fail the checks below.
    about.SetActive(false);
    eva.SetActive(true);
    note.SetActive(false);
    root.AddComponent<SalviAboutUsControl>().about = &about;
    root.AddComponent<SalviEvaControl>().eva = &eva;
    auto& mgr = root.AddComponent<SalviNoteMgr>();
    mgr.go = &note;
    // Adding the component changes nothing yet; the switch is applied only as frames run.
    EXPECT_FALSE(about.ActiveSelf());
    world.Step(2);
    EXPECT_TRUE(about.ActiveSelf());   // kefu on
    EXPECT_FALSE(eva.ActiveSelf());    // showMarket off
    EXPECT_FALSE(note.ActiveSelf());   // waits for the SDK's start
    VorkanSdkController::Init();
    Settle();
    EXPECT_TRUE(note.ActiveSelf());
    auto calls = sdk->Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "showPrivacyPolicy"), calls.end());

    // A destroyed note manager leaves no handler behind.
    size_t before = VorkanSdkController::OnInitSuccess().Count();
    // Destroys only the component and leaves its object alone. Its subscription must go with it,
    // or a later success message would reach a dead manager. The count is compared with its
    // earlier value because others may be subscribed too.
    mgr.Destroy();
    world.Step();
    EXPECT_EQ(VorkanSdkController::OnInitSuccess().Count(), before - 1);
}

}  // namespace
}  // namespace pelomir
