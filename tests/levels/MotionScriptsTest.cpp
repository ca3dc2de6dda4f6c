// Level scripts that aim, lean, charge, race, drink and send flies: their rules, the
// angles they compare on the circle, and the state a new play of their level starts from.
#include <gtest/gtest.h>

#include <cmath>

#include "levels/ScriptFixture.h"
#include "levels/LevelAngles.h"
#include "levels/Lv_Frog.h"
#include "levels/Lv_Race.h"
#include "levels/g140_anim.h"
#include "levels/g187_drag.h"
#include "levels/g191_drag.h"
#include "levels/g208_fly.h"
#include "levels/g8_angle.h"
#include "levels/g8_fade.h"
#include "platform/input/Input.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace pelomir::testing {
namespace {
using namespace platform;

// Screen pixels (origin top-left) of a world point of an object outside any canvas.
Vec2 ScreenOf(Vec3 world) { return {world.x, 1280 - world.y}; }
// The angle runs counter-clockwise from +x with y up, and z is the centre's own. Around({50, 40,
// 0}, 90, 200) gives about {50, 240, 0}. cos and sin take radians, hence the division by RAD2DEG
// first.
Vec3 Around(Vec3 centre, float degrees, float radius) {
    float r = degrees / RAD2DEG;
    return centre + Vec3{std::cos(r) * radius, std::sin(r) * radius, 0};
}
// Position and press position are the same point, so the event describes a finger that has not
// moved since it went down. The other fields keep their defaults.
PointerEvent At(Vec2 screen) {
    PointerEvent e;
    e.position = e.pressPosition = screen;
    return e;
}
// Degrees in [0, 360) for comparing rotations.
float Turn(float deg) { return std::fmod(std::fmod(deg, 360.0f) + 360.0f, 360.0f); }

// A range is read from its first number upwards to its second, wrapping at 360. {300, 60} is the
// 120 degree arc through 0, while {100, 20} is the 280 degree arc that leaves out only the stretch
// between 20 and 100.
TEST(Angles, RangesAreArcsOnTheCircleAndMayRunPastZero) {
    struct Case {
        Vec2 range;
        float angle;
        bool inside;
    };
    // Angle and range may each be written with negative degrees: 350 lies in {-60, 60} because it
    // is the same direction as -10. The last two cases cover the whole circle; reducing both ends
    // to [0, 360) first would collapse {0, 360} to a single direction and lose 180. The end value
    // 300 itself counts as inside.
    for (Case c : {Case{{300, 60}, 350, true}, Case{{300, 60}, 10, true}, Case{{300, 60}, -10, true}, Case{{300, 60}, 180, false},
                   Case{{300, 60}, 300, true}, Case{{300, 60}, 61, false}, Case{{-60, 60}, 350, true}, Case{{-60, 60}, 180, false},
                   Case{{20, 100}, 50, true}, Case{{20, 100}, 350, false}, Case{{100, 20}, 200, true}, Case{{100, 20}, 50, false},
                   Case{{0, 360}, 180, true}, Case{{-180, 180}, 0, true}})
        EXPECT_EQ(AngleWithin(c.angle, c.range), c.inside) << c.range.x << ".." << c.range.y << " " << c.angle;
}

// The expected x falls linearly with the unsigned angle between +x and the target: x = 300 - 600 *
// |angle| / 180. At 10 degrees that is 300 - 33.3 = 266.7, at 90 it is 0, and at 180 it is -300.
TEST(SlideByAngle, ItemGoesTowardTheTargetsSideBySignedAngle) {
    TestWorld world;
    struct Case {
        float degrees;  // where the target lies from the item
        float x;        // with moveMinMax (-300, 300)
    };
    // -10 must count like +10, not like 350 (which would push the item past its range).
    for (Case c : {Case{0, 300}, Case{180, -300}, Case{90, 0}, Case{-90, 0}, Case{10, 300 - 600.0f / 18}, Case{-10, 300 - 600.0f / 18},
                   Case{-170, -300 + 600.0f / 18}}) {
        // Each case makes its own item, target and slide, so nothing carries over from the case
        // before.
        auto& item = SceneObject::Create("Item");
        // The start is off zero on all three axes, so the checks can tell what is kept from what
        // is written: x is replaced by the computed value, y stays 40 and z becomes 0.
        item.GetTransform().SetLocalPosition({50, 40, 7});
        auto& target = SceneObject::Create("Target");
        // The target circles the item's own x and y, so the direction from item to target is
        // exactly the case's angle. The distance of 200 plays no part in the expected x.
        target.GetTransform().SetPosition(Around({50, 40, 0}, c.degrees, 200));
        auto& slide = OnNode<g8_angle>("Slide");
        slide.item = &item;
        slide.target = &target;
        slide.moveMinMax = {-300, 300};
        RunNode(slide);
        world.Step(2);
        // The node must be told that the action is over, both here and without a target below; a
        // flag left false would leave the sequence waiting.
        EXPECT_TRUE(slide.FinishActing);
        EXPECT_NEAR(item.GetTransform().LocalPosition().x, c.x, 1e-2) << c.degrees;
        EXPECT_EQ(item.GetTransform().LocalPosition().y, 40);
        EXPECT_EQ(item.GetTransform().LocalPosition().z, 0);
    }
    auto& slide = OnNode<g8_angle>("NoTarget");  // a lost target leaves the item and goes on
    auto& item = SceneObject::Create("Item");
    slide.item = &item;
    RunNode(slide);
    world.Step(2);
    EXPECT_TRUE(slide.FinishActing);
    // This item was never placed, so an untouched position is the zero vector. Applying the slide
    // would have needed an angle that a null target cannot give.
    EXPECT_EQ(item.GetTransform().LocalPosition(), Vec3{});
}

// Alpha is shown / (shown + hidden + lost). Three active stars and one inactive give 3 / 4 = 0.75,
// and an empty list must give 0 instead of the NaN of 0 / 0.
TEST(FadeByShown, AlphaIsTheShownShareAndNothingToCountIsZero) {
    TestWorld world;
    struct Case {
        int shown, hidden, lost;
        float alpha;
    };
    for (Case c : {Case{3, 1, 0, 0.75f}, Case{0, 0, 0, 0.0f}, Case{2, 0, 1, 2.0f / 3}, Case{0, 2, 0, 0.0f}, Case{2, 0, 0, 1.0f}}) {
        auto& picture = SceneObject::Create("Picture").AddComponent<Image>();
        // The start colour differs from the expected one in every channel, so a value left over
        // from here would show up in the checks.
        picture.Tint = {0.2f, 0.3f, 0.4f, 0.5f};
        auto& fade = OnNode<g8_fade>("Fade");
        fade.img = &picture;
        for (int i = 0; i < c.shown + c.hidden; ++i) {
            auto& o = SceneObject::Create("Star");
            // The first `shown` stars are active and the rest are not: with 3 and 1, stars 0 to 2
            // are active and star 3 is hidden.
            o.SetActive(i < c.shown);
            fade.trs.emplace_back(&o);
        }
        // A null entry counts in the total but not as shown. Two active stars and one null give 2
        // / 3; skipping the null would give 1.
        for (int i = 0; i < c.lost; ++i) fade.trs.emplace_back(nullptr);
        RunNode(fade);
        world.Step(2);
        EXPECT_TRUE(fade.FinishActing);
        EXPECT_FALSE(std::isnan(picture.Tint.a));
        EXPECT_NEAR(picture.Tint.a, c.alpha, 1e-5) << c.shown << "/" << c.shown + c.hidden + c.lost;
        // The action writes a white tint along with the alpha, so the 0.2 red and 0.4 blue set
        // above are not kept.
        EXPECT_EQ(picture.Tint.r, 1);
        EXPECT_EQ(picture.Tint.b, 1);
    }
}

// A belly whose y scale goes from 0.4 to 1 and a red image whose alpha goes from 0 to 1 alongside
// it. Members are initialised in declaration order, so the world exists before any object is
// created and the action can be added to a node that is already made.
struct Drink : ::testing::Test {
    TestWorld world;
    SceneObject& belly = SceneObject::Create("Belly");
    Image& red = SceneObject::Create("Red").AddComponent<Image>();
    NodeController& full = MakeNode("Full");
    TimedAction& fullRuns = AddAction(full, 0);
    g140_anim& drink = SceneObject::Create("Arm").AddComponent<g140_anim>();
    Drink() {
        belly.GetTransform().SetLocalScale({1, 0.4f, 1});
        red.Tint.a = 0;
        drink.body = &belly;
        drink.red = &red;
        // Two seconds for the whole way from 0.4 to 1 makes the filling speed 0.3 of scale and 0.5
        // of alpha per second.
        drink.time = 2;
        // A full belly completes this node, so fullRuns.Runs counts how often the drink was
        // reported as finished.
        drink.Nc = &full;
        Live(full);
        world.Step(1);
    }
    float Y() const { return belly.GetTransform().LocalScale().y; }
};

TEST_F(Drink, HoldingFillsInItsTimeAndCompletesOnceHoweverLongItGoesOn) {
    PointerEvent e;
    drink.PointerDown(e);
    world.StepSeconds(1);
    // One second of the two covers half of the missing 0.6, hence 0.3 on top of the start. The
    // tolerance leaves room for a few frames.
    EXPECT_NEAR(Y(), 0.4f + 0.3f, 0.02f);
    EXPECT_NEAR(red.Tint.a, 0.5f, 0.02f);
    drink.PointerUp(e);
    world.StepSeconds(0.5);
    EXPECT_NEAR(Y(), 0.7f, 0.02f);  // let go: it stops drinking
    drink.PointerDown(e);
    // The speed stays the same after a pause: from 0.7 the belly needs one more second, and 1.2
    // seconds would carry it to 1.06 without the clamp. Spreading the rest over a fresh two
    // seconds would reach only 0.88.
    world.StepSeconds(1.2);
    EXPECT_EQ(Y(), 1.0f);
    EXPECT_LE(red.Tint.a, 1.0f);
    world.StepSeconds(1);  // still held on a full belly
    EXPECT_EQ(fullRuns.Runs, 1);
    // The belly is still full, so each of these calls meets the condition for completing. The
    // count may not rise, because this play has already completed.
    drink.check();
    drink.check();
    world.Step(3);
    EXPECT_EQ(fullRuns.Runs, 1);
    EXPECT_TRUE(drink.Completed());
}

TEST_F(Drink, ASipIsSmallAndCheckingOnlyCountsAFullBelly) {
    drink.drinkBlood();
    // The sip is animated: halfway through, the belly has begun to grow, and the exact result is
    // only compared after 1.1 seconds.
    world.StepSeconds(0.5);
    EXPECT_GT(Y(), 0.4f);
    world.StepSeconds(0.6);
    // A sip adds a fiftieth of the whole way: 0.02 * 0.6 = 0.012 on the scale and 0.02 on the
    // alpha.
    EXPECT_NEAR(Y(), 0.412f, 1e-4);
    EXPECT_NEAR(red.Tint.a, 0.02f, 1e-4);
    drink.check();
    world.Step(3);
    EXPECT_EQ(fullRuns.Runs, 0);
    // A sip from 0.995 would end at 1.007, so this start is close enough to need the clamp.
    belly.GetTransform().SetLocalScale({1, 0.995f, 1});
    drink.drinkBlood();  // clamped: a sip never overfills
    world.StepSeconds(1.1);
    EXPECT_EQ(Y(), 1.0f);
    drink.check();
    world.Step(3);
    EXPECT_EQ(fullRuns.Runs, 1);
}

TEST_F(Drink, ANewPlayCanBeWonAgainAndNoTimeStillFills) {
    // With no duration the share of time passed would be a division by zero. The rule is that
    // holding then fills at once, with an alpha that is still a number.
    drink.time = 0;
    // Switching the owner off and on stands for a new play of the level, here and in the other
    // tests. It comes after the change of `time`, so the play begins with the new value.
    drink.Owner().SetActive(false);
    drink.Owner().SetActive(true);
    belly.GetTransform().SetLocalScale({1, 0.4f, 1});
    world.Step(1);
    PointerEvent e;
    drink.PointerDown(e);
    world.Step(2);
    EXPECT_EQ(Y(), 1.0f);
    EXPECT_FALSE(std::isnan(red.Tint.a));
    EXPECT_EQ(fullRuns.Runs, 1);
    drink.Owner().SetActive(false);  // the level starts over
    drink.Owner().SetActive(true);
    // The restart has to clear the completed state. If it survived, the check below would be taken
    // for a repeat and Runs would stay at 1.
    EXPECT_FALSE(drink.Completed());
    drink.check();
    world.Step(3);
    EXPECT_EQ(fullRuns.Runs, 2);
}

// Pointer and body start at positions away from zero, so a return to the start cannot be mistaken
// for a reset to the origin.
struct Frog : ::testing::Test {
    TestWorld world;
    SceneObject& pointer = SceneObject::Create("Pointer");
    SceneObject& bar = SceneObject::Create("Bar");
    SceneObject& body = SceneObject::Create("Frog");
    Lv_Frog& frog = SceneObject::Create("Pond").AddComponent<Lv_Frog>();
    Frog() {
        pointer.GetTransform().SetLocalPosition({5, -1, 0});
        body.GetTransform().SetLocalPosition({0, 3, 0});
        frog.transPointer = &pointer;
        frog.transPowerBar = &bar;
        frog.transFrog = &body;
    }
    // Highest frog y over `seconds`.
    float Peak(double seconds) {
        // The search begins with the height before the first step, so a frog that never leaves the
        // ground gives its resting height. One step is taken as a sixtieth of a second.
        float top = body.GetTransform().LocalPosition().y;
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            world.Step(1);
            top = std::max(top, body.GetTransform().LocalPosition().y);
        }
        return top;
    }
};

