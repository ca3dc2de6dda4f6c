/*
 * Simulates touches and a Java vibrator class, and checks that a new touch causes one vibration,
 * that the off switch is obeyed, and that a missing or failing plugin ends in a log line. The
 * controller works in the world's frames and reaches the plugin through the Java bridge, where the
 * fake notes its calls.
 */
#include <gtest/gtest.h>

#include "SoundFixture.h"
#include "platform/bridge/JavaBridge.h"
#include "platform/input/Input.h"

namespace pelomir {
namespace {

using platform::JArgs;
using platform::JValue;

struct VibrateTest : testing::SoundWorld {
    std::vector<std::pair<int64_t, int32_t>> calls;

    // GetInstance hands out one shared object, whose DoVibrator is declared with a long and an
    // int. The callback writes into this fixture, so it must not be called after the fixture is
    // gone.
    void InstallPlugin() {
        auto plugin = std::make_shared<platform::JavaObject>("com.marvik.shaketest.VibratorClass");
        plugin->AddMethod("DoVibrator", {JValue::Kind::Long, JValue::Kind::Int}, [this](const JArgs& a) {
            calls.emplace_back(a[0].AsLong(), a[1].AsInt());
            return JValue();
        });
        platform::JavaClass cls("com.marvik.shaketest.VibratorClass");
        cls.Static("GetInstance", {}, [plugin](const JArgs&) { return JValue::Object(plugin); });
        platform::JavaBridge::Current().RegisterClass(std::move(cls));
    }
    platform::Input& In() { return platform::Input::Current(); }
};

TEST_F(VibrateTest, OneShortVibrationPerTouchThatBegins) {
    InstallPlugin();
    world->Create("Vibrate").AddComponent<VibrateController>();
    world->Step();
    In().BeginTouch(0, {100, 100});
    In().BeginTouch(1, {200, 200});  // same frame: the count changes once
    world->Step();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(int64_t{10}, int32_t{-1}));
    world->Step(10);  // held: nothing more
    EXPECT_EQ(calls.size(), 1u);
    In().EndTouch(1);
    world->Step(3);
    EXPECT_EQ(calls.size(), 1u);  // the count changed, but no touch began
    In().BeginTouch(2, {300, 300});
    world->Step();
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(VibrateTest, SwitchedOffMeansNoVibration) {
    InstallPlugin();
    // Set before the controller exists, so it holds from the first frame; true means no vibration.
    VibrateController::SetIsVibrateClose(true);
    EXPECT_TRUE(VibrateController::IsVibrateClose());
    world->Create("Vibrate").AddComponent<VibrateController>();
    world->Step();
    In().BeginTouch(0, {100, 100});
    world->Step(2);
    EXPECT_TRUE(calls.empty());
}

TEST_F(VibrateTest, WithoutThePluginVibrationDoesNothingAfterOneLine) {
    world->Create("Vibrate").AddComponent<VibrateController>();
    world->Step();
    // Each touch is released again, so the count rises from 0 to 1 three times, yet the message
    // may appear once.
    for (int i = 0; i < 3; ++i) {
        In().BeginTouch(i, {100, 100});
        world->Step();
        In().EndTouch(i);
        world->Step();
    }
    EXPECT_EQ(world->Log().Count("activity == null"), 1u);
}

TEST_F(VibrateTest, APluginThatThrowsIsLogged) {
    auto plugin = std::make_shared<platform::JavaObject>("com.marvik.shaketest.VibratorClass");
    platform::JavaClass cls("com.marvik.shaketest.VibratorClass");
    cls.Static("GetInstance", {}, [plugin](const JArgs&) { return JValue::Object(plugin); });  // no DoVibrator
    platform::JavaBridge::Current().RegisterClass(std::move(cls));
    // The class is found but its object lacks the method, so the call fails inside the bridge. The
    // failure must be caught and logged there, as an exception would end this test.
    AndroidVibrator::DoVibrator(10, -1);
    EXPECT_TRUE(world->Log().Contains("Vibrator Exception:"));
}

}  // namespace
}  // namespace pelomir
