// Scripts of the road, iceberg, boat, shark, zone, ping-pong, compass and arrow levels:
// their turns, contacts and the state they must drop when their level starts again.
#include <gtest/gtest.h>

#include <cmath>

#include "blocks/touch/TriggerEnterSetup.h"
#include "blocks/touch/UIDragTrigger.h"
#include "engine/NodeFixture.h"
#include "levels/Lv101_IceMountain.h"
#include "levels/Lv103_Boat.h"
#include "levels/Lv104_Shark.h"
#include "levels/Lv109_PingPong.h"
#include "levels/Lv127_Luopan.h"
#include "levels/Lv138_ShootSun.h"
#include "levels/Lv87_Road.h"
#include "levels/Lv_105OnColliderEnter.h"
#include "platform/input/Sensors.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/tween/TweenAnimation.h"

namespace pelomir::testing {
namespace {
using namespace platform;
using tween::TweenAnimation;

float Z(SceneObject& o) { return o.GetTransform().LocalEulerAngles().z; }
// WrapAngle brings the reading to the signed form the tables below use, so a needle at 330
// compares as -30.
float SignedZ(SceneObject& o) { return WrapAngle(Z(o)); }

TEST(Road, TheMelonStaysOnTheRoadAndOnlyTheListedCarsGetColliders) {
    TestWorld world;
    auto& street = SceneObject::Create("Street");
    auto& woman = SceneObject::Create("Woman", &street);
    // Street stays at the origin, so the melon's world x is 100 + 30 = 130. The expectations after
    // the unlinking rest on that sum.
    woman.GetTransform().SetLocalPosition({100, 0, 0});
    auto& melon = SceneObject::Create("Melon", &woman);
    melon.GetTransform().SetLocalPosition({30, 10, 0});
    BoxCollider2D* boxes[3];
    for (int i = 0; i < 3; ++i) {
        boxes[i] = &SceneObject::Create(("Car" + std::to_string(i)).c_str(), &street).AddComponent<BoxCollider2D>();
        boxes[i]->SetEnabled(false);
    }
    auto& road = SceneObject::Create("Script").AddComponent<Lv87_Road>();
    road.transWatermelon = &melon;
    road.oldWoman = &woman;
    road.listCars = {&boxes[0]->Owner(), nullptr, &boxes[1]->Owner(), &street};  // a lost car and a car with no box are skipped

    // Unlinking must hand the melon to the woman's parent and keep its world place: its local
    // position changes from {30, 10, 0} to {130, 10, 0} because the frame it is measured in has
    // changed.
    road.UnlinkWatermelon();
    EXPECT_EQ(melon.Parent(), &street);
    EXPECT_EQ(melon.GetTransform().LocalPosition(), (Vec3{130, 10, 0}));
    // Moving the woman shows whether the link is really gone. A melon still under her would now
    // read 400 + 30 = 430.
    woman.GetTransform().SetLocalPosition({400, 0, 0});
    EXPECT_EQ(melon.GetTransform().Position().x, 130) << "she walks on without it";

    road.EnableBoxColliders();
    EXPECT_TRUE(boxes[0]->Enabled());
    EXPECT_TRUE(boxes[1]->Enabled());
    EXPECT_FALSE(boxes[2]->Enabled()) << "a car not in the list stays harmless";
}

TEST(IceMountain, EveryCallMeltsItsTenthEvenWhenCallsOverlapAndItNeverTurnsInsideOut) {
    TestWorld world;
    auto& ice = SceneObject::Create("Ice");
    auto& melt = SceneObject::Create("Script").AddComponent<Lv101_IceMountain>();
    melt.transIceMountain = &ice;
    melt.DoScale();
    world.StepSeconds(0.1);
    melt.DoScale();  // half way through the first melt
    world.StepSeconds(0.25);
    // Read while the second melt is still running, so the scale has to lie strictly between the
    // start and the final 0.8.
    float mid = ice.GetTransform().LocalScale().x;
    EXPECT_LT(mid, 1.0f);
    EXPECT_GT(mid, 0.8f);
    world.StepSeconds(0.6);
    // Each call takes off a fixed 0.1, not a tenth of what is left: two calls give 0.8, where
    // multiplying by 0.9 twice would give 0.81. If the second call dropped the unfinished part of
    // the first, the ice would stop above 0.8.
    EXPECT_NEAR(ice.GetTransform().LocalScale().x, 0.8f, 1e-4);
    EXPECT_NEAR(ice.GetTransform().LocalScale().z, 0.8f, 1e-4);

    // Three melts from 0.15 would reach -0.15, so x and y have to stop at 0; a negative scale
    // would mirror the ice. z starts at 1 and has room for all three steps, ending at 0.7, which
    // shows that each axis is limited on its own.
    ice.GetTransform().SetLocalScale({0.15f, 0.15f, 1});
    for (int i = 0; i < 3; ++i) {
        melt.DoScale();
        world.StepSeconds(0.6);
    }
    Vec3 left = ice.GetTransform().LocalScale();
    EXPECT_EQ(left.x, 0);
    EXPECT_EQ(left.y, 0);
    EXPECT_NEAR(left.z, 0.7f, 1e-4);
}

// The boat level: a bottle of each kind, two drops and the three animations.
struct BoatLevel {
    // Members are initialised in the order they are declared, so the bottle has to come before the
    // two children that name it as their parent.
    SceneObject& bottle = SceneObject::Create("Bottle");
    SceneObject& gyroBottle = SceneObject::Create("GyroBottle", &bottle);
    SceneObject& tiltBottle = SceneObject::Create("TiltBottle", &bottle);
    SceneObject& circle = SceneObject::Create("Circle");
    SceneObject& drop1 = SceneObject::Create("Drop1");
    SceneObject& drop2 = SceneObject::Create("Drop2");
    TweenAnimation& boatRide = SceneObject::Create("Boat").AddComponent<TweenAnimation>();
    Lv103_Boat* boat = nullptr;

