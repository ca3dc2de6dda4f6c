/*
 * Checks the streams that depend on time and frames: timers, intervals, per-frame polling, time
 * operators and streams fed by coroutines. Time moves only when a test steps its world, so the
 * frame on which something arrives is exact. A StreamLog turns what a subscriber receives into
 * text, with values in order, C for completion and E: before an error message, and tests compare
 * that text before and after steps.
 */
#include <gtest/gtest.h>

#include "StreamLog.h"
#include "platform/rx/Rx.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;
using namespace pelomir::platform::rx;
using pelomir::testing::StreamLog;
using pelomir::testing::TestWorld;

namespace {
// Does nothing itself; it is there to be disabled or destroyed as the owner of a stream.
struct Host : Component {};
}  // namespace

TEST(FrameSources, TimerOnScaledAndUnscaledTime) {
    struct Case {
        TimeKind kind;
        float timeScale;
        int framesToFire;  // of 0.1 s each
    } cases[] = {
        {TimeKind::Scaled, 1.0f, 5},
        {TimeKind::Scaled, 0.5f, 10},
        {TimeKind::Unscaled, 0.5f, 5},
        {TimeKind::Scaled, 0.0f, -1},  // paused game time: never
    };
    for (auto& c : cases) {
        TestWorld w;
        w.GetTime().SetTimeScale(c.timeScale);
        StreamLog log;
        auto d = log.Watch(Timer(0.5, c.kind));
        // Stays -1 when nothing arrives within twenty frames, which is what the paused case
        // expects.
        int fired = -1;
        for (int f = 1; f <= 20 && fired < 0; ++f) {
            w.Step(1, 0.1f);
            if (!log.items.empty()) fired = f;
        }
        EXPECT_EQ(fired, c.framesToFire) << static_cast<int>(c.kind) << " scale " << c.timeScale;
        if (fired > 0) {
            EXPECT_EQ(log.Text(), "0 C");
        }
    }
}

TEST(FrameSources, TimerOfZeroFiresNextFrameNotDuringSubscribe) {
    TestWorld w;
    StreamLog log;
    auto d = log.Watch(Timer(0));
    EXPECT_EQ(log.Text(), "");
    w.Step();
    EXPECT_EQ(log.Text(), "0 C");
}

TEST(FrameSources, IntervalKeepsItsRhythm) {
    TestWorld w;
    StreamLog log;
    auto d = log.Watch(Interval(0.25).Take(3));
    std::vector<int> frames;
    for (int f = 1; f <= 20; ++f) {
        size_t before = log.items.size();
        w.Step(1, 0.1f);
        if (log.items.size() > before) frames.push_back(f);
    }
    // Due times are multiples of the period and do not shift with late frames. Counting from the
    // actual firing at 0.3 s would put the second one at 0.55 s, on frame 6 instead of 5.
    EXPECT_EQ(frames, (std::vector<int>{3, 5, 8}));  // 0.3, 0.5, 0.8 s: due 0.25, 0.5, 0.75
    EXPECT_EQ(log.Text(), "0 1 2 C");
}

TEST(FrameSources, EveryFrameAndNextFrameStartNextFrame) {
    TestWorld w;
    StreamLog every, next;
    auto de = every.Watch(EveryFrame());
    // Qualified because both namespaces in use have a NextFrame: this one is a stream, the other
    // is awaited inside routines.
    auto dn = next.Watch(rx::NextFrame());
    EXPECT_EQ(every.Text() + "|" + next.Text(), "|");
    w.Step(3);
    EXPECT_EQ(every.Text(), "0 1 2");
    EXPECT_EQ(next.Text(), "U C");
    de.Dispose();
    w.Step();
    EXPECT_EQ(every.Text(), "0 1 2");
}