TEST_F(Frog, APointerRisenByOnePointTwoJumpsOnePointEightAndLandsWhereItStarted) {
    frog.Hold();
    world.StepSeconds(1.2);
    // The pointer rises by one unit per second while held, from -1 to 0.2 after 1.2 seconds.
    EXPECT_NEAR(pointer.GetTransform().LocalPosition().y, -1 + 1.2f, 0.02f);
    frog.Release();
    // The jump is one and a half times the rise: 1.2 * 1.5 = 1.8. It must be worked out before the
    // pointer is put back, since afterwards the rise is zero.
    EXPECT_NEAR(frog.JumpPower(), 1.8f, 0.03f);
    EXPECT_EQ(pointer.GetTransform().LocalPosition(), (Vec3{5, -1, 0}));  // put back at once
    // Sampling for 0.45 seconds covers the whole jump, so the same call that finds the top at 3 +
    // 1.8 also leaves the frog landed for the checks below.
    EXPECT_NEAR(Peak(0.45) - 3, 1.8f, 0.05f);
    EXPECT_FALSE(frog.Jumping());
    EXPECT_EQ(body.GetTransform().LocalPosition(), (Vec3{0, 3, 0}));
}

TEST_F(Frog, ASecondReleaseDuringTheJumpStartsNoNewOne) {
    frog.Hold();
    world.StepSeconds(1);
    frog.Release();
    // The first jump's power is the reference. The second hold lasts 0.1 seconds, worth about
    // 0.15, so a release that was accepted in the air would replace the value visibly.
    float power = frog.JumpPower();
    world.StepSeconds(0.1);
    frog.Hold();
    world.StepSeconds(0.1);
    frog.Release();  // mid-air
    EXPECT_EQ(frog.JumpPower(), power);
    // A release that starts no jump still puts the pointer back, so the charge built up in the air
    // is not saved for the next jump.
    EXPECT_EQ(pointer.GetTransform().LocalPosition(), (Vec3{5, -1, 0}));
    world.StepSeconds(0.25);  // 0.45 s after the first release: down, and no second hop
    EXPECT_FALSE(frog.Jumping());
    EXPECT_EQ(body.GetTransform().LocalPosition(), (Vec3{0, 3, 0}));
    frog.Release();  // no charge: no jump
    EXPECT_FALSE(frog.Jumping());
}

