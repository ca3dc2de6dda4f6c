// Sensor setups and shake watchers on the manual clock with scripted readings.
#include <gtest/gtest.h>

#include <cmath>

#include "blocks/sensor/MobileSetups.h"
#include "blocks/sensor/ShakeBlocks.h"
#include "engine/NodeFixture.h"
#include "platform/input/Input.h"
#include "platform/input/Sensors.h"
#include "platform/physics/Collider2D.h"

namespace pelomir::testing {
namespace {
using namespace platform;

// A node whose every trigger is counted by its check (the queue never drops one:
// the check runs when CheckCompletion decides the branch).
struct CountedNode {
    std::vector<std::string> calls;
    NodeController* node = nullptr;
    explicit CountedNode(const char* name) {
        node = &MakeNode(name);
        auto& c = node->Owner().AddComponent<FixedCheck>();
        c.Calls = &calls;
    }
    int Runs() const { return static_cast<int>(calls.size()); }
};

Sensors& S() { return Input::Current().GetSensors(); }

TEST(SensorSetups, FlatPosesFireAtTheirReadingsIncludingALittleAboveOneG) {
    struct Case {
        float reading;
        bool fires;
    } cases[] = {{-1.0f, false}, {0.5f, false}, {0.79f, false}, {0.8f, true}, {1.0f, true}, {1.04f, true}, {1.5f, false}};
    for (const Case& c : cases) {
        for (bool upsideDown : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "reading " << c.reading << (upsideDown ? " on y" : " on z"));
            TestWorld world;
            CountedNode n("N");
            if (upsideDown)
                n.node->Owner().AddComponent<MobileUpsideDownSetup>();
            else
                n.node->Owner().AddComponent<MobileFaceDownSetup>();
            Live(*n.node);
            S().SetRawAcceleration(upsideDown ? Vec3{0, c.reading, 0} : Vec3{0, 0, c.reading});
            world.Step(30);
            // Face down fires once; upside down in every frame that passes.
            int expected = !c.fires ? 0 : upsideDown ? 30 : 1;
            EXPECT_EQ(n.Runs(), expected);
        }
    }
}

TEST(SensorSetups, TheSimulatedPhoneTurnedOverFiresFaceDownOnce) {
    TestWorld world;
    CountedNode n("N");
    n.node->Owner().AddComponent<MobileFaceDownSetup>();
    Live(*n.node);
    world.Step(10);
    EXPECT_EQ(n.Runs(), 0);  // lying face up
    S().TurnOver();
    world.Step(10);
    S().TurnOver();
    world.Step(5);
    S().TurnOver();
    world.Step(5);
    EXPECT_EQ(n.Runs(), 1);
}

TEST(SensorSetups, TiltToTheRightFiresOnceInsideItsWindow) {
    TestWorld world;
    CountedNode n("N");
    auto& tilt = n.node->Owner().AddComponent<MobilTiltOnXSetup>();
    tilt.angle = 0.3f;
    tilt.angleMax = 0.7f;
    Live(*n.node);
    for (float x : {0.2f, -0.5f, 0.9f}) {
        S().SetRawAcceleration(Vec3{x, 0, -0.9f});
        world.Step(3);
    }
    EXPECT_EQ(n.Runs(), 0);
    S().SetRawAcceleration(Vec3{0.5f, 0, -0.8f});
    world.Step(20);
    EXPECT_EQ(n.Runs(), 1);
}

TEST(SensorSetups, BrightnessFiresOnceInRangeAndNeverWithoutAReading) {
    TestWorld world;
    CountedNode n("N");
    auto& b = n.node->Owner().AddComponent<MobileBrightnessSetup>();
    b.minBrightness = 0;
    b.maxBrightness = 0.1f;
    Live(*n.node);
    S().SetBrightnessSetting(128);
    world.Step(5);
    EXPECT_EQ(n.Runs(), 0);
    S().SetBrightnessAvailable(false);
    S().SetBrightnessSetting(10);
    world.Step(5);
    EXPECT_EQ(n.Runs(), 0);  // a device that cannot tell never fires
    S().SetBrightnessAvailable(true);
    world.Step(5);
    S().SetBrightnessSetting(0);
    world.Step(5);
    EXPECT_EQ(n.Runs(), 1);

    // The brightest setting reads 0.996: a range up to 1 takes it.
    CountedNode bright("B");
    auto& top = bright.node->Owner().AddComponent<MobileBrightnessSetup>();
    top.minBrightness = 0.99f;
    top.maxBrightness = 1;
    Live(*bright.node);
    S().SetBrightness(1.5f);
    world.Step(2);
    EXPECT_EQ(bright.Runs(), 1);

    // A phone that counts its setting to 1023 reads up to 4 at full brightness: that is
    // the top of the range, not outside it.
    TestWorld device;
    CountedNode full("Full");
    auto& range = full.node->Owner().AddComponent<MobileBrightnessSetup>();
    range.minBrightness = 0.9f;
    range.maxBrightness = 1;
    Live(*full.node);
    S().SetRawBrightnessSetting(1023);
    device.Step(2);
    EXPECT_EQ(full.Runs(), 1);
}

TEST(ShakeBlocks, OnlyAPositiveJumpOfMoreThanPointEightShakesAndNotTheFirstReading) {
    struct Case {
        const char* name;
        bool onY;
        std::vector<float> readings;  // one per frame, on the watched axis
        int runs;
    } cases[] = {
        {"tilted at the start is no shake", false, {0.9f, 0.9f, 0.9f}, 0},
        {"-0.5 to 0.4 in one frame", false, {-0.5f, 0.4f}, 1},
        {"0.4 to -0.5 is the wrong way", false, {0.4f, -0.5f}, 0},
        {"exactly 0.8 is not enough", false, {0.0f, 0.8f}, 0},
        {"back and forth twice", false, {-0.5f, 0.4f, -0.5f, 0.4f}, 2},
        {"y watched, x ignored", true, {-0.5f, 0.4f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld world;
        CountedNode n("N");
        Live(*n.node);
        auto& shake = world.Create("Shake").AddComponent<ShackMobilCheck>();
        shake.NC = n.node;
        shake.shackY = c.onY;
        for (float r : c.readings) {
            // The other axis jumps the opposite way, so watching the wrong one shows.
            S().SetRawAcceleration(c.onY ? Vec3{-r, r, -0.5f} : Vec3{r, -r, -0.5f});
            world.Step();
        }
        EXPECT_EQ(n.Runs(), c.runs);
    }
}

TEST(ShakeBlocks, TheKeyboardShakeRunsThePhoneShake) {
    TestWorld world;
    CountedNode n("N");
    Live(*n.node);
    world.Create("Shake").AddComponent<ShackMobilCheck>().NC = n.node;
    world.Step(5);
    EXPECT_EQ(n.Runs(), 0);
    S().Shake(Sensors::SHAKE_KEY_STRENGTH);
    world.StepSeconds(0.5);
    EXPECT_GE(n.Runs(), 1);
}

TEST(ShakeBlocks, ASwingRunsItsNodeWhenItsPeriodLiesInTheWindow) {
    TestWorld world;
    CountedNode n("N");
    Live(*n.node);
    auto& swing = world.Create("Trigger").AddComponent<ShackCheck>();
    swing.NC = n.node;
    swing.minTime = 0.2f;
    swing.maxTime = 0.6f;
    auto& pendulum = world.Create("Pendulum");
    auto& bob = pendulum.AddComponent<BoxCollider2D>();
    auto& stranger = world.Create("Stranger").AddComponent<BoxCollider2D>();
    swing.Item = &pendulum;
    // Entries at 0 and 0.4 s: one swing in the window.
    swing.OnTriggerEnter2D(bob);
    world.StepSeconds(0.4);
    swing.OnTriggerEnter2D(stranger);  // not the item: not counted
    swing.OnTriggerEnter2D(bob);
    EXPECT_EQ(n.Runs(), 1);
    EXPECT_EQ(swing.time_, 0);
    // Entries at 1.0 and 1.1 s: too fast.
    world.StepSeconds(0.6);
    swing.OnTriggerEnter2D(bob);
    world.StepSeconds(0.1);
    swing.OnTriggerEnter2D(bob);
    EXPECT_EQ(n.Runs(), 1);
    EXPECT_EQ(swing.count, 4);
}

TEST(ShakeBlocks, DraggedShakesCountStrongAccelerationsAndAFrameWithoutTimeMeasuresNothing) {
    TestWorld world;
    CountedNode n("N");
    Live(*n.node);
    auto& box = world.Create("Box");
    auto& shake = box.AddComponent<ShackSetup>();
    shake.NC = n.node;
    box.GetTransform().SetPosition({5, 0, 0});
    shake.Sample(0);  // a paused frame: nothing changes, nothing divides by zero
    EXPECT_EQ(shake.lastSpeed, 0);
    EXPECT_EQ(shake.AccelerationCount, 0);
    EXPECT_EQ(shake.lastPos, (Vec3{}));
    // The first sample measures from the origin: one acceleration.
    shake.Sample(TestWorld::DT);
    EXPECT_EQ(shake.AccelerationCount, 1);
    EXPECT_TRUE(std::isfinite(shake.lastSpeed));
    // Still: no acceleration (it slows down), then a jerk: the second one runs NC.
    shake.Sample(TestWorld::DT);
    EXPECT_EQ(n.Runs(), 0);
    box.GetTransform().SetPosition({9, 0, 0});
    shake.Sample(TestWorld::DT);
    EXPECT_EQ(n.Runs(), 1);
    EXPECT_EQ(shake.AccelerationCount, 0);

    // Two still samples in a row forget what was counted.
    box.GetTransform().SetPosition({20, 0, 0});
    shake.Sample(TestWorld::DT);
    EXPECT_EQ(shake.AccelerationCount, 1);
    shake.Sample(TestWorld::DT);
    shake.Sample(TestWorld::DT);
    shake.Sample(TestWorld::DT);
    EXPECT_EQ(shake.AccelerationCount, 0);

    // A hidden node is not run.
    n.node->Owner().SetActive(false);
    for (float x : {30.0f, 40.0f}) {
        box.GetTransform().SetPosition({x, 0, 0});
        shake.Sample(TestWorld::DT);
        shake.Sample(TestWorld::DT);
    }
    EXPECT_EQ(n.Runs(), 1);
}

TEST(TiltMove, RollsWithTheTiltOutsideTheDeadZoneAndStopsPastItsBounds) {
    TestWorld world;
    auto& ball = world.Create("Ball");
    auto& roll = ball.AddComponent<TiltMobileMove>();
    roll.speed = 2;
    roll.minX = -1;
    roll.MaxX = 1;
    roll.minAngle = 0.1f;
    S().SetRawAcceleration(Vec3{0.05f, 0, -1});
    world.Step(30);
    EXPECT_EQ(ball.GetTransform().Position().x, 0);  // dead zone
    S().SetRawAcceleration(Vec3{0.5f, 0, -0.8f});
    world.StepSeconds(0.5);
    EXPECT_NEAR(ball.GetTransform().Position().x, 0.5, 0.02);
    world.StepSeconds(3);
    float x = ball.GetTransform().Position().x;
    EXPECT_GT(x, 1);
    EXPECT_LT(x, 1 + 2 * 0.5f * TestWorld::DT + 1e-4f);  // at most one step past the bound
    S().SetRawAcceleration(Vec3{-0.5f, 0, -0.8f});
    world.StepSeconds(1);
    EXPECT_LT(ball.GetTransform().Position().x, x);
}

}  // namespace
}  // namespace pelomir::testing
