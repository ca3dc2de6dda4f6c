/*
 * Runs sequences of tweens inside a simulated world and checks where the values land. Box supplies
 * linear tweens over two plain floats, a Sequence arranges them in time, and stepping the
 * TestWorld in fixed frames moves them. The cases cover placement, loops, killing, a child whose
 * target dies, and playing backwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenObservable.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;
using namespace pelomir::platform::tween;
using pelomir::testing::TestWorld;

namespace {
// The tween lambdas hold this, so a Box must stay at its address while its tweens run. Linear
// easing keeps the expected values easy to work out.
struct Box {
    SceneObject& obj;
    float x = 0, y = 0;
    explicit Box(TestWorld& w) : obj(w.Create("Box")) {}
    Tween X(float end, float d) {
        return tween::To<float>(&obj, [this] { return x; }, [this](float v) { x = v; }, end, d).SetEase(Ease::Linear);
    }
    Tween Y(float end, float d) {
        return tween::To<float>(&obj, [this] { return y; }, [this](float v) { y = v; }, end, d).SetEase(Ease::Linear);
    }
};
}  // namespace

TEST(Sequence, AppendJoinInsertIntervalsAndCallbacks) {
    TestWorld w;
    Box b(w);
    std::vector<std::string> log;
    auto note = [&](const char* s) { return [&log, s] { log.push_back(s); }; };
    Sequence s;
    // Append moves the end of the sequence, while Join starts together with the tween before it
    // and InsertCallback uses an absolute time. The total is therefore 1 + 0.5 + 1 = 2.5 s.
    s.AppendCallback(note("begin"))
        .Append(b.X(1, 1))           // 0..1
        .Join(b.Y(2, 0.5f))          // 0..0.5
        .AppendInterval(0.5f)        // 1..1.5
        .AppendCallback(note("after interval"))
        .Append(b.X(3, 1).SetRelative())  // 1.5..2.5, starts from x = 1
        .InsertCallback(0.5f, note("half"));
    s.OnComplete(note("done"));
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
    w.StepSeconds(0.5, 0.1f);
    EXPECT_NEAR(b.x, 0.5f, 1e-4f);
    EXPECT_EQ(b.y, 2.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "half"}));
    w.StepSeconds(1.0, 0.1f);
    EXPECT_EQ(b.x, 1.0f);
    EXPECT_EQ(log.back(), "after interval");
    // The relative child adds 3 to the 1 it finds when it starts, so it ends at 4.
    w.StepSeconds(1.1, 0.1f);
    EXPECT_EQ(b.x, 4.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "half", "after interval", "done"}));
    EXPECT_FALSE(s.IsActive());
}

TEST(Sequence, LoopsRestartAndYoyoLandExactly) {
    struct Case {
        LoopType type;
        int loops;
        float x;
    } cases[] = {{LoopType::Restart, 2, 2.0f}, {LoopType::Yoyo, 2, 0.0f}, {LoopType::Yoyo, 3, 2.0f}};
    // One pass takes 0.6 s and ends at 2. A yoyo runs every second pass backwards, so two passes
    // end at 0 and three at 2.
    for (auto& c : cases) {
        TestWorld w;
        Box b(w);
        int callbacks = 0;
        Sequence s;
        s.Append(b.X(1, 0.3f)).Append(b.X(2, 0.3f)).AppendCallback([&] { ++callbacks; });
        s.SetLoops(c.loops, c.type);
        w.StepSeconds(0.6 * c.loops + 0.2, 1 / 60.0f);
        EXPECT_EQ(b.x, c.x) << static_cast<int>(c.type) << " x" << c.loops;
        EXPECT_FALSE(s.IsActive());
        if (c.type == LoopType::Restart) {
            EXPECT_EQ(callbacks, c.loops);
        }
    }
}

TEST(Sequence, KillStopsChildrenAndAwaitingItWorks) {
    TestWorld w;
    Box b(w);
    Sequence s;
    int killed = 0;
    s.Append(b.X(1, 1).OnKill([&] { ++killed; }));
    bool done = false;
    // With true, a kill also completes the observable, so a waiter is released although the
    // sequence never finished.
    auto d = ToObservable(s, true).SubscribeCompleted([&] { done = true; });
    w.Step(2, 0.1f);
    s.Kill();
    float x = b.x;
    w.Step(5, 0.1f);
    EXPECT_EQ(b.x, x);
    EXPECT_EQ(killed, 1);
    EXPECT_TRUE(done);
}

TEST(Sequence, ChildWhoseTargetDiesIsSkippedTheRestGoesOn) {
    TestWorld w;
    Box a(w), b(w);
    Sequence s;
    s.Append(a.X(1, 0.2f)).Append(b.X(1, 0.2f));
    a.obj.Destroy();
    w.StepSeconds(0.5, 0.1f);
    EXPECT_EQ(b.x, 1.0f);
    EXPECT_TRUE(s.IsComplete());
}

TEST(Sequence, PlaysBackwardsToTheStartOfEveryChild) {
    TestWorld w;
    Box b(w);
    Sequence s;
    s.Append(b.X(1, 0.5f)).Append(b.X(3, 0.5f)).Join(b.Y(5, 0.25f));
    // Without this the sequence would be killed on completion and could not be played backwards.
    s.SetAutoKill(false);
    w.StepSeconds(1.1, 0.1f);
    EXPECT_EQ(b.x, 3.0f);
    EXPECT_EQ(b.y, 5.0f);
    s.PlayBackwards();
    w.StepSeconds(0.4, 0.1f);  // back inside the second leg
    // The second leg runs from 1 to 3 over 0.5..1 s. Going back 0.4 s from the end gives time 0.6,
    // so x = 1 + 2 * 0.1 / 0.5 = 1.4.
    EXPECT_NEAR(b.x, 1.4f, 1e-4f);
    w.StepSeconds(1.0, 0.1f);
    EXPECT_EQ(b.x, 0.0f);  // the first tween's start wins over the second's
    EXPECT_EQ(b.y, 0.0f);
    EXPECT_FALSE(s.IsPlaying());
    s.Restart();
    w.StepSeconds(1.1, 0.1f);
    EXPECT_EQ(b.x, 3.0f);
}
