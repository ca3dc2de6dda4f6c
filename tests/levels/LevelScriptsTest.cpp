// The scripts written for single levels: their games, their edge steps and their
// guards against odd authored values.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "levels/ScriptFixture.h"
#include "levels/Lv41_Blocks.h"
#include "engine/InGameEventsHandler.h"
#include "levels/Lv55_ShowTipPanelAction.h"
#include "levels/Lv77_ClockResCheck.h"
#include "levels/g15_addAir.h"
#include "levels/g15_leak.h"
#include "levels/g23_randomMove.h"
#include "levels/g25_xian.h"
#include "levels/g80_checkRotate.h"
#include "levels/g80_rotateAction.h"
#include "platform/ui/Text.h"

namespace pelomir::testing {
namespace {
using namespace platform;

// Each tap hides the first child still shown, so B1 and B2 go in that order, and two taps bring
// the column down by 240 in all. The third tap runs the finish node instead: B3 stays shown and
// the column does not drop any further.
TEST(Blocks, EachTapEatsTheLowestShownBlockAndTheLastOneFinishes) {
    TestWorld world;
    auto& column = SceneObject::Create("Column");
    for (const char* n : {"B1", "B2", "B3"}) SceneObject::Create(n, &column);
    auto& finish = MakeNode("Finish");
    auto& finished = AddAction(finish, 0);
    Live(finish);
    auto& blocks = SceneObject::Create("Script").AddComponent<Lv41_Blocks>();
    blocks.transBlocks = &column;
    blocks.ncResetAndFinish = &finish;

    blocks.WhiteBlockClick();
    world.StepSeconds(0.2);
    blocks.WhiteBlockClick();
    world.StepSeconds(0.2);
    EXPECT_FALSE(column.Child(0).ActiveSelf());
    EXPECT_FALSE(column.Child(1).ActiveSelf());
    EXPECT_TRUE(column.Child(2).ActiveSelf());
    EXPECT_NEAR(column.GetTransform().LocalPosition().y, -240, 1e-3);
    EXPECT_EQ(finished.Runs, 0);

    blocks.WhiteBlockClick();
    world.Step(3);
    EXPECT_EQ(finished.Runs, 1);
    EXPECT_TRUE(column.Child(2).ActiveSelf());  // the last block stays for the finish to show
    EXPECT_NEAR(column.GetTransform().LocalPosition().y, -240, 1e-3);
}

TEST(Clock, OnlyNineOClockSharpIsRight) {
    TestWorld world;
    auto& o = SceneObject::Create("Clock");
    auto& check = o.AddComponent<Lv77_ClockResCheck>();
    Text* t[4];
    for (int i = 0; i < 4; ++i) t[i] = &SceneObject::Create(("D" + std::to_string(i)).c_str(), &o).AddComponent<Text>();
    check.txt1 = t[0], check.txt2 = t[1], check.txt3 = t[2], check.txt4 = t[3];
    struct Case {
        std::array<const char*, 4> digits;
        bool right;
    };
    // The digits are compared as text, in reading order. An empty first digit does not pass for
    // "0", and "00" in the last place is wrong although its number is also zero.
    for (const Case& c : {Case{{"0", "9", "0", "0"}, true}, Case{{"2", "1", "0", "0"}, false}, Case{{"0", "9", "3", "0"}, false},
                          Case{{"", "9", "0", "0"}, false}, Case{{"0", "9", "0", "00"}, false}}) {
        for (int i = 0; i < 4; ++i) t[i]->SetText(c.digits[i]);
        EXPECT_EQ(check.Check(), c.right) << c.digits[0] << c.digits[1] << ":" << c.digits[2] << c.digits[3];
    }
    check.txt4 = nullptr;  // a digit lost from the level is never right
    // The texts are put back to 09:00, the one right time, so the missing fourth reference is the
    // only thing left that can make the check fail.
    for (int i = 0; i < 4; ++i) t[i]->SetText(i == 1 ? "9" : "0");
    EXPECT_FALSE(check.Check());
}

// A dial has four steps, 0 to 3, of 90 degrees each. The first part covers what start-up makes of
// an authored step, the second the turn that one completion causes.
TEST(Dial, StepsWrapAroundByTheShortWayAndAuthoredStepsAreNormalised) {
    TestWorld world;
    struct Case {
        int32_t authored, shownAtStart;
    };
    // Steps are taken modulo four with a result that is not negative: 5 becomes 1 (90 degrees) and
    // -1 becomes 3 (270 degrees). A bare C++ remainder would leave -1 as it is.
    for (Case c : {Case{3, 3}, Case{5, 1}, Case{-1, 3}}) {
        auto& needle = SceneObject::Create("Needle");
        auto& dial = OnNode<g80_rotateAction>("Dial");
        dial.tr = &needle;
        // The step is written before the owner is switched on and a frame is run, because the
        // checks below look at what start-up made of it.
        dial.nowAngle = c.authored;
        dial.Owner().SetActive(true);
        world.Step(1);
        EXPECT_EQ(dial.nowAngle, c.shownAtStart) << c.authored;
        EXPECT_NEAR(needle.GetTransform().LocalEulerAngles().z, 90.0f * c.shownAtStart, 1e-3) << c.authored;
    }
    // From step 3 one completion goes to step 0: a quarter turn on, not three back.
    auto& needle = SceneObject::Create("Needle");
    auto& dial = OnNode<g80_rotateAction>("Dial");
    dial.tr = &needle;
    dial.nowAngle = 3;
    dial.time = 0.4f;
    RunNode(dial);
    // Half of the 0.4 s turn: from 270 towards 360 the needle should be near 315. The test accepts
    // that angle in either form, as a value above 270 or as a negative one.
    world.StepSeconds(0.2);
    float mid = needle.GetTransform().LocalEulerAngles().z;
    EXPECT_TRUE(mid > 270 || mid < 0) << mid;  // half way: about 315 or -45, never 135
    world.StepSeconds(0.4);
    EXPECT_EQ(dial.nowAngle, 0);
    // A full turn may be read back as 0 or as 360; adding 360 and taking the remainder brings both
    // to 0.
    EXPECT_NEAR(std::fmod(needle.GetTransform().LocalEulerAngles().z + 360, 360.0f), 0, 1e-2);
    EXPECT_TRUE(dial.FinishActing);
}

TEST(Dial, TheCheckWantsEveryDialOnAnAcceptedStep) {
    TestWorld world;
    auto& a = SceneObject::Create("A").AddComponent<g80_rotateAction>();
    auto& b = SceneObject::Create("B").AddComponent<g80_rotateAction>();
    auto& check = SceneObject::Create("Check").AddComponent<g80_checkRotate>();
    // Each entry pairs a dial with the list of steps accepted for it, so the second dial is right
    // on 1 as well as on 3. The case 2,1 shows that one right dial does not make up for a wrong
    // one.
    check.answers = {{&a, {3}}, {&b, {1, 3}}};
    struct Case {
        int32_t a, b;
        bool right;
    };
    for (Case c : {Case{3, 1, true}, Case{3, 3, true}, Case{3, 0, false}, Case{2, 1, false}}) {
        a.nowAngle = c.a, b.nowAngle = c.b;
        EXPECT_EQ(check.Check(), c.right) << c.a << "," << c.b;
    }
    check.answers.push_back({nullptr, {0}});  // a dial that is gone cannot be right
    // Both dials go back to accepted steps, so only the entry without a dial can turn the answer
    // to false.
    a.nowAngle = 3, b.nowAngle = 1;
    EXPECT_FALSE(check.Check());
}

// The two actions share one ball: the leak starts from the 1.3 the pump left behind, so their
// order matters here. The pump swells x from 1 to 1.3 and leaves z at 1.
TEST(Balloon, APumpSwellsItAndALeakTakesItBackToSevenTenths) {
    TestWorld world;
    auto& ball = SceneObject::Create("Ball");
    auto& air = SceneObject::Create("Air");
    // Hidden at first, so that seeing it active later proves the leak itself showed it.
    air.SetActive(false);
    auto& pump = OnNode<g15_addAir>("Pump");
    pump.ball = &ball;
    RunNode(pump);
    world.StepSeconds(0.5);
    EXPECT_FALSE(pump.FinishActing);
    world.StepSeconds(0.6);
    EXPECT_TRUE(pump.FinishActing);
    EXPECT_NEAR(ball.GetTransform().LocalScale().x, 1.3f, 1e-3);
    EXPECT_NEAR(ball.GetTransform().LocalScale().z, 1.0f, 1e-3);

    auto& leak = OnNode<g15_leak>("Leak");
    leak.air = &air;
    leak.Ball = &ball;
    RunNode(leak);
    world.Step(2);
    EXPECT_TRUE(air.ActiveSelf());
    // Leaking from 1.3 to 0.7 takes 0.6 s, so 0.7 s is enough for the leak to end and hide the air
    // again.
    world.StepSeconds(0.7);
    EXPECT_FALSE(air.ActiveSelf());
    EXPECT_TRUE(leak.FinishActing);
    EXPECT_NEAR(ball.GetTransform().LocalScale().x, 0.7f, 1e-3);
}

TEST(Balloon, ALeakFromBelowSevenTenthsNeverTakesANegativeTime) {
    EXPECT_FLOAT_EQ(g15_leak::Duration(1.3f), 0.6f);
    // The time is the scale above 0.7, one second per unit: 1.3 gives 0.6, while 0.5 would give
    // -0.2 and is held at 0.
    EXPECT_FLOAT_EQ(g15_leak::Duration(0.5f), 0.0f);
    TestWorld world;
    auto& ball = SceneObject::Create("Ball");
    ball.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    // The air object is left unset here, and the leak must still run to its end.
    auto& leak = OnNode<g15_leak>("Leak");
    leak.Ball = &ball;
    RunNode(leak);
    world.Step(5);
    EXPECT_TRUE(leak.FinishActing);
    // With no time to take, the scale still lands on 0.7, even though that means growing from 0.5.
    EXPECT_NEAR(ball.GetTransform().LocalScale().x, 0.7f, 1e-3);
}

TEST(Heads, ItemsTurnToTheTargetWithinTheirBounds) {
    TestWorld world;
    auto& sun = SceneObject::Create("Sun");
    sun.GetTransform().SetPosition({0, 10, 0});
    auto& free = SceneObject::Create("Free");
    free.GetTransform().SetPosition({-10, 0, 0});  // the sun is up and right: 45 degrees
    auto& bounded = SceneObject::Create("Bounded");
    bounded.GetTransform().SetPosition({10, 0, 0});  // up and left: 135, above its bound
    auto& below = SceneObject::Create("Below");
    below.GetTransform().SetPosition({0, 20, 0});  // straight down: -90, below its bound
    auto& xian = OnNode<g25_xian>("Xian");
    // Items and bounds are matched by index. There are four items but three bounds, so the last
    // entry lacks both its object and its range.
    xian.Items = {&free, &bounded, &below, nullptr};
    xian.target = &sun;
    xian.Limit = true;
    xian.MinMaxAngle = {{-180, 180}, {20, 100}, {20, 100}};  // the lost item and its missing bound are skipped
    RunNode(xian);
    world.Step(3);
    EXPECT_TRUE(xian.FinishActing);
    EXPECT_NEAR(free.GetTransform().LocalEulerAngles().z, 45, 1e-2);
    // The direction is (-10, 10), an angle of 135 degrees, which the range 20 to 100 cuts to 100.
    // The item below it points along (0, -10), at -90, and is raised to 20.
    EXPECT_NEAR(bounded.GetTransform().LocalEulerAngles().z, 100, 1e-2);
    EXPECT_NEAR(below.GetTransform().LocalEulerAngles().z, 20, 1e-2);
}

TEST(Wander, StaysInItsBoxOnWholeUnitsStopsWhenToldAndWandersAgainWhenTheLevelStarts) {
    TestWorld world;
    auto& fly = SceneObject::Create("Fly");
    auto& wander = fly.AddComponent<g23_randomMove>();
    wander.speed = 0.01f;
    // The box is centred on the local origin, so a width of 100 allows x from -50 to 50, and a
    // height of 40 allows y from -20 to 20.
    wander.width = 100;
    wander.height = 40;
    for (int i = 0; i < 300; ++i) {
        world.Step(1);
        Vec3 p = fly.GetTransform().LocalPosition();
        ASSERT_LE(std::abs(p.x), 50.0f);
        ASSERT_LE(std::abs(p.y), 20.0f);
        ASSERT_EQ(p.x, std::round(p.x));
        ASSERT_EQ(p.y, std::round(p.y));
    }
    // A fly that never moved would pass every check in the loop, since the origin is inside the
    // box and on whole units.
    EXPECT_NE(fly.GetTransform().LocalPosition(), Vec3{});
    wander.stopMove();
    Vec3 stopped = fly.GetTransform().LocalPosition();
    world.StepSeconds(2);
    EXPECT_EQ(fly.GetTransform().LocalPosition(), stopped);
    EXPECT_FALSE(wander.Moving());
    // Switching the object off and on stands for a new start of the level: it must undo the
    // earlier stop without any other call.
    fly.SetActive(false);
    fly.SetActive(true);
    world.StepSeconds(1);
    EXPECT_NE(fly.GetTransform().LocalPosition(), stopped);
}

TEST(TipCard, OpensTheHintPanelOnceAndLetsTheNodeGoOn) {
    TestWorld world;
    int asked = 0;
    auto sub = InGameEventsHandler::OnTipButtonClick().AsObservable().Subscribe([&](const rx::Unit&) { ++asked; });
    auto& card = OnNode<Lv55_ShowTipPanelAction>("Card");
    auto& node = *card.Owner().GetComponent<NodeController>();
    auto& child = MakeNode("After");
    auto& after = AddAction(child, 0);
    // The child's action counts its runs, which shows whether the card's node completed. Nothing
    // in this test closes a panel, so the node must go on without waiting for that.
    node.CompleteChildNodes = {&Live(child)};
    RunNode(card);
    world.Step(4);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(after.Runs, 1);
}

}  // namespace
}  // namespace pelomir::testing