// The third frog measures its charge in units of the bar's y scale, and the restart check needs a
// jump that is cut off in the air.
TEST_F(Frog, TheThirdFrogsBarScalesTheChargeAndANewPlayStartsOnTheGround) {
    frog.IsThird = true;
    bar.GetTransform().SetLocalScale({1, 150, 1});
    frog.Hold();
    world.StepSeconds(2.1);
    // At 150 per second, 2.1 seconds would give 315; the expected 300 is twice the bar's scale,
    // where the rise stops. The release then gives 300 * 1.5 = 450.
    EXPECT_NEAR(pointer.GetTransform().LocalPosition().y, -1 + 300, 0.5f);
    frog.Release();
    EXPECT_NEAR(frog.JumpPower(), 450, 1);
    world.StepSeconds(0.1);
    // Without a jump under way the restart below would prove nothing, so the test ends here if the
    // frog is already down.
    ASSERT_TRUE(frog.Jumping());
    frog.Owner().SetActive(false);  // the level starts over mid-jump
    frog.Owner().SetActive(true);
    EXPECT_FALSE(frog.Jumping());
    EXPECT_EQ(body.GetTransform().LocalPosition(), (Vec3{0, 3, 0}));
    // Time passes after the restart because a jump animation that was left running would lift the
    // frog again on a later frame.
    world.StepSeconds(0.5);
    EXPECT_EQ(body.GetTransform().LocalPosition(), (Vec3{0, 3, 0}));
}

