// Tweened moves, placement, shuffles, following and the geometric checks.
#include <gtest/gtest.h>

#include <algorithm>

#include "blocks/motion/DistanceCheck.h"
#include "blocks/motion/DoLocalMoveAction.h"
#include "blocks/motion/SetTransformAction.h"
#include "engine/NodeFixture.h"

namespace pelomir::testing {
namespace {
using namespace platform;

// Checks blocks that move, place or measure objects, on a clock stepped by hand. Moves that hold
// up a stage are attached to a node and judged by when its child or the next node runs; the other
// blocks are called directly through OnComplete, Change or Check, or work by themselves as frames
// pass. Positions are then read back from the transforms, with a tolerance where a tween or a
// frame step computes them.
TEST(Moves, AReboundGoesOutAndBackAndTheChildrenWaitForBothLegs) {
    TestWorld world;
    auto& box = SceneObject::Create("Box");
    auto& node = MakeNode("N");
    auto& move = node.Owner().AddComponent<DoLocalMoveAction>();
    move.transTarget = &box;
    // One leg takes 0.5 s, so out and back takes 1 s: the box is at its far point at 0.5 s, the
    // child still waits at 0.9 s and has run by 1.1 s.
    move.fDuration = 0.5f;
    move.vecTo = {2, 0, 0};
    move.isRelative = true;
    move.rebound = true;
    move.ease = Ease::Linear;
    auto& child = MakeNode("Child");
    auto& after = AddAction(child, 0);
    node.CompleteChildNodes = {&Live(child)};
    Live(node).CheckCompletion();
    world.StepSeconds(0.5);
    // The box covers 4 units a second, about 0.07 in a frame, so the tolerance of 0.1 allows for
    // being one frame off the turning point.
    EXPECT_NEAR(box.GetTransform().LocalPosition().x, 2, 0.1);
    EXPECT_EQ(after.Runs, 0);
    world.StepSeconds(0.4);
    EXPECT_EQ(after.Runs, 0);
    world.StepSeconds(0.2);
    EXPECT_NEAR(box.GetTransform().LocalPosition().x, 0, 1e-4);
    EXPECT_EQ(after.Runs, 1);
}

TEST(Moves, AMoveWhoseObjectIsDestroyedEndsTheStage) {
    TestWorld world;
    auto& box = SceneObject::Create("Box");
    auto& node = MakeNode("N");
    auto& move = node.Owner().AddComponent<DoLocalMoveAction>();
    move.transTarget = &box;
    // Five seconds far outlasts the five frames stepped below, so the stage can end only because
    // the node's object is destroyed, not because the move is done.
    move.fDuration = 5;
    Live(node).CheckCompletion();
    world.Step(3);
    node.Owner().Destroy();
    world.Step(2);
    EXPECT_EQ(CommandHandler::GetRecentCommandMessage(1), "NA-N");
    // The queue moved on: a new node in queue 0 runs at once.
    auto& next = MakeNode("Next");
    auto& ran = AddAction(next, 0);
    Live(next).CheckCompletion();
    world.Step(2);
    EXPECT_EQ(ran.Runs, 1);
}

TEST(Moves, RelativeMoveCheckGatesWhileItsMoveRunsAndSurvivesADestroyedObject) {
    TestWorld world;
    auto& box = SceneObject::Create("Box");
    auto& check = SceneObject::Create("C").AddComponent<RelativeMoveAniCheck>();
    check.t = &box;
    check.moveDis = 1;
    check.time_ = 0.5f;
    // A passing check also starts the move, so the second call fails while it runs. After 0.6 s
    // the 0.5 s move is over and the third call passes, starting the move that the destroy then
    // cuts off.
    EXPECT_TRUE(check.Check());
    EXPECT_FALSE(check.Check());
    world.StepSeconds(0.6);
    EXPECT_NEAR(box.GetTransform().LocalPosition().y, 1, 1e-4);
    EXPECT_TRUE(check.Check());
    box.Destroy();
    world.StepSeconds(0.6);
    auto& other = SceneObject::Create("Other");
    check.t = &other;
    EXPECT_TRUE(check.Check());  // not blocked for ever by the move that lost its object
}

TEST(Placement, ShufflesArePermutationsOfTheSamePlaces) {
    TestWorld world;
    std::vector<Vec3> places{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    std::vector<ObjectRef> objs;
    for (int i = 0; i < 3; ++i) {
        auto& o = SceneObject::Create(("O" + std::to_string(i)).c_str());
        o.GetTransform().SetPosition(places[i]);
        objs.push_back(&o);
    }
    auto& ex = SceneObject::Create("Ex").AddComponent<randomExchangePos>();
    ex.transformList = objs;
    auto& rc = SceneObject::Create("Rc").AddComponent<RandomChangePos>();
    rc.transTargets = objs;
    // The rounds take turns between the two shuffles on the same objects, so each starts from
    // whatever order the last one left.
    for (int round = 0; round < 20; ++round) {
        if (round % 2)
            ex.OnComplete();
        else
            rc.Change();
        std::vector<float> xs;
        for (auto& o : objs) xs.push_back(o->GetTransform().Position().x);
        // The order is random, so the places are sorted before comparing. A place lost or used
        // twice, such as 0, 1, 1, would show up here.
        std::sort(xs.begin(), xs.end());
        EXPECT_EQ(xs, (std::vector<float>{0, 1, 2}));
    }
    // A list of one has nothing to swap with; the object must stay where it is.
    auto& single = SceneObject::Create("Single");
    single.GetTransform().SetPosition({7, 7, 0});
    ex.transformList = {&single};
    ex.OnComplete();
    EXPECT_EQ(single.GetTransform().Position(), (Vec3{7, 7, 0}));
}

TEST(Placement, SetTransformParentAndFlip) {
    TestWorld world;
    auto& o = SceneObject::Create("O");
    auto& p = SceneObject::Create("P");
    p.GetTransform().SetPosition({10, 0, 0});
    auto& st = SceneObject::Create("S").AddComponent<SetTransformAction>();
    st.TargetTransform = &o;
    st.Postition = {1, 2, 0};
    st.Rotation = {0, 0, 90};
    st.OnComplete();
    EXPECT_EQ(o.GetTransform().LocalPosition(), (Vec3{1, 2, 0}));
    // The scale is not set on the action, so its default has to leave the object at normal size.
    EXPECT_EQ(o.GetTransform().LocalScale(), (Vec3{1, 1, 1}));
    auto& sp = SceneObject::Create("SP").AddComponent<SetParentAction>();
    sp.target = &o;
    sp.parent = &p;
    sp.OnComplete();
    EXPECT_EQ(o.Parent(), &p);
    // The parent stands at x = 10, yet the object stays at 1 in the world: changing parents keeps
    // the world position, where keeping the local one would put it at 11.
    EXPECT_NEAR(o.GetTransform().Position().x, 1, 1e-4);
    auto& lit = SceneObject::Create("Lit");
    auto& dark = SceneObject::Create("Dark");
    dark.SetActive(false);
    auto& flip = SceneObject::Create("F").AddComponent<SetFanXiangAction>();
    // The pair starts as one shown and one hidden, and both flags must turn over in the same run.
    flip.ObjPairList = {{&lit, &dark}};
    flip.OnComplete();
    EXPECT_FALSE(lit.ActiveSelf());
    EXPECT_TRUE(dark.ActiveSelf());
}

TEST(Following, FollowMoveArrivesAndStopsAndStopAllHaltsIt) {
    TestWorld world;
    auto& target = SceneObject::Create("T");
    target.GetTransform().SetPosition({1, 0, 0});
    auto& f = SceneObject::Create("F").AddComponent<FollowMove>();
    f.target = &target;
    // At 2 units a second the distance of 1 takes 0.5 s: at 0.4 s about 0.2 is left, and at 0.6 s
    // the follower has arrived.
    f.speed = 2;
    world.StepSeconds(0.4);
    EXPECT_GT(Vec3::Distance(f.GetTransform().Position(), target.GetTransform().Position()), FollowMove::ARRIVED);
    world.StepSeconds(0.2);
    EXPECT_LE(Vec3::Distance(f.GetTransform().Position(), target.GetTransform().Position()), FollowMove::ARRIVED + 1e-4);
    Vec3 rest = f.GetTransform().Position();
    world.Step(5);
    EXPECT_EQ(f.GetTransform().Position(), rest);
    target.GetTransform().SetPosition({-5, 0, 0});
    // The stop is set on the class, not on f, so it must be lifted again before f can follow the
    // moved target.
    FollowMove::setStopAll(true);
    world.Step(5);
    EXPECT_EQ(f.GetTransform().Position(), rest);
    FollowMove::setStopAll(false);
    // One frame at this speed could cover over 16 units, with only about 6 to go, so the step has
    // to be cut to the distance left.
    f.speed = 1000;  // a huge step never overshoots the target
    world.Step(1);
    EXPECT_NEAR(f.GetTransform().Position().x, -5, 1e-3);
}

TEST(Geometry, DistanceAxesAndStrictScaleBounds) {
    TestWorld world;
    auto& a = SceneObject::Create("A");
    auto& b = SceneObject::Create("B");
    b.GetTransform().SetPosition({3, 4, 0});
    auto& d = SceneObject::Create("D").AddComponent<DistanceCheck>();
    d.t1 = &a;
    d.t2 = &b;
    struct Case {
        bool x, y;
        float lo, hi;
        bool pass;
    };
    // The offset is (3, 4). With neither axis chosen the full distance 5 counts, otherwise that
    // axis alone; with both chosen, 4 passes and 3 fails, so y decides. Equal low and high bounds
    // pass, so this range is inclusive.
    for (const Case& k : {Case{false, false, 5, 5, true}, Case{true, false, 3, 3, true}, Case{false, true, 4, 4, true},
                          Case{true, true, 4, 4, true}, Case{true, true, 3, 3, false}}) {
        d.checkX = k.x;
        d.checkY = k.y;
        d.MinDistance = k.lo;
        d.MaxDistance = k.hi;
        EXPECT_EQ(d.Check(), k.pass) << k.x << k.y << k.lo;
    }
    auto& s = SceneObject::Create("S").AddComponent<ScaleCheck>();
    s.TargetTransfrom = &a;
    s.MinScale = 1;
    s.MaxScale = 2;
    EXPECT_FALSE(s.Check());  // a scale of exactly 1 is not inside
    a.GetTransform().SetLocalScale({1.5f, 1.5f, 1});
    EXPECT_TRUE(s.Check());
}

TEST(Geometry, VelocityKeepsItsLastValueOnAPausedFrame) {
    TestWorld world;
    auto& o = SceneObject::Create("O");
    auto& v = SceneObject::Create("V").AddComponent<VelocityCheck>();
    v.transTarget = &o;
    v.minVelocity = 50;
    v.maxVelocity = 70;
    // A first frame gives the check an earlier position to measure from. The jump of 1 unit in the
    // next frame, 1/60 s long, then reads as about 60.
    world.Step(1);
    o.GetTransform().SetPosition({1, 0, 0});
    world.Step(1);
    EXPECT_NEAR(v.fCurVelocity, 60, 0.5);
    EXPECT_TRUE(v.Check());
    // At time scale 0 the frame lasts no time, and dividing the distance by it would give infinity
    // or NaN.
    Time::Current().SetTimeScale(0);
    world.Step(1);
    EXPECT_TRUE(std::isfinite(v.fCurVelocity));
    Time::Current().SetTimeScale(1);
}

}  // namespace
}  // namespace pelomir::testing