TEST(FrameSources, EveryFrameRunsAfterComponentUpdates) {
    TestWorld w;
    struct Counter : Component {
        int n = 0;
        void Update() override { ++n; }
    };
    auto& c = w.Create("C").AddComponent<Counter>();
    std::vector<int> seen;
    auto d = EveryFrame().Subscribe([&](long) { seen.push_back(c.n); });
    w.Step(2);
    // The component's counter goes up before the stream fires in the same frame. The other way
    // round this would read 0, 1.
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(FrameSources, OnValueChangeEmitsFirstValueAtOnceThenChanges) {
    TestWorld w;
    int x = 1;
    StreamLog log;
    auto d = log.Watch(OnValueChange([&] { return x; }));
    EXPECT_EQ(log.Text(), "1");
    w.Step();
    x = 2;
    x = 3;  // polled once per frame: only the value at the frame counts
    w.Step();
    // Nothing changed since the last frame, so this step adds no entry.
    w.Step();
    x = 1;
    w.Step();
    EXPECT_EQ(log.Text(), "1 3 1");
}

TEST(FrameSources, OnValueChangeGetterThatThrowsIsTheError) {
    TestWorld w;
    bool broken = false;
    StreamLog log;
    auto d = log.Watch(OnValueChange([&] {
        if (broken) throw std::runtime_error("getter failed");
        return 0;
    }));
    broken = true;
    w.Step(2);
    // The first value is read while subscribing. The error ends the stream, so the second step
    // does not report it again.
    EXPECT_EQ(log.Text(), "0 E:getter failed");
}

TEST(TimeOperators, ThrottleFirstOnTheManualClock) {
    TestWorld w;
    Subject<int> taps;
    StreamLog log;
    auto d = log.Watch(taps.AsObservable().ThrottleFirst(0.5));
    taps.OnNext(1);
    taps.OnNext(2);  // same frame: inside the window
    w.Step(4, 0.1f);
    taps.OnNext(3);  // 0.4 s
    w.Step(1, 0.1f);
    // The window counts from the last value let through, and its end is already outside: 0.5 s
    // after the first tap passes. That tap opens a new window, which swallows the 5.
    taps.OnNext(4);  // 0.5 s: window over
    taps.OnNext(5);
    EXPECT_EQ(log.Text(), "1 4");
}

TEST(TimeOperators, DelayShiftsValuesAndCompletionButNotErrors) {
    TestWorld w;
    Subject<int> s;
    StreamLog log;
    auto d = log.Watch(s.AsObservable().Delay(0.2));
    s.OnNext(1);
    w.Step(1, 0.1f);
    s.OnNext(2);
    s.OnCompleted();
    EXPECT_EQ(log.Text(), "");
    w.Step(1, 0.1f);
    // The first value was sent at 0 s and is due at 0.2 s. The second value and the completion
    // were sent at 0.1 s and follow together at 0.3 s.
    EXPECT_EQ(log.Text(), "1");
    w.Step(1, 0.1f);
    EXPECT_EQ(log.Text(), "1 2 C");

    Subject<int> f;
    StreamLog flog;
    auto df = flog.Watch(f.AsObservable().Delay(1));
    f.OnNext(1);
    f.OnError(std::make_exception_ptr(std::runtime_error("now")));
    // The error goes out at once and drops the value still waiting. Two more seconds show that it
    // does not turn up later.
    EXPECT_EQ(flog.Text(), "E:now");
    w.Step(20, 0.1f);
    EXPECT_EQ(flog.Text(), "E:now");
}

TEST(TimeOperators, TimeoutWhenNothingArrivesInTime) {
    TestWorld w;
    Subject<int> s;
    StreamLog log, silent;
    auto d = log.Watch(s.AsObservable().Timeout(0.3));
    auto ds = silent.Watch(Never<int>().Timeout(0.3));
    w.Step(2, 0.1f);
    s.OnNext(1);  // resets the deadline
    // The value at 0.2 s moves the deadline to 0.5 s, so at 0.4 s this stream is still alive while
    // the silent one ended at 0.3 s.
    w.Step(2, 0.1f);
    EXPECT_EQ(log.Text(), "1");
    EXPECT_EQ(silent.Text(), "E:stream timed out");
    w.Step(1, 0.1f);
    EXPECT_EQ(log.Text(), "1 E:stream timed out");
    // Timing out also unsubscribes from the source.
    EXPECT_FALSE(s.HasObservers());
}

namespace {
// Parameters are taken by value because the coroutine frame keeps them across each wait. A
// reference could outlive what it points to.
Routine Counting(Observer<int> o, int n) {
    for (int i = 0; i < n; ++i) {
        o.OnNext(i);
        co_await pelomir::platform::NextFrame();
    }
    o.OnCompleted();
}
// The frame holds its own copy of the token, so the token's lifetime tells a test whether the
// frame still exists.
Routine Forever(Observer<int> o, std::shared_ptr<int> token) {
    for (;;) {
        o.OnNext(*token);
        co_await pelomir::platform::NextFrame();
    }
}
Routine ThrowsLater(Observer<int>) {
    // Waits first so that the exception comes out of a later step and not out of the subscribe
    // call.
    co_await Wait(0.1);
    throw std::runtime_error("routine failed");
}
Routine EndsWithoutCompleting(Observer<int> o) {
    o.OnNext(1);
    co_return;
}
}  // namespace

TEST(FromRoutine, RunsPerSubscriptionAndReportsErrors) {
    TestWorld w;
    StreamLog a, b, err, ends;
    auto da = a.Watch(FromRoutine<int>([](Observer<int> o) { return Counting(o, 2); }));
    auto db = b.Watch(FromRoutine<int>([](Observer<int> o) { return Counting(o, 1); }));
    auto de = err.Watch(FromRoutine<int>(ThrowsLater));
    auto dn = ends.Watch(FromRoutine<int>(EndsWithoutCompleting));
    // The routine runs up to its first wait during the subscribe call, so the first value is there
    // before any step.
    EXPECT_EQ(a.Text(), "0");
    w.Step(1, 0.1f);
    w.Step(2, 0.1f);
    EXPECT_EQ(a.Text(), "0 1 C");
    EXPECT_EQ(b.Text(), "0 C");
    EXPECT_EQ(err.Text(), "E:routine failed");
    // Returning without completing the observer still completes the stream.
    EXPECT_EQ(ends.Text(), "1 C");
    EXPECT_EQ(RoutineRunner::Current().Count(), 0u);
    // The subscriber has received the error, so it is not logged as an unhandled one too.
    EXPECT_FALSE(w.Log().Contains("routine failed", LogLevel::Error));
}

TEST(FromRoutine, DisposingStopsTheRoutineAndFreesItsFrame) {
    TestWorld w;
    auto token = std::make_shared<int>(7);
    std::weak_ptr<int> watch = token;
    StreamLog log;
    Disposable d = log.Watch(FromRoutine<int>([token](Observer<int> o) { return Forever(o, token); }));
    // Leaves the stream's side as the sole holder of the token. If it has expired right after
    // Dispose, the coroutine frame was freed then and not at a later step.
    token.reset();
    w.Step(2);
    d.Dispose();
    EXPECT_TRUE(watch.expired());
    w.Step(2);
    EXPECT_EQ(log.Text(), "7 7 7");
}

TEST(FromRoutine, TakeInsideTheRoutinesOwnStepStopsItSafely) {
    TestWorld w;
    auto token = std::make_shared<int>(1);
    StreamLog log;
    // Take ends the stream from inside OnNext, while the routine is still running. Destroying a
    // coroutine that is not suspended is undefined, so its end has to wait until it gives control
    // back.
    auto d = log.Watch(FromRoutine<int>([token](Observer<int> o) { return Forever(o, token); }).Take(2));
    w.Step(3);
    EXPECT_EQ(log.Text(), "1 1 C");
    EXPECT_EQ(RoutineRunner::Current().Count(), 0u);
}

TEST(FromRoutine, OwnedRoutineCompletesWhenItsOwnerStopsIt) {
    TestWorld w;
    auto& host = w.Create("Host").AddComponent<Host>();
    auto token = std::make_shared<int>(1);
    StreamLog disabled, destroyed, inactive;
    auto d1 = disabled.Watch(FromRoutine<int>(host, [token](Observer<int> o) { return Forever(o, token); }));
    host.SetEnabled(false);
    w.Step();
    // Disabling the owner ends the routine for good, and the subscriber is told with a completion
    // and not left waiting.
    EXPECT_EQ(disabled.Text(), "1 C");

    host.SetEnabled(true);
    // Kept in a variable so that it can be subscribed to again once the owner is gone.
    auto stream = FromRoutine<int>(host, [token](Observer<int> o) { return Forever(o, token); });
    auto d2 = destroyed.Watch(stream);
    host.Destroy();  // at the end of the frame: the routine still runs in this one
    w.Step();
    EXPECT_EQ(destroyed.Text(), "1 1 C");

    auto d3 = inactive.Watch(stream);  // owner gone: nothing runs
    EXPECT_EQ(inactive.Text(), "C");
}

TEST(FromRoutine, DetachedRoutineOutlivesADisabledSubscriber) {
    TestWorld w;
    auto& host = w.Create("Host").AddComponent<Host>();
    StreamLog log;
    // No owner is passed, so the routine does not depend on the host. AddTo ties just the
    // subscription to it, and disabling the host does not cut that. With a value handler alone, no
    // C is logged.
    FromRoutine<int>([](Observer<int> o) { return Counting(o, 3); }).Subscribe([&](int v) { log.Add(v); }).AddTo(host);
    host.SetEnabled(false);
    w.Step(3);
    EXPECT_EQ(log.Text(), "0 1 2");
}

TEST(TakeUntilDestroyed, CompletesWhenTheComponentIsDestroyed) {
    TestWorld w;
    auto& host = w.Create("Host").AddComponent<Host>();
    auto stream = Never<int>().TakeUntilDestroyed(host);
    StreamLog log, late;
    auto d = log.Watch(stream);
    host.Destroy();
    // Destroy takes effect at the end of the frame, so nothing has arrived yet.
    EXPECT_EQ(log.Text(), "");
    w.Step();
    EXPECT_EQ(log.Text(), "C");
    auto d2 = late.Watch(stream);
    // Subscribing after the component has gone completes at once, without waiting for a step.
    EXPECT_EQ(late.Text(), "C");
}