// The race script drives the two runners through their own move animations. A rabbit that is out
// stays out until the next play, whatever is called on it.
TEST(Race, OpsDriveTheRunsAndANewPlayLinesBothUpAgain) {
    TestWorld world;
    auto runner = [](const char* name, float seconds) -> SceneObject& {
        auto& o = SceneObject::Create(name);
        auto& run = o.AddComponent<tween::TweenAnimation>();
        run.animationType = tween::TweenAnimation::Type::LocalMove;
        // Both runners cover 600 units at constant speed: the rabbit in 2 seconds, which is 300
        // per second, and the turtle in 6, which is 100 per second.
        run.endValue = {600, 0, 0};
        run.duration = seconds;
        run.ease = Ease::Linear;
        // Without this the animations could start on their own, and the check that nobody runs
        // before the start would say nothing about the race.
        run.autoPlay = false;
        return o;
    };
    auto& rabbit = runner("Rabbit", 2);
    auto& turtle = runner("Turtle", 6);
    auto& race = SceneObject::Create("Race").AddComponent<Lv_Race>();
    race.transRabbit = &rabbit;
    race.transTurtle = &turtle;
    auto x = [](SceneObject& o) { return o.GetTransform().LocalPosition().x; };
    world.StepSeconds(0.5);
    EXPECT_EQ(x(rabbit), 0);  // nobody runs before the start

    race.StartRace();
    world.StepSeconds(1);
    // The tolerance of 6 is a little more than the rabbit's 5 units per frame, so a start that is
    // one frame late still passes.
    EXPECT_NEAR(x(rabbit), 300, 6);
    EXPECT_NEAR(x(turtle), 100, 6);
    race.StopRabbit();
    world.StepSeconds(1);
    EXPECT_NEAR(x(rabbit), 300, 6);
    // Only the rabbit is stopped; the turtle goes on from 100 to 200 in the same second.
    EXPECT_NEAR(x(turtle), 200, 6);
    race.ContinueRabbit();
    world.StepSeconds(0.5);
    // The rabbit resumes from where it stopped: 300 + 0.5 * 300 = 450. A run started over would be
    // at 150.
    EXPECT_NEAR(x(rabbit), 450, 6);
    race.KillRabiit();
    // The position is kept for an exact comparison. After the kill not even one frame of movement
    // is allowed, although both continuing and starting are tried.
    float out = x(rabbit);
    race.ContinueRabbit();  // out of the race for this play
    race.StartRace();
    world.StepSeconds(1);
    EXPECT_EQ(x(rabbit), out);
    EXPECT_TRUE(race.RabbitOut());

    race.Owner().SetActive(false);  // the level starts over
    race.Owner().SetActive(true);
    EXPECT_FALSE(race.RabbitOut());
    // Putting the runners back happens on the restart itself, before any step and before
    // StartRace. The rabbit's return shows below, where one second takes it to 300 again.
    EXPECT_NEAR(x(turtle), 0, 1e-3);
    race.StartRace();
    world.StepSeconds(1);
    EXPECT_NEAR(x(rabbit), 300, 6);
    EXPECT_NEAR(x(turtle), 100, 6);
}