    BoatLevel() {
        drop1.SetActive(false);
        drop2.SetActive(false);
        // 600 units in 6 seconds is 100 a second on average. The sailing test takes its loose
        // bounds from this.
        boatRide.endValue = {600, 0, 0};
        boatRide.duration = 6;
        // The ride must not begin by itself, since the tests take movement of the boat as the sign
        // that water is pouring.
        boatRide.autoPlay = false;
        auto& o = SceneObject::Create("Script");
        // The object is switched off while the component is added and its fields are filled, so
        // when it goes active at the end of the constructor, the script starts with every
        // reference in place.
        o.SetActive(false);
        boat = &o.AddComponent<Lv103_Boat>();
        // Only the parent bottle is handed over. The script has to reach the gyroscope and tilt
        // variants from there and leave just one of them active.
        boat->transBottle = &bottle;
        boat->transCircle = &circle;
        boat->transDropWater1 = &drop1;
        boat->transDropWater2 = &drop2;
        boat->animBoat = &boatRide;
        o.SetActive(true);
    }
    float BoatX() { return boatRide.Owner().GetTransform().LocalPosition().x; }
};

TEST(Boat, TheTurnIsMeasuredTheShortWayRoundFromTheStartAttitude) {
    TestWorld world;
    Sensors& sensors = Sensors::Current();
    // The expected turn is start minus now, wrapped to the signed half circle: 10 - 350 = -340
    // becomes 20, and 0 - 200 = -200 becomes 160. A turn of 120 does not pour while 140 does, in
    // either direction, so the size of the turn decides and not its sign.
    struct Case {
        float start, now, turn;
        bool pours;
    };
    for (Case c : {Case{10, 350, 20, false},   // 20 degrees back past 0, not 340
                   Case{350, 20, -30, false},  // and the other way
                   Case{0, 120, -120, false}, Case{0, 200, 160, true}, Case{350, 200, 150, true}, Case{30, 170, -140, true}}) {
        // The yaw is set before the level is built, because the attitude found at the start is the
        // zero for later turns. The first step runs with that yaw, the second with the new one.
        sensors.SetYaw(c.start);
        BoatLevel level;
        world.Step();
        EXPECT_TRUE(level.gyroBottle.ActiveSelf());
        EXPECT_FALSE(level.tiltBottle.ActiveSelf());
        sensors.SetYaw(c.now);
        world.Step();
        EXPECT_NEAR(SignedZ(level.circle), c.turn, 0.05f) << c.start << " -> " << c.now;
        EXPECT_EQ(level.drop2.ActiveSelf(), c.pours) << c.start << " -> " << c.now;
        EXPECT_EQ(level.boat->Pouring(), c.pours);
        // The script is removed before the next case, and the step lets the removal take effect.
        // Otherwise old scripts would go on reacting to the shared sensors.
        level.boat->Owner().Destroy();
        world.Step();
    }
}

TEST(Boat, PouringSailsTheBoatStoppingPausesItAndANewPlayTakesItsOwnStart) {
    TestWorld world;
    Sensors& sensors = Sensors::Current();
    BoatLevel level;
    world.Step();
    EXPECT_TRUE(sensors.GyroscopeEnabled());
    sensors.SetYaw(180);
    world.StepSeconds(1);
    float sailed = level.BoatX();
    EXPECT_GT(sailed, 50);
    // A quarter turn is below the pouring limit, so the water stops and the ride has to pause.
    sensors.SetYaw(90);
    world.StepSeconds(1);
    EXPECT_FALSE(level.drop2.ActiveSelf());
    EXPECT_NEAR(level.BoatX(), sailed, 20) << "paused within a frame of the bottle coming up";
    float paused = level.BoatX();
    world.StepSeconds(1);
    // Exact equality is meant here: a paused ride must not creep at all. The tolerance of 20 above
    // only covers the frames in which the pause takes hold.
    EXPECT_EQ(level.BoatX(), paused);

    // The level starts again with the phone still turned: that is its new start.
    sensors.SetYaw(180);
    // Switching the object off and on stands for replaying the level. The half turn held at that
    // moment becomes the new zero; with the old start kept, the circle would show about 180 and
    // the water would pour at once.
    level.boat->Owner().SetActive(false);
    level.boat->Owner().SetActive(true);
    world.Step(2);
    EXPECT_NEAR(SignedZ(level.circle), 0, 0.05f);
    EXPECT_FALSE(level.drop2.ActiveSelf());
}

TEST(Boat, WithoutAGyroscopeTheTiltBottleIsClampedToItsRange) {
    TestWorld world;
    Sensors& sensors = Sensors::Current();
    // Support is withdrawn before the level is built, so the script already finds no gyroscope
    // when it picks its bottle.
    sensors.SetSupportsGyroscope(false);
    BoatLevel level;
    // The angle is -100 times x, held between 0 and 50: -0.45 gives 45, -0.9 would give 90 and
    // stops at 50, and 0.3 would give -30 and stops at 0. Pouring begins somewhere between 20 and
    // 40 degrees, and it shows on the first drop here, not on the second as with the gyroscope.
    struct Case {
        float x, angle;
        bool pours;
    };
    for (Case c : {Case{-0.2f, 20, false}, Case{-0.4f, 40, true}, Case{-0.45f, 45, true},
                   Case{-0.9f, 50, true},  // past the range: held at its end, still pouring
                   Case{0.3f, 0, false}, Case{-1.7f, 50, true}}) {
        sensors.SetRawAcceleration(Vec3{c.x, 0, -0.9f});
        world.Step();
        EXPECT_FALSE(level.gyroBottle.ActiveSelf());
        EXPECT_TRUE(level.tiltBottle.ActiveSelf());
        EXPECT_NEAR(SignedZ(level.tiltBottle), c.angle, 0.05f) << c.x;
        EXPECT_EQ(level.drop1.ActiveSelf(), c.pours) << c.x;
    }
    EXPECT_FALSE(sensors.GyroscopeEnabled()) << "nothing to turn on";
}

// A shark behind a swimmer, both on authored moves to the right.
struct SharkLevel {
    // Both moves end at x = 1000 after 20 seconds, so at normal speed the shark covers 50 units a
    // second and the swimmer, starting at 100, covers 45.
    TweenAnimation& shark = Swim("Shark", 0);
    TweenAnimation& person = Swim("Person", 100);
    Lv104_Shark* script = nullptr;

