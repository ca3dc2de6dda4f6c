/*
 * Coroutines are started on a component or detached, then driven by stepping the test world.
 * StartRoutine runs the body at once up to its first suspension, and later frames resume it. The
 * shared log vector records how far each body got, which shows when waits end, how a child hands
 * control or an exception to its parent, and what stopping cuts off.
 */
#include <gtest/gtest.h>

#include "platform/time/Routine.h"
#include "support/Recorder.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;
using pelomir::testing::TestWorld;

namespace {
struct Host : Component {};

// The coroutine keeps a reference to the log, not a copy, so the vector must live until the
// routine has ended or been stopped.
Routine Waits(std::vector<std::string>& log, double seconds) {
    log.push_back("start");
    co_await Wait(seconds);
    log.push_back("after wait");
    co_await NextFrame();
    log.push_back("next frame");
}

Routine Child(std::vector<std::string>& log) {
    log.push_back("child");
    co_await NextFrame();
    log.push_back("child done");
}

Routine Parent(std::vector<std::string>& log) {
    co_await Child(log);
    log.push_back("parent resumed");
}

// Suspending first makes the exception come out of a later frame's resume instead of the call that
// starts the routine.
Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("bad routine");
}

Routine CatchesChild(std::vector<std::string>& log) {
    try {
        co_await Throws();
    } catch (const std::exception& e) {
        log.push_back(e.what());
    }
}
}  // namespace

TEST(Routines, WaitOfZeroStillResumesOnALaterFrame) {
    TestWorld w;
    auto& host = w.Create("H").AddComponent<Host>();
    std::vector<std::string> log;
    StartRoutine(host, Waits(log, 0));
    EXPECT_EQ(log, std::vector<std::string>{"start"});
    w.Step();
    // The zero wait ends in the first step and NextFrame in the second, so each suspension costs a
    // frame of its own.
    EXPECT_EQ(log.size(), 2u);
    w.Step();
    EXPECT_EQ(log.back(), "next frame");
    EXPECT_EQ(RoutineRunner::Current().Count(), 0u);
}

TEST(Routines, ScaledWaitFollowsTimeScale) {
    TestWorld w;
    auto& host = w.Create("H").AddComponent<Host>();
    std::vector<std::string> log;
    StartRoutine(host, Waits(log, 0.5));
    // The scale changes after the wait has begun and still counts: 0.9 s at half speed is 0.45 s,
    // short of the 0.5 s asked for.
    w.GetTime().SetTimeScale(0.5f);
    w.StepSeconds(0.9);
    EXPECT_EQ(log.size(), 1u);
    w.StepSeconds(0.15);  // 0.525 s of scaled time
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1], "after wait");
}

TEST(Routines, ChildRunsToCompletionThenParentResumesSameFrame) {
    TestWorld w;
    auto& host = w.Create("H").AddComponent<Host>();
    std::vector<std::string> log;
    StartRoutine(host, Parent(log));
    EXPECT_EQ(log, std::vector<std::string>{"child"});
    w.Step();
    // The child's end and the parent's next line fall in one step, so awaiting a child adds no
    // frame.
    EXPECT_EQ(log, (std::vector<std::string>{"child", "child done", "parent resumed"}));
}

TEST(Routines, StopOnDisableAndDestroy) {
    TestWorld w;
    auto& obj = w.Create("H");
    auto& host = obj.AddComponent<Host>();
    std::vector<std::string> log;
    auto id = StartRoutine(host, Waits(log, 0.1));
    // Disabling stops the routine for good; enabling the host again does not revive it. Twenty
    // frames are about 0.33 s, well past the 0.1 s wait.
    host.SetEnabled(false);
    host.SetEnabled(true);
    w.Step(20);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(RoutineRunner::Current().IsRunning(id));

    auto id2 = StartRoutine(host, Waits(log, 0.1));
    EXPECT_TRUE(RoutineRunner::Current().IsRunning(id2));
    obj.Destroy();
    w.Step();
    EXPECT_FALSE(RoutineRunner::Current().IsRunning(id2));
    // The two entries are the "start" lines of both routines; neither got beyond its wait.
    EXPECT_EQ(log.size(), 2u);
}

TEST(Routines, ErrorsTravelToTheAwaitingParentOrTheLog) {
    TestWorld w;
    auto& host = w.Create("Host").AddComponent<Host>();
    std::vector<std::string> log;
    StartRoutine(host, CatchesChild(log));
    StartRoutine(host, Throws());
    w.Step(2);
    // The caught error shows up only in the parent's log, while the routine started without a
    // parent has its error written to the world's log with the host's name.
    EXPECT_EQ(log, std::vector<std::string>{"bad routine"});
    EXPECT_TRUE(w.Log().Contains("routine on Host failed: bad routine", LogLevel::Error));
}

TEST(Routines, WaitUntilAndInactiveOwnerRefused) {
    TestWorld w;
    auto& obj = w.Create("H");
    auto& host = obj.AddComponent<Host>();
    bool flag = false, done = false;
    // The flags are passed as parameters because a coroutine frame stores its parameters, whereas
    // a lambda's captures stay in the lambda object and would dangle if that went first.
    auto r = [](bool& f, bool& d) -> Routine {
        co_await WaitUntil([&f] { return f; });
        d = true;
    };
    StartRoutine(host, r(flag, done));
    w.Step(3);
    EXPECT_FALSE(done);
    flag = true;
    w.Step();
    EXPECT_TRUE(done);
    obj.SetActive(false);
    // An id of 0 means that the routine was refused, here because the owner's object is inactive.
    EXPECT_EQ(StartRoutine(host, r(flag, done)), 0u);
}

namespace {
// The id is taken by reference because the first step runs before StartRoutine has returned it. It
// is read after NextFrame, when the caller has filled it in.
Routine StopsItself(RoutineId& self, std::vector<std::string>& log) {
    log.push_back("step");
    co_await NextFrame();
    StopRoutine(self);
    log.push_back("rest of the step still runs");
    co_await NextFrame();
    log.push_back("never");
}
}  // namespace

TEST(Routines, StoppingItselfEndsAfterTheCurrentStep) {
    TestWorld w;
    auto& host = w.Create("H").AddComponent<Host>();
    std::vector<std::string> log;
    RoutineId id = 0;
    id = StartRoutine(host, StopsItself(id, log));
    w.Step(3);
    // Stopping does not unwind the running step. It takes effect at the next suspension, so
    // "never" stays out even after further frames.
    EXPECT_EQ(log, (std::vector<std::string>{"step", "rest of the step still runs"}));
    EXPECT_FALSE(RoutineRunner::Current().IsRunning(id));
}

TEST(Routines, DetachedRoutineIgnoresComponents) {
    TestWorld w;
    std::vector<std::string> log;
    RoutineId id = RoutineRunner::Current().StartDetached(Waits(log, 0.1));
    // 0.2 s covers the 0.1 s wait and the extra frame after it.
    w.StepSeconds(0.2);
    EXPECT_EQ(log.back(), "next frame");
    EXPECT_FALSE(RoutineRunner::Current().IsRunning(id));
}
