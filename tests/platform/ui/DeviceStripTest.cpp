/*
 * Checks the strip that tells a player how to imitate phone sensors and two-finger touches. Two
 * tests instantiate its template, change the input state, step the world and read the panel's
 * label; the last one calls the text builder directly with a table of states. The panel stays
 * hidden until something asks for a sensor or for two fingers, and its hints grow with what has
 * been asked for.
 */
#include "UiFixture.h"

#include "platform/core/Template.h"
#include "platform/ui/DeviceStrip.h"
#include "platform/ui/Text.h"

using namespace pelomir::platform;

class DeviceStripTest : public pelomir::testing::UiFixture {};

TEST_F(DeviceStripTest, HiddenUntilALevelReadsASensorThenFollowsIt) {
    auto r = Instantiate("templates/common/device_strip");
    ASSERT_TRUE(r.ok()) << r.error();
    SceneObject* panel = (*r)->Find("Panel");
    ASSERT_NE(panel, nullptr);
    world.Step(2);
    EXPECT_FALSE(panel->ActiveSelf());  // no level has asked for a sensor

    // Reading the acceleration is what counts as asking for the sensor; setting angles only
    // supplies the values shown.
    Sensors& s = In().GetSensors();
    (void)s.Acceleration();  // what a tilt setup does each frame
    s.SetAngles(30, -10);
    s.SetFaceDown(true);
    world.Step();
    EXPECT_TRUE(panel->ActiveSelf());
    const std::string& text = panel->Find("Label")->GetComponent<Text>()->GetText();
    EXPECT_NE(text.find("倾斜 +30° / -10°"), std::string::npos) << text;
    EXPECT_NE(text.find("屏幕朝下"), std::string::npos) << text;
    EXPECT_NE(text.find("F 翻面"), std::string::npos) << text;
    EXPECT_EQ(text.find("调亮"), std::string::npos) << "a level that only tilts needs no brightness keys: " << text;
    EXPECT_EQ(text.find("Q/E"), std::string::npos) << "no turning keys while the gyroscope is off: " << text;
    (void)s.Brightness();
    world.Step();
    EXPECT_NE(panel->Find("Label")->GetComponent<Text>()->GetText().find("B 调暗 · N 调亮"), std::string::npos);

    // Turning keys appear once the gyroscope is enabled, whereas the brightness keys appeared
    // after a mere read.
    s.EnableGyroscope();  // a level that is solved by turning the phone
    world.Step();
    EXPECT_NE(panel->Find("Label")->GetComponent<Text>()->GetText().find("Q/E 转动"), std::string::npos);
}

TEST_F(DeviceStripTest, ShowsHowToMakeTwoFingersWhileALevelWantsThem) {
    auto r = Instantiate("templates/common/device_strip");
    ASSERT_TRUE(r.ok()) << r.error();
    SceneObject* panel = (*r)->Find("Panel");
    world.Step(2);
    ASSERT_FALSE(panel->ActiveSelf());

    // The argument is a change to a count of readers, so each +1 needs a matching -1 or the strip
    // would stay visible.
    In().AddTwoFingerReader(1);
    world.Step();
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(panel->Find("Label")->GetComponent<Text>()->GetText(), DeviceStrip::TWO_FINGER_LINE);

    In().AddTwoFingerReader(-1);  // the level is gone
    world.Step();
    EXPECT_FALSE(panel->ActiveSelf());
}

TEST(DeviceStripLine, DescribesEachState) {
    struct Case {
        float roll, pitch;
        bool down, shaking, hasBright;
        float bright;
        std::optional<float> turn;
        const char* expected;
    } cases[] = {
        {0, 0, false, false, false, 0, {}, "倾斜 +0° / +0° · 屏幕朝上\n"},
        {-45.4f, 12.6f, true, true, true, 0.25f, {}, "倾斜 -45° / +13° · 屏幕朝下 · 摇晃中 · 亮度 25%\n"},
        {0, 0, false, false, false, 0, 160.2f, "倾斜 +0° / +0° · 转动 +160° · 屏幕朝上\n"},
        {0, 0, false, false, false, 0, 380.0f, "倾斜 +0° / +0° · 转动 +20° · 屏幕朝上\n"},  // shown within one round
        {0, 0, false, false, false, 0, -0.2f, "倾斜 +0° / +0° · 转动 +0° · 屏幕朝上\n"},
    };
    for (auto& c : cases) {
        // Only the first line is compared, up to and including its newline. Angles are rounded, so
        // -45.4 shows as -45 and 12.6 as +13, and -0.2 must give +0 and not -0. A turn of 380
        // shows as 380 - 360 = 20, and an empty turn leaves that part out.
        std::string line = DeviceStrip::Describe(c.roll, c.pitch, c.down, c.shaking, c.bright, c.hasBright, true, true, c.turn);
        EXPECT_EQ(line.substr(0, line.find('\n') + 1), c.expected);
    }
}
