/*
 * Checks the simulated phone sensors: acceleration, attitude, brightness and shaking. Values are
 * set either directly on Sensors or by key events fed through Input, and stepping the world moves
 * the parts that depend on time, such as tilting by key and springing back. Acceleration and
 * attitude describe the same pose, so several tests compute gravity from the attitude and compare
 * it with the acceleration.
 */
#include "platform/input/Sensors.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;
using pelomir::testing::TestWorld;

namespace {

struct SensorsTest : ::testing::Test {
    TestWorld w;
    Input& in = Input::Current();
    Sensors& s = in.GetSensors();
    // The repeat flag stays 0, so each call with down set counts as a fresh press.
    void Key(SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        in.FeedSdlEvent(e);
    }
};

// A failure is reported at the lines in here and not at the caller, which is why the loop over
// poses adds a trace with its values.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST_F(SensorsTest, PosesGiveTheDocumentedAcceleration) {
    struct Case {
        float roll, pitch;
        bool faceDown;
        Vec3 acc;
    } cases[] = {
        {0, 0, false, {0, 0, -1}},   // face up on the table
        {0, 0, true, {0, 0, 1}},     // face down
        {0, 90, false, {0, -1, 0}},  // held upright
        {0, -90, false, {0, 1, 0}},  // upside down
        {90, 0, false, {1, 0, 0}},   // right edge down
        {-90, 0, false, {-1, 0, 0}},
    };
    // Needed for the attitude check below: without it the attitude stays level in every pose.
    s.EnableGyroscope();
    for (auto& c : cases) {
        s.SetAngles(c.roll, c.pitch);
        s.SetFaceDown(c.faceDown);
        SCOPED_TRACE(testing::Message() << c.roll << " " << c.pitch << " " << c.faceDown);
        ExpectNear(s.Acceleration(), c.acc);
        // The attitude turns the rest-pose gravity into the same reading.
        ExpectNear(s.Attitude().Inverse() * Vec3{0, 0, -1}, c.acc);
    }
}

TEST_F(SensorsTest, InjectedTiltHoldsThenSpringsBack) {
    s.SetTilt({0.6f, 0, -0.8f}, 1.0f);
    w.Step();
    ExpectNear(s.Acceleration(), {0.6f, 0, -0.8f});
    // Together with the first step about 0.92 s have passed, still inside the hold of 1 s; the
    // next 0.5 s go beyond it and leave time to spring back.
    w.StepSeconds(0.9);
    EXPECT_NEAR(s.Acceleration().x, 0.6f, 1e-4f);
    w.StepSeconds(0.5);
    ExpectNear(s.Acceleration(), {0, 0, -1});
    s.SetTilt({0, 0, 0});  // no direction: ignored
    ExpectNear(s.Acceleration(), {0, 0, -1});
}

TEST_F(SensorsTest, ArrowsTiltWhileHeldAndAreMutedByTextFocus) {
    Key(SDLK_RIGHT, true);
    w.StepSeconds(0.5);
    // Half a second gives 45 degrees, or 90 per second. Two more seconds would reach 225, so the
    // roll has to stop at the limit.
    EXPECT_NEAR(s.Snapshot().roll, 45.0f, 1.0f);
    EXPECT_GT(s.Acceleration().x, 0.6f);
    w.StepSeconds(2.0);
    EXPECT_FLOAT_EQ(s.Snapshot().roll, Sensors::KEY_TILT_MAX);
    Key(SDLK_RIGHT, false);
    w.StepSeconds(1.0);
    EXPECT_FLOAT_EQ(s.Snapshot().roll, 0.0f);

    in.SetTextInputFocus(true);
    // One key for each kind of effect, so that the checks below cover tilt, flip, shake and
    // brightness; each must keep its resting value.
    for (SDL_Keycode k : {SDLK_UP, SDLK_f, SDLK_s, SDLK_n}) Key(k, true);
    w.StepSeconds(0.5);
    auto v = s.Snapshot();
    EXPECT_EQ(v.pitch, 0.0f);
    EXPECT_FALSE(v.faceDown);
    EXPECT_FALSE(v.shaking);
    EXPECT_FLOAT_EQ(*v.brightness, 0.5f);
}