// One fly comes on the first frame and then one per `time`. The pool's own flies go first, and
// once just the model is left, copies of it follow.
TEST(Flies, ThePoolEmptiesThenCopiesComeAtTheEdgesUntilStopped) {
    TestWorld world;
    auto& pool = SceneObject::Create("Pool");
    // The model is the pool's first child and stays there: the first fly to leave is F1, the
    // second child.
    auto& model = SceneObject::Create("Model", &pool);
    // Everything in the pool starts inactive, so the later check that each fly in the room is
    // active shows that a fly is switched on as it is sent.
    model.SetActive(false);
    for (const char* n : {"F1", "F2"}) SceneObject::Create(n, &pool).SetActive(false);
    auto& room = SceneObject::Create("Room");
    auto& flies = SceneObject::Create("Spawner").AddComponent<g208_fly>();
    flies.pool = &pool;
    flies.flys = &room;
    flies.time = 0.5f;
    flies.MinMaxY = {-100, 50};
    world.Step(1);
    ASSERT_EQ(room.ChildCount(), 1u);  // one at once
    EXPECT_EQ(room.Child(0).Name(), "F1");
    world.StepSeconds(0.5);
    ASSERT_EQ(room.ChildCount(), 2u);
    EXPECT_EQ(room.Child(1).Name(), "F2");
    world.StepSeconds(1.0);
    // One more second at 0.5 seconds per fly brings two more, and with F1 and F2 gone these are
    // copies.
    EXPECT_EQ(room.ChildCount(), 4u);
    EXPECT_EQ(pool.ChildCount(), 1u);  // the model stays for more copies
    for (SceneObject* f : room.Children()) {
        Vec3 p = f->GetTransform().LocalPosition();
        // x is one of exactly two edges, while y may be anywhere in MinMaxY. This holds for the
        // pool's own flies as well as for the copies.
        EXPECT_TRUE(p.x == -400 || p.x == 400) << p.x;
        EXPECT_GE(p.y, -100);
        EXPECT_LE(p.y, 50);
        EXPECT_TRUE(f->ActiveSelf());
    }
    flies.Stop();
    world.StepSeconds(2);
    // Without the stop, two seconds would have brought four more.
    EXPECT_EQ(room.ChildCount(), 4u);

    flies.Owner().SetActive(false);  // the level starts over: they come again
    // The restart lifts the stop but does not clear the room, so the counts go on from the four
    // flies already there.
    flies.Owner().SetActive(true);
    flies.time = 0;  // no time at all: still one a frame, never a flood in one frame
    world.Step(1);
    EXPECT_EQ(room.ChildCount(), 5u);
    world.Step(3);
    // Three frames bring three flies. A loop that sent flies for as long as their interval had
    // passed would never end with an interval of zero.
    EXPECT_EQ(room.ChildCount(), 8u);
}

