#pragma once
// A world with the desktop SDK simulation, the main-loop dispatcher and captured
// analytics: the Java side answers on its own threads, as on a phone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/analytics/Analytics.h"
#include "platform/bridge/DesktopSdk.h"
#include "platform/threading/DispatchQueue.h"
#include "sdk/MainLoopDispatcher.h"
#include "testing/TestWorld.h"

namespace pelomir::testing {

struct SdkWorld : ::testing::Test {
    TestWorld world;
    std::filesystem::path dir;
    platform::DesktopSdk* sdk = nullptr;
    std::shared_ptr<platform::AnalyticsCapture> analytics = std::make_shared<platform::AnalyticsCapture>();
    std::thread::id mainThread = std::this_thread::get_id();

    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Unique per run: two checkouts may run the same test at the same time.
        dir = std::filesystem::temp_directory_path() / (std::string("pelomir-sdk-") + info->test_suite_name() + "-" +
                                                        info->name() + "-" + std::to_string(std::random_device{}()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "remote.json")
            << R"({"switches": {"incentive_ad_2": true, "kefu": true, "showMarket": false}, "config": {"more": true}})";
        platform::MainThread::Queue();
        MainLoopDispatcher::CreateAtStartup();
        platform::DesktopSdkOptions o;
        o.remoteFile = dir / "remote.json";
        o.analyticsFile = dir / "agent.jsonl";
        sdk = &platform::DesktopSdk::Install(o);
        platform::Analytics::Install(analytics);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Lets the Java threads answer and the main thread take the answers, a few rounds.
    void Settle(int rounds = 3) {
        for (int i = 0; i < rounds; ++i) {
            sdk->Flush();
            world.Step();
        }
    }
    void SetConfig(void (*change)(platform::DesktopSdkConfig&)) {
        auto c = sdk->Config();
        change(c);
        sdk->SetConfig(c);
    }
    size_t EventCount(const std::string& title) const {
        size_t n = 0;
        for (auto& e : analytics->Events()) n += e.title == title;
        return n;
    }
};

}  // namespace pelomir::testing
