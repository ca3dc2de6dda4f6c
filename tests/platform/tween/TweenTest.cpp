/*
 * Tests single tweens from creation to their end: landing values, timing, playback control,
 * callbacks, killing, and the transform and colour helpers. Most tests make a Prop, start a tween
 * on its float, step a TestWorld by fixed frames and compare the float, the handle's state or a
 * log of callbacks. A tween is registered with the current TweenManager when it is made, but moves
 * only when the world steps or a control call such as Goto or Complete places it. End values are
 * compared with equality, since a finished tween must not keep rounding errors.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenObservable.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;
using namespace pelomir::platform::tween;
using pelomir::testing::TestWorld;

namespace {
// A float property with a scene object as its tween target.
struct Prop {
    TestWorld& w;
    SceneObject& obj;
    float x = 0;
    // Counts setter calls, which shows whether a tween wrote at all, even when the value stayed
    // the same.
    int sets = 0;
    explicit Prop(TestWorld& world, float start = 0) : w(world), obj(world.Create("Prop")), x(start) {}
    // The lambdas hold this, so the Prop must neither move nor die while its tweens can still run.
    Tween To(float end, float duration) {
        return tween::To<float>(&obj, [this] { return x; }, [this](float v) {
            x = v;
            ++sets;
        }, end, duration);
    }
};
}  // namespace

TEST(Tween, LandsExactlyOnTheEndValue) {
    struct Case {
        float start, end, duration, dt;
        Ease ease;
        int loops;
        LoopType type;
        float expected;
    } cases[] = {
        {0.1f, 0.7f, 0.5f, 1 / 60.0f, Ease::Linear, 1, LoopType::Restart, 0.7f},
        {0.1f, 0.7f, 0.3f, 0.07f, Ease::OutBack, 1, LoopType::Restart, 0.7f},
        {-3.3f, 12.9f, 1.0f, 1 / 30.0f, Ease::InOutElastic, 1, LoopType::Restart, 12.9f},
        {0.1f, 0.7f, 0.2f, 1 / 60.0f, Ease::InOutSine, 3, LoopType::Restart, 0.7f},
        {0.1f, 0.7f, 0.2f, 1 / 60.0f, Ease::InOutSine, 2, LoopType::Yoyo, 0.1f},
        {0.1f, 0.7f, 0.2f, 1 / 60.0f, Ease::InOutSine, 3, LoopType::Yoyo, 0.7f},
        {1.0f, 1.3f, 0.25f, 0.1f, Ease::OutQuad, 4, LoopType::Incremental, 1.0f + (1.3f - 1.0f) * 4},
        {5.0f, 5.0f, 0.0f, 1 / 60.0f, Ease::Linear, 1, LoopType::Restart, 5.0f},
        {0.0f, 2.0f, 0.0f, 1 / 60.0f, Ease::Linear, 1, LoopType::Restart, 2.0f},
    };
    // The rows mix frame lengths that do not divide the duration with curves that overshoot. An
    // even yoyo count ends at the start value, an odd one at the end value. Incremental moves on
    // by the same distance in each loop: 1.0 + 0.3 * 4 = 2.2.
    for (auto& c : cases) {
        TestWorld w;
        Prop p(w, c.start);
        int steps = 0, done = 0;
        p.To(c.end, c.duration).SetEase(c.ease).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; }).OnComplete([&] {
            ++done;
        });
        // The extra 0.2 s absorbs rounding in the frame count and gives the zero-duration rows
        // some frames to run in.
        w.StepSeconds(c.duration * c.loops + 0.2, c.dt);
        EXPECT_EQ(p.x, c.expected) << EaseName(c.ease) << " loops " << c.loops;
        // A step completes once per loop, the last one included, and a tween of zero duration
        // still reports its single step.
        EXPECT_EQ(steps, c.loops);
        EXPECT_EQ(done, 1);
        // A finished tween must also leave the manager, otherwise dead tweens would pile up.
        EXPECT_EQ(TweenManager::Current().ActiveCount(), 0u);
    }
}

TEST(Tween, StartsNextFrameReadsStartAfterDelayAndTakesItsDuration) {
    TestWorld w;
    Prop p(w, 1);
    std::vector<std::string> log;
    auto t = p.To(3, 0.5f).SetDelay(0.25f).SetEase(Ease::Linear).OnStart([&] { log.push_back("start " + std::to_string(p.x)); });
    // Making the tween writes nothing; the first setter call comes with a later frame.
    EXPECT_EQ(p.sets, 0);
    p.x = 2;  // changed during the delay: the tween starts from here
    w.StepSeconds(0.25, 0.05f);
    EXPECT_EQ(log, std::vector<std::string>{"start 2.000000"});
    // Five frames are 0.25 s, half of the duration, so x = 2 + (3 - 2) * 0.5 = 2.5. The delay is
    // not taken out of the duration.
    w.Step(5, 0.05f);
    EXPECT_NEAR(p.x, 2.5f, 1e-5f);
    EXPECT_TRUE(t.IsPlaying());
    w.Step(5, 0.05f);
    EXPECT_EQ(p.x, 3.0f);
    // The handle still reports completion after the tween itself has been killed.
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsActive());  // killed on completion
}

TEST(Tween, RelativeFromAndSpeedBased) {
    TestWorld w;
    Prop rel(w, 10), from(w, 10), speed(w, 0);
    // Relative means the end is an offset from the start: 10 + 5 = 15.
    rel.To(5, 1).SetRelative();
    // From swaps the roles: 4 becomes the start, and the value found on creation, 10, becomes the
    // end.
    tween::From<float>(&from.obj, [&] { return from.x; }, [&](float v) { from.x = v; }, 4.0f, 1);
    EXPECT_EQ(from.x, 4.0f);  // jumps to the start at once
    // With SetSpeedBased the second argument is a speed, so the time follows from the distance: 6
    // / 2 = 3 s.
    auto s = speed.To(6, 2).SetSpeedBased().SetEase(Ease::Linear);  // 2 units per second: 3 s
    w.StepSeconds(1.5, 0.1f);
    EXPECT_EQ(rel.x, 15.0f);
    EXPECT_EQ(from.x, 10.0f);
    EXPECT_NEAR(speed.x, 3.0f, 1e-4f);
    w.StepSeconds(1.5, 0.1f);
    EXPECT_EQ(speed.x, 6.0f);
}

TEST(Tween, TimeScales) {
    struct Case {
        float gameScale, tweenScale;
        bool ignoreGameScale;
        double secondsToFinish;
    } cases[] = {
        {1, 1, false, 1}, {0.5f, 1, false, 2}, {0.5f, 1, true, 1}, {1, 2, false, 0.5}, {0, 1, true, 1},
    };
    for (auto& c : cases) {
        TestWorld w;
        w.GetTime().SetTimeScale(c.gameScale);
        Prop p(w, 0);
        auto t = p.To(1, 1).SetTimeScale(c.tweenScale).SetIgnoreTimeScale(c.ignoreGameScale);
        // Stops one frame early, so that the next frame has to be the finishing one. At game scale
        // 0.5 the tween needs 2 s, or 20 frames: 19 here and one below. Adding 0.5 rounds to the
        // nearest whole number before the cast. The row with game scale 0 shows that a tween
        // ignoring it runs on while the game stands still.
        w.Step(static_cast<int>(c.secondsToFinish * 10 + 0.5) - 1, 0.1f);
        EXPECT_FALSE(t.IsComplete()) << c.gameScale << " " << c.tweenScale;
        w.Step(1, 0.1f);
        EXPECT_TRUE(t.IsComplete()) << c.gameScale << " " << c.tweenScale;
    }
}

TEST(Tween, PlaybackControls) {
    TestWorld w;
    Prop p(w, 0);
    // Auto kill is off because the controls below are used after the tween has completed.
    auto t = p.To(10, 1).SetEase(Ease::Linear).SetAutoKill(false);
    w.StepSeconds(0.5, 0.1f);
    EXPECT_NEAR(p.x, 5, 1e-4f);
    t.Pause();
    w.Step(3, 0.1f);
    EXPECT_NEAR(p.x, 5, 1e-4f);
    t.Play();
    w.StepSeconds(0.6, 0.1f);
    EXPECT_EQ(p.x, 10);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_TRUE(t.IsActive());  // kept: no auto kill

    t.PlayBackwards();  // all the way back, then it stops at the start
    w.StepSeconds(1.5, 0.1f);
    EXPECT_EQ(p.x, 0);
    EXPECT_FALSE(t.IsPlaying());

    // Goto writes the value at once, without a frame, and does not start a stopped tween.
    t.Goto(0.25f);
    EXPECT_NEAR(p.x, 2.5f, 1e-4f);
    EXPECT_FALSE(t.IsPlaying());
    // Restart and Rewind both put the start value back immediately, but only Restart goes on
    // playing.
    t.Restart();
    EXPECT_EQ(p.x, 0);
    w.Step(1, 0.1f);
    EXPECT_NEAR(p.x, 1, 1e-4f);
    t.Rewind();
    EXPECT_EQ(p.x, 0);
    EXPECT_FALSE(t.IsPlaying());
    // Complete works from the paused state too and jumps straight to the end value.
    t.Complete();
    EXPECT_EQ(p.x, 10);
}

TEST(Tween, CallbacksInOrderAndKillWithOrWithoutCompleting) {
    struct Case {
        bool complete;
        const char* expected;
        float value;
    } cases[] = {{false, "start update kill", 0.25f}, {true, "start update complete kill", 1.0f}};
    for (auto& c : cases) {
        TestWorld w;
        Prop p(w, 0);
        std::string log;
        // Builds a callback that appends one word, with a space before it unless the log is empty.
        auto add = [&](const char* s) { return [&log, s] { log += (log.empty() ? "" : " ") + std::string(s); }; };
        auto t = p.To(1, 1).SetEase(Ease::Linear).OnStart(add("start")).OnUpdate(add("update")).OnComplete(add("complete")).OnKill(add("kill"));
        w.Step(1, 0.25f);
        // After one frame x is 0.25. A plain kill leaves it there, while a completing kill jumps
        // to 1 and reports complete before kill, with no further update. The frames that follow
        // prove that nothing fires afterwards.
        t.Kill(c.complete);
        w.Step(5, 0.25f);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(p.x, c.value);
    }
}

TEST(Tween, InfiniteLoopsRunUntilKilledAndACallbackMayKillItsOwnTween) {
    TestWorld w;
    Prop p(w, 0);
    int loops = 0;
    // A loop count of -1 never ends by itself. The handle is stored first because the callback
    // below refers to it.
    Tween t = p.To(1, 0.2f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::Linear);
    t.OnStepComplete([&] {
        if (++loops == 5) t.Kill();
    });
    // Five legs of 0.2 s take 1 s, so the other 2 s would raise the count if the kill had not
    // worked. The legs end at 1, 0, 1, 0, 1.
    w.StepSeconds(3, 0.1f);
    EXPECT_EQ(loops, 5);
    EXPECT_EQ(p.x, 1.0f);  // fifth leg ends at the end value
    EXPECT_FALSE(t.IsActive());
}

TEST(Tween, DestroyedTargetKillsItsTweenQuietly) {
    TestWorld w;
    auto p = std::make_unique<Prop>(w, 0);
    int callbacks = 0;
    // All three callbacks share one counter, so a count of 2 means that neither complete nor kill
    // was reported.
    auto t = p->To(1, 1).OnUpdate([&] { ++callbacks; }).OnComplete([&] { ++callbacks; }).OnKill([&] { ++callbacks; });
    bool ended = false;
    // The observable still ends, so code waiting for the tween does not hang when its target is
    // destroyed.
    auto d = ToObservable(t, true).SubscribeCompleted([&] { ended = true; });
    w.Step(1, 0.1f);
    int sets = p->sets;
    // Destroy takes effect at the end of the next frame, so the tween writes once more. That is
    // the one extra set expected below.
    p->obj.Destroy();
    w.Step(1, 0.1f);  // destroyed at the end of this frame
    w.Step(3, 0.1f);
    EXPECT_EQ(callbacks, 2);  // the updates of the two frames before the destroy
    EXPECT_EQ(p->sets, sets + 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(ended);
}

TEST(Tween, KillAllTweensOfATarget) {
    TestWorld w;
    Prop a(w), b(w);
    auto t1 = a.To(1, 1), t2 = a.To(2, 1), t3 = b.To(3, 1);
    EXPECT_EQ(TweenManager::Current().CountOf(&a.obj), 2);
    // Kill by target returns how many tweens it ended. The first writes 1 and the second then
    // writes 2, and tweens of other targets are left alone.
    EXPECT_EQ(Kill(&a.obj, true), 2);
    EXPECT_FALSE(t1.IsActive() || t2.IsActive());
    EXPECT_TRUE(t3.IsActive());
    EXPECT_EQ(a.x, 2.0f);  // both jumped to their ends, the later last
}

TEST(Tween, ToObservableCompletesWithTheTween) {
    TestWorld w;
    Prop p(w);
    auto t = p.To(1, 0.3f);
    auto killed = p.To(1, 5);
    auto killedQuiet = p.To(1, 5);
    std::string log;
    auto d1 = ToObservable(t).Subscribe([&] { log += "value "; }, [&] { log += "done "; });
    auto d2 = ToObservable(killed, true).SubscribeCompleted([&] { log += "killed "; });
    auto d3 = ToObservable(killedQuiet).SubscribeCompleted([&] { log += "never "; });
    // This kill is reported during the call, before any frame runs, so its word comes first in the
    // log. The quiet one, made without the flag, never completes its observable.
    killed.Kill();
    killedQuiet.Kill();
    w.StepSeconds(0.4, 0.1f);
    // Subscribing after the tween has finished completes at once, so a late waiter is not stuck.
    auto late = ToObservable(t).SubscribeCompleted([&] { log += "late"; });
    EXPECT_EQ(log, "killed value done late");
}

TEST(Tween, TransformShortcutsAndRotationModes) {
    TestWorld w;
    auto& obj = w.Create("Box");
    Transform& tr = obj.GetTransform();
    tr.SetLocalEulerAngles({0, 0, 350});
    LocalMove(tr, {3, 4, 0}, 0.5f);
    ScaleX(tr, 2, 0.5f);
    LocalRotate(tr, {0, 0, 10}, 0.5f, RotateMode::Fast).SetEase(Ease::Linear);
    // Fast turns the target 10 into 370 to take the shorter way. Halfway, 350 + 20 / 2 = 360, and
    // the angle is stored without wrapping back to 0.
    w.Step(1, 0.25f);
    EXPECT_NEAR(tr.LocalEulerAngles().z, 360, 1e-3f);  // the short way: 350 -> 370
    w.Step(1, 0.25f);
    EXPECT_EQ(tr.LocalPosition(), (Vec3{3, 4, 0}));
    EXPECT_EQ(tr.LocalScale(), (Vec3{2, 1, 1}));
    EXPECT_NEAR(tr.LocalEulerAngles().z, 370, 1e-3f);

    auto& spinner = w.Create("Spinner");
    LocalRotate(spinner.GetTransform(), {0, 0, 720}, 1, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    // LocalAxisAdd reads its start after the delay, when the first turn has reached 720, so it
    // ends at 720 + 90 = 810. FastBeyond360 keeps both full turns instead of shortening them.
    LocalRotate(spinner.GetTransform(), {0, 0, 90}, 1, RotateMode::LocalAxisAdd).SetDelay(1).SetEase(Ease::Linear);
    w.StepSeconds(1, 0.25f);
    EXPECT_EQ(spinner.GetTransform().LocalEulerAngles().z, 720);
    w.StepSeconds(1, 0.25f);
    EXPECT_EQ(spinner.GetTransform().LocalEulerAngles().z, 810);
}

TEST(Tween, PunchAndShakeEndWhereTheyBegan) {
    TestWorld w;
    auto& obj = w.Create("Bell");
    Transform& tr = obj.GetTransform();
    tr.SetLocalPosition({1, 2, 0});
    tr.SetLocalScale({1, 1, 1});
    PunchScale(tr, {0.3f, 0.3f, 0}, 0.5f, 6);
    ShakePosition(tr, 0.5f, {0.5f, 0.5f, 0}, 8, 42);
    float maxScale = 1, maxOffset = 0;
    // The peaks are recorded on the way, because the end state alone would look the same if
    // nothing had moved.
    for (int i = 0; i < 30; ++i) {
        w.Step(1, 1 / 60.0f);
        maxScale = std::max(maxScale, tr.LocalScale().x);
        maxOffset = std::max(maxOffset, Vec3::Distance(tr.LocalPosition(), {1, 2, 0}));
    }
    EXPECT_GT(maxScale, 1.1f);
    EXPECT_GT(maxOffset, 0.05f);
    // A strength of 0.5 on both axes gives an offset of at most about 0.71, so 0.75 leaves a
    // little room.
    EXPECT_LE(maxOffset, 0.75f);
    // Two more frames let both effects finish even if rounding left them just short, and the
    // original values must then be back exactly.
    w.Step(2, 1 / 60.0f);
    EXPECT_EQ(tr.LocalScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(tr.LocalPosition(), (Vec3{1, 2, 0}));
}

TEST(Tween, AlphaOnlyTouchesAlpha) {
    TestWorld w;
    auto& obj = w.Create("Image");
    Color c{0.2f, 0.4f, 0.6f, 1};
    // The setter receives a whole colour, so the exact comparison below also proves that red,
    // green and blue come back unchanged.
    ToAlpha(&obj, [&] { return c; }, [&](Color v) { c = v; }, 0.0f, 0.2f);
    w.StepSeconds(0.3, 0.1f);
    EXPECT_EQ(c, (Color{0.2f, 0.4f, 0.6f, 0}));
}

TEST(Tween, ThrowingSetterKillsOnlyThatTween) {
    TestWorld w;
    Prop p(w);
    auto& obj = w.Create("Bad");
    // The exception must not escape from the world's step. The tween that threw is dropped, its
    // message goes to the log as an error, and the tween made after it still finishes.
    auto bad = tween::To<float>(&obj, [] { return 0.0f; }, [](float) { throw std::runtime_error("setter broke"); }, 1.0f, 1);
    auto good = p.To(1, 0.2f);
    w.StepSeconds(0.3, 0.1f);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_TRUE(w.Log().Contains("setter broke", LogLevel::Error));
}

TEST(Tween, CustomCurveBetweenExactEnds) {
    TestWorld w;
    Prop p(w, 0);
    p.To(8, 1).SetEase([](float t) { return t * t * t; });
    w.StepSeconds(0.5, 0.25f);
    // The curve gives 0.5 cubed = 0.125, and 8 * 0.125 = 1.
    EXPECT_NEAR(p.x, 1.0f, 1e-4f);
    w.StepSeconds(0.5, 0.25f);
    EXPECT_EQ(p.x, 8.0f);
}