// The lean needs a press followed by the finger leaving the object. Turning is limited to an arc
// and to fingers far enough away, and letting go undoes the stretch but not the turn.
TEST(Lean, PullingAwayLeansWithinItsArcAndLettingGoEasesBack) {
    TestWorld world;
    auto& stem = SceneObject::Create("Stem");
    stem.GetTransform().SetPosition({360, 400, 0});
    auto& wiggle = stem.AddComponent<tween::TweenAnimation>();
    wiggle.animationType = tween::TweenAnimation::Type::PunchPosition;
    wiggle.endValue = {0, 0, 5};  // off the plane: the lean is read in x and y
    wiggle.loops = -1;
    // The wiggle waits for the lean to start it, so IsPlaying below shows the effect of the pull.
    // It loops without end and therefore has to be stopped on release.
    wiggle.autoPlay = false;
    auto& lean = SceneObject::Create("Flower").AddComponent<g187_drag>();
    lean.tr = &stem;
    lean.AngleMinMax = {300, 60};
    // Fingers nearer to the pivot than this do not turn the stem. The cases below pull at 200 and
    // the later check uses 60, one on each side of the limit.
    lean.MinPull = 120;
    world.Step(1);
    Vec2 press = ScreenOf(stem.GetTransform().Position());
    Input::Current().BeginTouch(0, press);
    world.Step(1);
    auto down = At(press);
    lean.PointerDown(down);
    world.Step(2);
    EXPECT_FALSE(lean.Pulling());  // still on it

    // Leaving the object while pressed is what starts the pull; the press alone did not.
    lean.PointerExit(down);
    // The up side points at the finger: a finger at 80 degrees leans it to 350.
    struct Case {
        float fingerDegrees;
        float rotation;  // expected afterwards
    };
    // The rotation is the finger's angle minus 90, since the stem points up when unrotated: 80
    // gives -10, which is 350. 270 gives 180, outside the arc from 300 to 60, so the stem keeps
    // the 10 of the case before. The order of the cases therefore matters.
    for (Case c : {Case{80, 350}, Case{100, 10}, Case{270, 10}, Case{130, 40}}) {
        Input::Current().MoveTouch(0, ScreenOf(Around(stem.GetTransform().Position(), c.fingerDegrees, 200)));
        world.Step(2);
        EXPECT_NEAR(Turn(stem.GetTransform().LocalEulerAngles().z), c.rotation, 0.05f) << c.fingerDegrees;
    }
    // Right beside the pivot the finger's direction means nothing: the lean stays.
    Input::Current().MoveTouch(0, ScreenOf(Around(stem.GetTransform().Position(), 80, 60)));
    world.Step(2);
    // The finger is now at 80 degrees, which would turn the stem to 350 if the distance of 60 were
    // not below MinPull.
    EXPECT_NEAR(Turn(stem.GetTransform().LocalEulerAngles().z), 40, 0.05f);
    EXPECT_TRUE(lean.Pulling());
    EXPECT_TRUE(wiggle.IsPlaying());
    // The stretch is eased in, so its end values are only compared after 0.4 seconds.
    world.StepSeconds(0.4);
    EXPECT_NEAR(stem.GetTransform().LocalScale().x, 0.9f, 1e-3);
    EXPECT_NEAR(stem.GetTransform().LocalScale().y, 1.1f, 1e-3);
    // A stretch given for x and y alone could leave z at 0 and flatten the object.
    EXPECT_NE(stem.GetTransform().LocalScale().z, 0);

    lean.PointerUp(down);
    Input::Current().EndTouch(0);
    world.StepSeconds(0.4);
    EXPECT_FALSE(lean.Pulling());
    EXPECT_FALSE(wiggle.IsPlaying());
    EXPECT_NEAR(stem.GetTransform().LocalScale().y, 1.0f, 1e-3);
    EXPECT_NEAR(Turn(stem.GetTransform().LocalEulerAngles().z), 40, 0.05f);  // stays leaning where it was let go
}

