/*
 * Exercises the desktop SDK through the Java bridge, calling it by class and method name as the
 * game does. The fixture installs the SDK and registers a listener proxy, which is called off the
 * main thread and posts each advert callback back to it, where it lands in a list. Adverts move
 * forward as the world is stepped, and Settle has to run before the list is read. Other tests
 * cover merging the remote settings files, the analytics log and running a Java runnable on the UI
 * thread.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/bridge/DesktopSdk.h"
#include "platform/core/Template.h"
#include "platform/threading/DispatchQueue.h"
#include "support/TempDir.h"
#include "testing/TestWorld.h"

namespace pelomir::platform {
namespace {

using namespace jargs;
using pelomir::testing::TempDir;

TEST(RemoteSettings, UserFileOverridesSwitchByNameAndBadFilesAreSkipped) {
    TempDir dir;
    auto base = dir.Write("remote.json",
                          R"({"switches": {"incentive_ad_2": true, "kefu": true, "showMarket": false},
                              "config": {"more": false}, "channel": "desktop"})");
    // Overrides two switches and one config value. "kefu" turns from true to false, while
    // "showMarket" is given a string and so keeps the base value; "incentive_ad_2" and the channel
    // are not mentioned and stay as they were.
    auto user = dir.Write("user.json", R"({"switches": {"kefu": false, "showMarket": "yes"}, "config": {"more": true}})");
    RemoteSettings r = LoadRemoteSettings(base, user);
    EXPECT_TRUE(r.switches.at("incentive_ad_2"));
    EXPECT_FALSE(r.switches.at("kefu"));
    EXPECT_FALSE(r.switches.at("showMarket"));  // a non-boolean override is ignored
    EXPECT_TRUE(r.config.at("more"));
    EXPECT_EQ(r.channel, "desktop");

    auto broken = dir.Write("broken.json", "{not json");
    // A user file that does not parse is dropped as a whole and the base values stand.
    RemoteSettings b = LoadRemoteSettings(base, broken);
    EXPECT_TRUE(b.switches.at("kefu"));
    // A missing base file gives empty maps, not an exception.
    RemoteSettings none = LoadRemoteSettings(dir.Path() / "absent.json", {});
    EXPECT_TRUE(none.switches.empty());
}

TEST(RemoteSettings, ShippedFileHasTheSwitchesTheGameReads) {
    testing::TestWorld world;
    RemoteSettings r = LoadRemoteSettings(Content::Current().PathOf("settings/remote"), {});
    // Checks that the names exist, not their values, so the shipped defaults can change freely.
    for (const char* name : {"incentive_ad_2", "kefu", "showMarket"}) EXPECT_EQ(r.switches.count(name), 1u) << name;
    EXPECT_EQ(r.config.count("more"), 1u);
}

// Plays the game's side: listeners post to the main thread, as the wrappers do.
struct SdkFixture : ::testing::Test {
    testing::TestWorld world;
    TempDir dir;
    // Not owned: SetUp points it at the instance that Install returns.
    DesktopSdk* sdk = nullptr;
    JavaBridge* bridge = nullptr;
    std::vector<std::pair<int, int>> callbacks;  // (ad type, callback type), main thread
    // Atomic because the listener writes it on the SDK's thread and the test reads it on its own.
    // It also starts out false, so a test should first check that a callback has arrived.
    std::atomic<bool> onMainThread{false};
    std::thread::id mainId = std::this_thread::get_id();

    void SetUp() override {
        // Touches the queue on the main thread before any listener can post to it.
        MainThread::Queue();
        DesktopSdkOptions o;
        o.remoteFile = dir.Write("remote.json", R"({"switches": {"incentive_ad_2": true}})");
        o.analyticsFile = dir.Path() / "analytics.jsonl";
        sdk = &DesktopSdk::Install(o);
        bridge = &JavaBridge::Current();
        // One function receives every method of the interface, so it picks by name and answers the
        // others with an empty value, which is Java's null.
        JObject listener = bridge->Proxy("com.vorkan.sdk.ad.base.IAdCallbackListener",
                                         [this](std::string_view m, const JArgs& a) {
                                             if (m != "onAdCallback") return JValue();
                                             onMainThread = std::this_thread::get_id() == mainId;
                                             // The enum arguments are reduced to ordinals here, on
                                             // the calling thread, so that only two plain ints
                                             // cross to the main thread. The list is then changed
                                             // by the main thread alone and needs no lock.
                                             int t = bridge->Call(a[0].AsObject(), "ordinal").AsInt();
                                             int c = bridge->Call(a[1].AsObject(), "ordinal").AsInt();
                                             MainThread::Post([this, t, c] { callbacks.emplace_back(t, c); });
                                             return JValue();
                                         });
        bridge->Call(AdSdk(), "setAdCallbackListener", {O(listener)});
    }
    JObject AdSdk() { return bridge->CallStatic("com.vorkan.sdk.ad.TesmoAdSdk", "getInstance").AsObject(); }
    JObject Activity() { return bridge->GetStatic(kGameActivityClass, kGameActivityField).AsObject(); }
    // Lets Java threads finish, then one frame hands their posts to the main thread.
    void Settle() {
        // Flush waits for the Java threads and Step runs what they posted. Repeating the pair also
        // settles work that an earlier round set off.
        for (int i = 0; i < 3; ++i) {
            sdk->Flush();
            world.Step();
        }
    }
    // Matches the callback type alone, whatever kind of advert sent it.
    bool Saw(SimAdCallback c) const {
        for (auto& [t, cb] : callbacks)
            if (cb == static_cast<int>(c)) return true;
        return false;
    }
};

TEST_F(SdkFixture, RewardedVideoWatchedToTheEndRewardsOnTheSdkThread) {
    bridge->Call(AdSdk(), "showRewardAd", {O(Activity()), S("free")});
    world.Step();
    ASSERT_NE(sdk->Overlay(), nullptr);
    EXPECT_EQ(sdk->Overlay()->Placement(), "free");
    world.StepSeconds(2);
    EXPECT_FALSE(sdk->CloseOverlay());  // countdown still running
    // 5.1 seconds in all: closing is refused at 2 seconds and accepted now that the countdown has
    // run out.
    world.StepSeconds(3.1);
    EXPECT_TRUE(sdk->CloseOverlay());
    Settle();
    EXPECT_EQ(sdk->Overlay(), nullptr);
    EXPECT_TRUE(Saw(SimAdCallback::Reward));
    EXPECT_TRUE(Saw(SimAdCallback::Closed));
    EXPECT_FALSE(onMainThread.load());
}

TEST_F(SdkFixture, CancelledOrFailedVideoNeverRewards) {
    bridge->Call(AdSdk(), "showRewardAd", {O(Activity()), S("skip")});
    world.StepSeconds(1);
    // The back key reaches the SDK first: it closes the advert and says so.
    EXPECT_TRUE(bridge->Call(AdSdk(), "onBackPressed").AsBool());
    Settle();
    EXPECT_EQ(sdk->Overlay(), nullptr);
    EXPECT_TRUE(Saw(SimAdCallback::Closed));
    EXPECT_FALSE(Saw(SimAdCallback::Reward));
    // With no advert left to close, the SDK does not consume the back key, and the game can handle
    // it.
    EXPECT_FALSE(bridge->Call(AdSdk(), "onBackPressed").AsBool());

    // Forgets the first advert's callbacks, so that the checks below see only the failed one.
    callbacks.clear();
    // Changes one setting on a copy and hands it back, leaving the others as installed.
    auto c = sdk->Config();
    c.failAdverts = true;
    sdk->SetConfig(c);
    bridge->Call(AdSdk(), "showRewardAd", {O(Activity()), S("skip")});
    Settle();
    EXPECT_EQ(sdk->Overlay(), nullptr);
    EXPECT_TRUE(Saw(SimAdCallback::ShowFailed));
    EXPECT_FALSE(Saw(SimAdCallback::Reward));
    // This call fails at the caller with a JavaException, whereas the failed reward video above
    // was reported through the listener.
    EXPECT_THROW(bridge->Call(AdSdk(), "showInterstitialAd", {O(Activity()), S("back")}), JavaException);
}

TEST_F(SdkFixture, BannerAndNativePlaceholdersFollowShowAndHide) {
    bridge->Call(AdSdk(), "showBannerAd", {O(Activity()), I(0), S("main")});
    bridge->Call(AdSdk(), "showNativeAd", {O(Activity()), S("success"), I(0), I(-768), I(720), I(480)});
    world.Step();
    ASSERT_TRUE(sdk->Banner().has_value());
    EXPECT_EQ(*sdk->Banner(), "main");
    ASSERT_TRUE(sdk->Native().has_value());
    EXPECT_EQ(sdk->Native()->y, -768);
    sdk->ClickNative();
    Settle();
    ASSERT_FALSE(callbacks.empty());
    // The ordinals as the listener stored them, advert type first: the click on the native advert
    // arrives as 4 and 6.
    EXPECT_EQ(callbacks.back(), std::make_pair(4, 6));

    // Java enum constants are static fields, so the advert type is fetched by name and passed on
    // as an object.
    JValue banner = bridge->GetStatic("com.vorkan.sdk.ad.base.AdType", "BANNER");
    bridge->Call(AdSdk(), "closeAd", {banner});
    bridge->Call(AdSdk(), "hideNativeAd");
    world.Step();
    EXPECT_FALSE(sdk->Banner().has_value());
    EXPECT_FALSE(sdk->Native().has_value());
}

TEST_F(SdkFixture, AnalyticsAgentAppendsOneJsonLinePerCall) {
    const char* agent = "com.vorkan.sdk.TesmoAnalyticsAgent";
    bridge->CallStatic(agent, "startLevel", {S("level_0")});
    bridge->CallStatic(agent, "use", {S("key"), I(1), D(1)});
    // The last argument is an int where the method takes a double. The bridge does not convert, so
    // the call throws and logs nothing, which is why two lines are expected below and not three.
    EXPECT_THROW(bridge->CallStatic(agent, "use", {S("key"), I(1), I(1)}), JavaException);
    // Read without a Flush, so a call must have written its line by the time it returns.
    std::ifstream in(dir.Path() / "analytics.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["agent"], "startLevel");
    EXPECT_EQ(lines[0]["args"], nlohmann::json::array({"level_0"}));
    EXPECT_EQ(lines[1]["args"], nlohmann::json::parse(R"(["key", 1, 1.0])"));
}

TEST_F(SdkFixture, RunOnUiThreadRunsTheRunnableOffTheMainThread) {
    std::atomic<bool> ranElsewhere{false};
    JObject runnable = bridge->Proxy("java.lang.Runnable", [&](std::string_view m, const JArgs&) {
        if (m == "run") ranElsewhere = std::this_thread::get_id() != mainId;
        return JValue();
    });
    bridge->Call(Activity(), "runOnUiThread", {O(runnable)});
    // Waits for the runnable, which refers to locals of this test and must not run after they are
    // gone.
    sdk->Flush();
    EXPECT_TRUE(ranElsewhere.load());
}

}  // namespace
}  // namespace pelomir::platform