    static TweenAnimation& Swim(const char* name, float x) {
        auto& o = SceneObject::Create(name);
        o.GetTransform().SetLocalPosition({x, 0, 0});
        auto& t = o.AddComponent<TweenAnimation>();
        t.endValue = {1000, 0, 0};
        t.duration = 20;
        // With linear easing the position follows directly from the time, so a test can place a
        // swimmer with Goto and work out the gap beforehand.
        t.ease = Ease::Linear;
        // Starting the moves is left to the script; the first shark test checks that both are
        // playing after one step.
        t.autoPlay = false;
        return t;
    }
    SharkLevel() {
        auto& o = SceneObject::Create("Script");
        o.SetActive(false);
        script = &o.AddComponent<Lv104_Shark>();
        script->shark = &shark;
        script->person = &person;
        script->catchDistance = 40;
        o.SetActive(true);
    }
    // The speed-up is read from the running tween's time scale, where 1 is the authored speed and
    // 4 is four times as fast.
    float SharkSpeed() { return shark.GetTween().Core()->timeScale; }
    float PersonSpeed() { return person.GetTween().Core()->timeScale; }
    // The gap is signed and turns negative once the shark has passed the swimmer, so a test of
    // closeness needs its absolute value.
    float Apart() { return person.Owner().GetTransform().Position().x - shark.Owner().GetTransform().Position().x; }
};

TEST(Shark, ItClosesInFastAndEachCloseCallGivesTheSwimmerHalfASecondBurst) {
    TestWorld world;
    SharkLevel level;
    world.Step();
    EXPECT_TRUE(level.shark.IsPlaying());
    EXPECT_TRUE(level.person.IsPlaying());
    EXPECT_EQ(level.SharkSpeed(), 4);
    EXPECT_EQ(level.PersonSpeed(), 1);
    // At fourfold speed the shark gains 200 - 45 = 155 units a second, so the gap falls from 100
    // to 40 in about 0.4 seconds. The limit of 600 frames only keeps a script that never bursts
    // from hanging the test.
    int frames = 0;
    while (!level.script->Bursting() && frames++ < 600) world.Step();
    ASSERT_TRUE(level.script->Bursting());
    EXPECT_EQ(level.SharkSpeed(), 1);
    EXPECT_EQ(level.PersonSpeed(), 4);
    // In the burst the swimmer makes 180 units a second against 50, so 0.3 seconds add about 39 to
    // a gap of roughly 40. The second wait brings the total to 0.6 seconds, just past the half
    // second.
    world.StepSeconds(0.3);
    EXPECT_GT(level.Apart(), 40) << "the burst carries the swimmer out of reach";
    world.StepSeconds(0.3);
    EXPECT_EQ(level.SharkSpeed(), 4) << "half a second after the last close call";
    EXPECT_EQ(level.PersonSpeed(), 1);
}

TEST(Shark, NoBurstPastEightyPercentAndNoneLeftOverWhenTheLevelStartsAgain) {
    TestWorld world;
    SharkLevel level;
    world.Step();
    // This puts the swimmer at 100 + 0.85 * 900 = 865 and the shark at 875. They are well within
    // the catch distance, so only the swimmer's progress can be what holds back the burst.
    level.person.GetTween().Goto(17, true);  // 85 % of the way
    level.shark.GetTween().Goto(17.5f, true);
    world.Step(2);
    ASSERT_LT(std::abs(level.Apart()), 40);
    EXPECT_FALSE(level.script->Bursting());
    EXPECT_EQ(level.SharkSpeed(), 4);

    // Back at the beginning the swimmer is at 100 and the shark at 75. The gap of 25 sets off a
    // burst, now that progress is below the limit.
    level.person.GetTween().Goto(0, true);
    level.shark.GetTween().Goto(1.5f, true);
    world.Step(2);
    ASSERT_TRUE(level.script->Bursting());
    level.script->Owner().SetActive(false);  // the level is left mid-burst and started again
    level.script->Owner().SetActive(true);
    // The two are pulled far apart, 550 against 0, so no new close call can occur. A burst seen
    // after the step could only be left over from before the restart.
    level.person.GetTween().Goto(10, true);
    level.shark.GetTween().Goto(0, true);
    world.Step();
    EXPECT_FALSE(level.script->Bursting());
    EXPECT_EQ(level.SharkSpeed(), 4);
    EXPECT_EQ(level.PersonSpeed(), 1);
}

TEST(Zone, AnEnteringObjectRunsItsOwnNodeAndOneWithoutANodeIsSkipped) {
    TestWorld world;
    auto& zone = SceneObject::Create("Zone");
    zone.AddComponent<BoxCollider2D>().SetTrigger(true);
    zone.AddComponent<Lv_105OnColliderEnter>();
    auto& answer = MakeNode("Answer");
    auto& answered = AddAction(answer, 0);
    answer.Owner().AddComponent<BoxCollider2D>();
    // A kinematic body is not pulled by gravity, so the object stays where the test puts it until
    // it is moved into the zone.
    answer.Owner().AddComponent<Rigidbody2D>().SetBodyType(BodyType2D::Kinematic);
    Live(answer).Owner().GetTransform().SetPosition({5, 0, 0});
    auto& prop = SceneObject::Create("Prop");  // scenery with a collider and no node
    prop.AddComponent<BoxCollider2D>();
    prop.AddComponent<Rigidbody2D>().SetBodyType(BodyType2D::Kinematic);
    prop.GetTransform().SetPosition({-5, 0, 0});
    world.Step(3);
    EXPECT_EQ(answered.Runs, 0);

    // The object without a node goes in first and stays there. The zone has to pass over it and
    // still answer the next one that enters.
    prop.GetTransform().SetPosition({0, 0, 0});
    world.Step(3);
    EXPECT_EQ(answered.Runs, 0);
    answer.Owner().GetTransform().SetPosition({0.2f, 0, 0});
    world.Step(3);
    EXPECT_EQ(answered.Runs, 1);
}

TEST(PingPong, OnTheBatThePointIsWonElseTheBallShootsAwayAndCannotBeDragged) {
    TestWorld world;
    auto& win = MakeNode("Win");
    auto& won = AddAction(win, 0);
    Live(win);
    auto& bat = SceneObject::Create("Bat").AddComponent<TriggerEnterSetup>();
    auto& ballObject = SceneObject::Create("Ball");
    ballObject.AddComponent<CircleCollider2D>();
    auto& body = ballObject.AddComponent<Rigidbody2D>();
    body.mass = 0.01f;
    auto& drag = ballObject.AddComponent<UIDragTrigger>();
    auto& game = SceneObject::Create("Script").AddComponent<Lv109_PingPong>();
    game.batTrigger = &bat;
    game.ncWin = &win;
    game.ball = &body;
    game.ballDrag = &drag;
    world.Step();

    // The contact flag is set by hand, so the outcome depends on the script alone and not on the
    // physics of bat and ball.
    bat.isEnter = true;
    game.StartPingpong();
    world.Step(2);
    EXPECT_EQ(won.Runs, 1);
    // A won point leaves the ball as it was, still draggable and still under gravity. Only a miss
    // changes both.
    EXPECT_TRUE(drag.Enabled());
    EXPECT_EQ(body.gravityScale, 1);

    bat.isEnter = false;
    game.StartPingpong();
    world.Step(3);
    EXPECT_EQ(won.Runs, 1);
    EXPECT_EQ(body.gravityScale, 0);
    EXPECT_FALSE(drag.Enabled());
    Vec2 v = body.Velocity();
    EXPECT_LT(v.y, 0);
    EXPECT_NEAR(v.x, 0, 1e-4);
    world.StepSeconds(1);
    // An unchanged speed after a full second rules out both gravity and a push repeated every
    // frame.
    EXPECT_NEAR(body.Velocity().y, v.y, 1e-3) << "one push, then no gravity";
}

struct Compass {
    SceneObject& pointer = SceneObject::Create("Pointer");
    NodeController& pointed = MakeNode("Pointed");
    // Has to stay below the node in this struct, since its initialiser uses the node.
    TimedAction& found = AddAction(pointed, 0);
    Lv127_Luopan* script = nullptr;
    explicit Compass(float startAngle, float target = 0, float tolerance = 10) {
        // The needle's angle is set before the script goes active, because that angle is the base
        // from which the bearing is turned.
        pointer.GetTransform().SetLocalEulerAngles({0, 0, startAngle});
        Live(pointed);
        auto& o = SceneObject::Create("Luopan");
        o.SetActive(false);
        script = &o.AddComponent<Lv127_Luopan>();
        script->transPointer = &pointer;
        script->ncPointed = &pointed;
        script->targetAngle = target;
        script->tolerance = tolerance;
        o.SetActive(true);
    }
};

TEST(Compass, TurnsOnTheGyroscopeItselfAndKeepsItsBearingInEulerAngles) {
    TestWorld world;
    Sensors& sensors = Sensors::Current();
    // Has to run before any Compass is built; afterwards the gyroscope could already be on and the
    // closing check would prove nothing.
    ASSERT_FALSE(sensors.GyroscopeEnabled()) << "no other level turned it on first";
    // The needle is start minus turn, wrapped: 40 - 300 = -260 becomes 100, and 170 - 340 becomes
    // -170.
    struct Case {
        float start, turn, needle;
    };
    for (Case c : {Case{90, 0, 90}, Case{90, 30, 60}, Case{40, 300, 100}, Case{-20, 10, -30}, Case{170, 340, -170}}) {
        sensors.SetYaw(0);
        // Even taken the short way round, as 140, this target is at least 30 degrees from every
        // angle in the table, outside the tolerance of 10.
        Compass compass(c.start, 500);  // a target it never meets
        world.Step();
        sensors.SetYaw(c.turn);
        world.Step();
        EXPECT_NEAR(SignedZ(compass.pointer), c.needle, 0.05f) << c.start << " turned " << c.turn;
        compass.script->Owner().Destroy();
        world.Step();
    }
    EXPECT_TRUE(sensors.GyroscopeEnabled());
}

TEST(Compass, PointingIsJudgedTheShortWayRoundOnceAndStopHoldsUntilTheLevelStartsAgain) {
    TestWorld world;
    Sensors& sensors = Sensors::Current();
    Compass compass(60, 355, 10);
    world.Step();
    sensors.SetYaw(30);  // needle at 30: 35 past the mark
    world.Step(2);
    EXPECT_EQ(compass.found.Runs, 0);
    sensors.SetYaw(67);  // needle at -7, that is 353: two short of the mark, not 360 away
    world.Step(2);
    EXPECT_EQ(compass.found.Runs, 1);
    // The needle is now at 0, only 5 from the mark and still within tolerance, so the node would
    // run again if the script did not remember its answer.
    sensors.SetYaw(60);
    world.Step(2);
    EXPECT_EQ(compass.found.Runs, 1) << "once";

    compass.script->Stop();
    // A running script would swing the needle back to 60 here. This yaw is also the one in force
    // at the restart below, so it becomes the new zero: turning on to 90 gives 0 - 90 = -90.
    sensors.SetYaw(0);
    world.Step(2);
    EXPECT_NEAR(SignedZ(compass.pointer), 0, 0.05f) << "held where it was stopped";
    compass.script->Owner().SetActive(false);
    compass.script->Owner().SetActive(true);
    sensors.SetYaw(90);
    world.Step(2);
    EXPECT_FALSE(compass.script->Stopped());
    EXPECT_NEAR(SignedZ(compass.pointer), -90, 0.05f) << "runs again from the angle it was left at";
}

TEST(Compass, WithoutAGyroscopeTheTiltIsClampedIntoItsRange) {
    TestWorld world;
    Sensors& sensors = Sensors::Current();
    sensors.SetSupportsGyroscope(false);
    // Start and target are both 0, and the reading of 0.4 is clamped to exactly 0. The needle
    // therefore does rest on the mark, and the node still must not run.
    Compass compass(0, 0);
    for (auto [x, angle] : {std::pair{-0.3f, 30.0f}, {-0.8f, 50.0f}, {0.4f, 0.0f}, {-0.5f, 50.0f}}) {
        sensors.SetRawAcceleration(Vec3{x, 0, -0.9f});
        world.Step();
        EXPECT_NEAR(SignedZ(compass.pointer), angle, 0.05f) << x;
    }
    EXPECT_EQ(compass.found.Runs, 0) << "a swaying needle resting on north by chance is no answer";
}

TEST(ShootSun, ADraggedArrowSticksInWhatItHitsAndEveryHitPunches) {
    TestWorld world;
    auto& sun = SceneObject::Create("Sun");
    auto& sunBox = sun.AddComponent<BoxCollider2D>();
    sun.GetTransform().SetPosition({300, 500, 0});
    auto& cloud = SceneObject::Create("Cloud");
    auto& cloudBox = cloud.AddComponent<BoxCollider2D>();
    auto& arrow = SceneObject::Create("Arrow");
    auto& head = SceneObject::Create("Head", &arrow);
    head.GetTransform().SetLocalPosition({0, 40, 0});
    auto& drag = arrow.AddComponent<UIDragTriggerLocal>();
    auto& shoot = arrow.AddComponent<Lv138_ShootSun>();
    shoot.transTarget = &head;
    shoot.drag = &drag;
    world.Step();

    // The callback is called directly, so no body or real overlap is needed. What it does beyond
    // the punch depends on whether the arrow is being dragged.
    shoot.OnTriggerEnter2D(cloudBox);  // lying still: it only shakes what it touches
    EXPECT_EQ(head.Parent(), &arrow);
    EXPECT_TRUE(arrow.ActiveSelf());
    world.StepSeconds(0.1);
    EXPECT_NE(cloud.GetTransform().LocalScale(), (Vec3{1, 1, 1}));
    world.StepSeconds(0.5);
    // The punch has to end at exactly the original scale, otherwise repeated hits would slowly
    // change the size of the target.
    EXPECT_EQ(cloud.GetTransform().LocalScale(), (Vec3{1, 1, 1}));

    drag.isDragging = true;
    shoot.OnTriggerEnter2D(sunBox);
    EXPECT_EQ(head.Parent(), &sun);
    // The head's own offset of 40 is dropped, so it sits at the centre of what it hit.
    EXPECT_EQ(head.GetTransform().LocalPosition(), Vec3{});
    // The arrow object is switched off after a hit. The head stays visible only because it now
    // hangs under the sun; as a child of the arrow it would vanish too.
    EXPECT_FALSE(arrow.ActiveSelf());
    EXPECT_TRUE(head.ActiveInHierarchy()) << "the arrow stays in the sun";
    // The sun's punch has to run to its end even though the arrow that caused it is already
    // inactive.
    world.StepSeconds(0.1);
    EXPECT_NE(sun.GetTransform().LocalScale(), (Vec3{1, 1, 1}));
    world.StepSeconds(0.5);
    EXPECT_EQ(sun.GetTransform().LocalScale(), (Vec3{1, 1, 1}));
}

}  // namespace
}  // namespace pelomir::testing