TEST_F(SensorsTest, FlipAndBrightnessKeys) {
    Key(SDLK_f, true);
    w.Step();
    ExpectNear(s.Acceleration(), {0, 0, 1});
    Key(SDLK_n, true);
    Key(SDLK_n, true);
    // The setting starts at 128 and changes with the key event itself, without a world step.
    EXPECT_EQ(*s.BrightnessSetting(), 128 + 2 * Sensors::BRIGHTNESS_KEY_STEP);
    // More presses than are needed to reach the bottom, to show that the setting stops at 0.
    for (int i = 0; i < 20; ++i) Key(SDLK_b, true);
    EXPECT_EQ(*s.BrightnessSetting(), 0);
    s.SetBrightness(0.1f);
    EXPECT_NEAR(*s.Brightness(), 0.1f, 0.004f);
    s.SetBrightnessAvailable(false);
    EXPECT_FALSE(s.Brightness().has_value());
}

TEST_F(SensorsTest, ShakeGivesPositiveJumpsOnXAndY) {
    EXPECT_FALSE(s.InUse());
    s.Shake(0.6f);
    // Read before the first step, so that a jump in the very first frame is counted too.
    float prev = s.Acceleration().x;
    EXPECT_TRUE(s.InUse());
    int bigJumps = 0;
    for (int i = 0; i < 30; ++i) {
        w.Step();
        Vec3 a = s.Acceleration();
        EXPECT_EQ(a.x, a.y);
        // Only a rise from one frame to the next counts, not the fall after it.
        if (a.x - prev > 0.8f) ++bigJumps;
        prev = a.x;
    }
    EXPECT_GE(bigJumps, 2);
    EXPECT_EQ(s.Acceleration().x, 0.0f) << "the shake is over";
}

TEST_F(SensorsTest, TurningAboutTheScreenAxis) {
    s.EnableGyroscope();
    s.SetAngles(0, 90);  // held upright
    Key(SDLK_q, true);
    w.StepSeconds(0.5);
    Key(SDLK_q, false);
    w.StepSeconds(1.0);
    // Half a second of the key turns by 45 degrees. Unlike the roll from the arrow keys, this does
    // not spring back in the second after the release.
    EXPECT_NEAR(s.Yaw(), 45, 1.0f) << "a turn stays where it was left";
    // Top edge turned left: the left edge is now lower, gravity shows on -x.
    Vec3 a = s.Acceleration();
    // Upright, gravity reads (0, -1, 0); after a 45 degree turn it is shared between both axes,
    // about -0.71 each.
    EXPECT_LT(a.x, -0.6f);
    EXPECT_LT(a.y, -0.6f);
    ExpectNear(s.Attitude().Inverse() * Vec3{0, 0, -1}, a);
    s.SetAngles(0, 0);
    EXPECT_NEAR(s.Attitude().EulerAngles().z, s.Yaw(), 0.01f) << "lying flat, the attitude's z is the turn";
}

TEST_F(SensorsTest, TheAttitudeReadsLevelUntilTheGyroscopeIsTurnedOn) {
    // The turn is kept while the gyroscope is off and shows in the attitude once it is enabled.
    s.SetYaw(60);
    EXPECT_EQ(s.Attitude(), Quat{}) << "off, as a phone's is until asked";
    s.EnableGyroscope();
    EXPECT_NEAR(s.Attitude().EulerAngles().z, 60, 0.01f);
    s.SetSupportsGyroscope(false);
    EXPECT_EQ(s.Attitude(), Quat{}) << "a phone without one has nothing to report";
    s.SetSupportsGyroscope(true);
    // Support is restored first, so the gyroscope being off afterwards is the work of Reset.
    s.Reset();
    EXPECT_FALSE(s.GyroscopeEnabled());
}