// Unlike the lean, the aim starts with the press itself and turns straight to the finger's angle,
// with no 90 degree offset. Outside the arc the turning stops but the stretching does not.
TEST(Aim, HoldingAimsWithinItsArcStretchesToTheFingerAndResets) {
    TestWorld world;
    auto& mouth = SceneObject::Create("Mouth");
    mouth.GetTransform().SetPosition({200, 600, 0});
    auto& tongue = SceneObject::Create("Tongue", &mouth);
    auto& rt = tongue.AddComponent<RectTransform>();
    rt.SizeDelta = {40, 20};
    // A resting rotation of 5 and a width of 40 differ from every aimed value below, so the reset
    // can be seen to restore the start and not zero.
    tongue.GetTransform().SetLocalEulerAngles({0, 0, 5});
    auto& aim = SceneObject::Create("Chameleon").AddComponent<g191_drag>();
    aim.tr = &tongue;
    aim.AngleMinMax = {300, 60};
    // With this set, the width of the rect follows the distance from the tongue to the finger.
    aim.stretching = true;
    world.Step(1);
    Vec3 centre = tongue.GetTransform().Position();
    Input::Current().BeginTouch(0, ScreenOf(centre + Vec3{10, 0, 0}));
    world.Step(1);
    auto down = At(ScreenOf(centre));
    aim.PointerDown(down);
    struct Case {
        float fingerDegrees, distance;
        float rotation;  // expected afterwards
    };
    // 180 is outside the arc: the tongue keeps its last aim, but still reaches the finger.
    for (Case c : {Case{350, 250, 350}, Case{10, 120, 10}, Case{180, 300, 10}, Case{-40, 90, 320}}) {
        Input::Current().MoveTouch(0, ScreenOf(Around(centre, c.fingerDegrees, c.distance)));
        world.Step(1);
        EXPECT_NEAR(Turn(tongue.GetTransform().LocalEulerAngles().z), c.rotation, 0.05f) << c.fingerDegrees;
        EXPECT_NEAR(rt.SizeDelta.x, c.distance, 0.05f) << c.fingerDegrees;
    }
    aim.PointerUp(down);
    Input::Current().MoveTouch(0, ScreenOf(Around(centre, 30, 500)));
    world.Step(1);
    // The width is still the 90 of the last case, not the 500 of the new finger position. Letting
    // go freezes the tongue, and only reset() brings back the resting shape.
    EXPECT_NEAR(rt.SizeDelta.x, 90, 0.05f);  // let go: nothing follows
    aim.reset();
    EXPECT_NEAR(tongue.GetTransform().LocalEulerAngles().z, 5, 1e-4);
    EXPECT_EQ(rt.SizeDelta.x, 40);

    // The reach is in the parent's units: under a parent drawn twice as big, half the pixels.
    mouth.GetTransform().SetLocalScale({2, 2, 1});
    // The hold ended above, so a new press is needed before the tongue follows again.
    aim.PointerDown(down);
    Input::Current().MoveTouch(0, ScreenOf(Around(tongue.GetTransform().Position(), 20, 300)));
    world.Step(1);
    // The parent doubles everything below it: a width of 150 is drawn 300 pixels long and so
    // reaches the finger.
    EXPECT_NEAR(rt.SizeDelta.x, 150, 0.05f);
}

}  // namespace
}  // namespace pelomir::testing
