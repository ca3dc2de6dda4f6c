/*
 * Checks what the stream operators emit, when they complete and in what order their hooks run.
 * Operators on finite cold sources are compared as text through StreamLog tables. Tests that
 * depend on timing use Subjects instead, so that values and completions can be interleaved by
 * hand. The last test joins WhenAll, Concat, Defer and Last into one two-stage run, which relies
 * on the completion rules tested before it.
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
// Sends the values while Subscribe is still running, then completes. The vector is captured by
// value, so each subscription replays the full list. It does not look at whether the receiver has
// finished: with Take(2) it still pushes the remaining values, which must be ignored downstream.
Observable<int> Values(std::vector<int> v) {
    return Create<int>([v](Observer<int> o) {
        for (int x : v) o.OnNext(x);
        o.OnCompleted();
    });
}
// Like Values, but ends in an error with the given text instead of a completion. An empty list
// makes a stream that fails without sending a value.
Observable<int> Failing(std::vector<int> v, const char* what) {
    return Create<int>([v, what](Observer<int> o) {
        for (int x : v) o.OnNext(x);
        o.OnError(std::make_exception_ptr(std::runtime_error(what)));
    });
}
}  // namespace

TEST(Operators, SingleStreamTable) {
    TestWorld w;
    // Shared by many rows, which works because each subscription replays it from the start. The
    // repeated 2 and the second 1 matter for DistinctUntilChanged: it drops the adjacent 2 but
    // keeps the last 1, as that differs from the 3 before it.
    auto src = Values({1, 2, 2, 3, 1});
    // The streams are built here but run only when the loop watches them. Retry(2) counts the
    // extra attempts after the first, so Failing({1}) runs three times and its error gets through
    // after the third: "1 1 1 E:x". Values sent before a failure are kept, not taken back.
    struct Case {
        const char* name;
        Observable<int> stream;
        const char* expected;
    } cases[] = {
        {"Select", src.Select([](int v) { return v * 10; }), "10 20 20 30 10 C"},
        {"Where", src.Where([](int v) { return v != 2; }), "1 3 1 C"},
        {"Take", src.Take(2), "1 2 C"},
        {"Take more than there are", src.Take(9), "1 2 2 3 1 C"},
        {"Take 0", src.Take(0), "C"},
        {"Skip", src.Skip(3), "3 1 C"},
        {"First", src.First(), "1 C"},
        {"First with predicate", src.First([](int v) { return v > 2; }), "3 C"},
        {"First of empty", Empty<int>().First(), "E:stream ended without a value"},
        {"Last", src.Last(), "1 C"},
        {"Last of empty", Empty<int>().Last(), "E:stream ended without a value"},
        {"DistinctUntilChanged", src.DistinctUntilChanged(), "1 2 3 1 C"},
        {"Concat", src.Take(1).Concat(Values({7, 8})), "1 7 8 C"},
        {"Concat stops at an error", Failing({1}, "x").Concat(Values({7})), "1 E:x"},
        {"Merge", src.Take(2).Merge(Values({5})), "1 2 5 C"},
        {"SelectMany", Values({1, 2}).SelectMany([](int v) { return Values({v, v * 10}); }), "1 10 2 20 C"},
        {"Catch", Failing({1, 2}, "x").Catch([](std::exception_ptr) { return Values({9}); }), "1 2 9 C"},
        {"Catch handler that throws",
         Failing({1}, "x").Catch([](std::exception_ptr) -> Observable<int> { throw std::runtime_error("y"); }),
         "1 E:y"},
        {"Retry", Failing({1}, "x").Retry(2), "1 1 1 E:x"},
        {"Select that throws",
         src.Select([](int v) -> int {
             // Fails on the first 2, so the 1 before it is delivered and the second 2, the 3 and
             // the last 1 are not.
             if (v == 2) throw std::runtime_error("bad value");
             return v;
         }),
         "1 E:bad value"},
        {"Where that throws", src.Where([](int) -> bool { throw std::runtime_error("bad test"); }), "E:bad test"},
    };
    for (auto& c : cases) {
        StreamLog log;
        auto d = log.Watch(c.stream);
        EXPECT_EQ(log.Text(), c.expected) << c.name;
    }
}

TEST(Operators, RetryResubscribesUntilTheSourceSucceeds) {
    TestWorld w;
    int attempt = 0;
    // Defer runs the lambda again for each attempt, so the counter moves on: attempts 1 and 2 send
    // their number and fail, attempt 3 sends 3 and completes. Without Defer, Retry would subscribe
    // to the same failing stream forever.
    auto flaky = Defer([&] { return ++attempt < 3 ? Failing({attempt}, "flaky") : Values({attempt}); });
    StreamLog log;
    auto d = log.Watch(flaky.Retry());
    EXPECT_EQ(log.Text(), "1 2 3 C");
}

TEST(Operators, CombiningCompletionRules) {
    TestWorld w;
    // WhenAll sends one list when its sources have completed, holding the last value of each: {1,
    // 2} and {3} give [2,3], and an empty source gives int's default, 0. An error ends it without
    // a list. Zip pairs by position, so with {1, 2, 3} and {10, 20} the 3 finds no partner and is
    // dropped.
    struct Case {
        const char* name;
        std::function<Observable<std::vector<int>>()> make;
        const char* expected;
    } cases[] = {
        {"WhenAll of none completes at once", [] { return WhenAll(std::vector<Observable<int>>{}); }, "[] C"},
        {"WhenAll gives the last value of each", [] { return WhenAll<int>({Values({1, 2}), Values({3})}); }, "[2,3] C"},
        {"WhenAll: a source without value gives a default",
         [] { return WhenAll<int>({Values({1}), Empty<int>()}); }, "[1,0] C"},
        {"WhenAll fails at the first error", [] { return WhenAll<int>({Values({1}), Failing({}, "bad")}); },
         "E:bad"},
        {"WhenAll waits for a source that never completes", [] { return WhenAll<int>({Values({1}), Never<int>()}); },
         ""},
        {"Zip pairs in order and stops with the shorter",
         [] { return Zip<int>({Values({1, 2, 3}), Values({10, 20})}); }, "[1,10] [2,20] C"},
        {"Zip of none", [] { return Zip(std::vector<Observable<int>>{}); }, "C"},
    };
    for (auto& c : cases) {
        StreamLog log;
        auto d = log.Watch(c.make());
        EXPECT_EQ(log.Text(), c.expected) << c.name;
    }
    StreamLog merged;
    // The value 1 is passed on at once, but Never keeps the merged stream open, so no C follows.
    auto d = merged.Watch(Merge<int>({Values({1}), Never<int>()}));
    EXPECT_EQ(merged.Text(), "1") << "Merge completes only when all complete";
    StreamLog mergedNone;
    auto d2 = mergedNone.Watch(Merge(std::vector<Observable<int>>{}));
    EXPECT_EQ(mergedNone.Text(), "C");
}

TEST(Operators, WhenAllOfUnitStreams) {
    TestWorld w;
    Subject<Unit> a, b;
    StreamLog log;
    // For unit streams the result is a single unit rather than a list, and an empty set of sources
    // gives that unit too.
    auto d = log.Watch(WhenAll({a.AsObservable(), b.AsObservable(), ReturnUnit()}));
    // Completing without a value counts as done here; the result still waits for b.
    a.OnCompleted();
    EXPECT_EQ(log.Text(), "");
    b.OnNext(unit);
    b.OnCompleted();
    EXPECT_EQ(log.Text(), "U C");
    StreamLog none;
    auto d2 = none.Watch(WhenAll(std::vector<Observable<Unit>>{}));
    EXPECT_EQ(none.Text(), "U C");
}

TEST(Operators, ZipAndCombineLatestOnHotSources) {
    TestWorld w;
    Subject<int> a;
    Subject<std::string> b;
    StreamLog zip, latest;
    auto dz = zip.Watch(Zip(a.AsObservable(), b.AsObservable(), [](int x, const std::string& s) { return s + std::to_string(x); }));
    // Sends nothing until both sources have a value, then combines the newest of each. The 1 is
    // replaced by 2 before b sends anything, so the first result is x2; then y gives y2, 3 gives
    // y3 and z gives z3.
    auto dl = latest.Watch(CombineLatest(a.AsObservable(), b.AsObservable(), [](int x, const std::string& s) { return s + std::to_string(x); }));
    a.OnNext(1);
    a.OnNext(2);
    b.OnNext("x");
    b.OnNext("y");
    a.OnNext(3);
    a.OnCompleted();
    // Zip queued 1 and 2 until x and y came. The 3 stays queued although a has completed, so the
    // zipped stream may not complete yet.
    EXPECT_EQ(zip.Text(), "x1 y2");  // 3 waits for a partner
    b.OnNext("z");
    b.OnCompleted();
    EXPECT_EQ(zip.Text(), "x1 y2 z3 C");
    EXPECT_EQ(latest.Text(), "x2 y2 y3 z3 C");
}

TEST(Operators, SelectManyCompletesAfterOuterAndEveryInner) {
    TestWorld w;
    Subject<int> outer;
    // Held by pointer so that each Subject stays at its address while the vector grows.
    std::vector<std::unique_ptr<Subject<int>>> inners;
    StreamLog log;
    auto d = log.Watch(outer.AsObservable().SelectMany([&](int) {
        inners.push_back(std::make_unique<Subject<int>>());
        return inners.back()->AsObservable();
    }));
    outer.OnNext(0);
    outer.OnNext(0);
    // The second inner stream sends first: values come out in order of arrival, not in the order
    // in which the outer values opened the inner streams.
    inners[1]->OnNext(2);
    inners[0]->OnNext(1);
    outer.OnCompleted();
    inners[0]->OnCompleted();
    // The outer stream and the first inner one are finished, but the second inner one still holds
    // the completion back.
    EXPECT_EQ(log.Text(), "2 1");
    inners[1]->OnCompleted();
    EXPECT_EQ(log.Text(), "2 1 C");
}

TEST(Operators, DisposingAMergeDisposesEveryInner) {
    TestWorld w;
    Subject<int> a, b;
    auto d = Merge<int>({a.AsObservable(), b.AsObservable()}).Subscribe([](int) {});
    EXPECT_TRUE(a.HasObservers() && b.HasObservers());
    d.Dispose();
    EXPECT_FALSE(a.HasObservers() || b.HasObservers());
}

// The hooks a node hangs around its branch: subscribe, then exactly one of cancel,
// completion or error, each before the outcome travels on.
TEST(Hooks, SubscribeCancelCompleteErrorInOrder) {
    TestWorld w;
    // Each row gets the source and the subscription handle, so it can end the stream from above or
    // cancel it from below. The expected text also shows the place of the outcome itself:
    // completed and error are noted before the subscriber sees C or E, and finally after.
    struct Case {
        const char* name;
        std::function<void(Subject<int>&, Disposable&)> drive;
        const char* expected;
    } cases[] = {
        {"completion", [](Subject<int>& s, Disposable&) { s.OnCompleted(); }, "subscribe completed C finally"},
        {"error", [](Subject<int>& s, Disposable&) { s.OnError(std::make_exception_ptr(std::runtime_error("e"))); },
         "subscribe error E:e finally"},
        {"cancel", [](Subject<int>&, Disposable& d) { d.Dispose(); }, "subscribe cancel finally"},
        {"no cancel after completion",
         [](Subject<int>& s, Disposable& d) {
             // Completion has already ended the subscription, so the Dispose() that follows must
             // add neither a cancel nor a second finally.
             s.OnCompleted();
             d.Dispose();
         },
         "subscribe completed C finally"},
    };
    for (auto& c : cases) {
        Subject<int> s;
        StreamLog log;
        auto stream = s.AsObservable()
                          .DoOnSubscribe([&] { log.Note("subscribe"); })
                          .DoOnCancel([&] { log.Note("cancel"); })
                          .DoOnCompleted([&] { log.Note("completed"); })
                          .DoOnError([&](std::exception_ptr) { log.Note("error"); })
                          .Finally([&] { log.Note("finally"); });
        Disposable d = log.Watch(stream);
        c.drive(s, d);
        EXPECT_EQ(log.Text(), c.expected) << c.name;
    }
}

TEST(Hooks, CancellingAParentCancelsRunningChildrenFirst) {
    TestWorld w;
    Subject<Unit> slowAction;
    std::vector<std::string> signals;
    // The id is captured by value because the hooks run after this lambda has returned; the
    // streams share slowAction, which never ends, so both children are still running at Dispose().
    auto child = [&](const char* id) {
        return slowAction.AsObservable()
            .DoOnSubscribe([&, id] { signals.push_back(std::string("start ") + id); })
            .DoOnCancel([&, id] { signals.push_back(std::string("cancel ") + id); });
    };
    // The parent's hooks sit outside WhenAll. Subscribing goes from the outside in, so "start p"
    // comes before its children; cancelling reaches the sources first, so "cancel p" comes last.
    auto parent = WhenAll({child("a"), child("b")})
                      .DoOnSubscribe([&] { signals.push_back("start p"); })
                      .DoOnCancel([&] { signals.push_back("cancel p"); });
    auto d = parent.Subscribe([](Unit) {});
    d.Dispose();
    EXPECT_EQ(signals, (std::vector<std::string>{"start p", "start a", "start b", "cancel a", "cancel b", "cancel p"}));
}

TEST(Hooks, HookThatThrowsOnCompletionBecomesTheError) {
    TestWorld w;
    StreamLog log;
    // The hook runs before the completion is passed on, so its exception takes the place of C; the
    // value 1 has already been delivered.
    auto d = log.Watch(Values({1}).DoOnCompleted([] { throw std::runtime_error("hook failed"); }));
    EXPECT_EQ(log.Text(), "1 E:hook failed");
}

// A node's stream shape: stage A (actions together), then stage B (children together).
TEST(Operators, NodeShapedRunCompletesStageByStage) {
    TestWorld w;
    Subject<Unit> action1, action2;
    std::vector<std::string> order;
    auto childRun = [&](const char* id) {
        // Defer puts off the push to order until the child is subscribed to, so order shows when a
        // child runs and not when it is built.
        return Defer([&, id] {
            order.push_back(std::string("child ") + id);
            return ReturnUnit();
        });
    };
    auto stageA = WhenAll({action1.AsObservable(), action2.AsObservable()});
    // Built only when Concat gets to it, after stage A has completed.
    auto stageB = Defer([&] { return WhenAll({childRun("x"), childRun("y")}); });
    StreamLog log;
    // Each stage ends by sending one unit; Last() passes on just the final one, so the log holds a
    // single U.
    auto d = log.Watch(stageA.Concat(stageB).Last());
    action1.OnCompleted();
    // One of two actions is done, so stage A is still open and no child may have started.
    EXPECT_TRUE(order.empty());
    action2.OnNext(unit);
    action2.OnCompleted();
    EXPECT_EQ(order, (std::vector<std::string>{"child x", "child y"}));
    EXPECT_EQ(log.Text(), "U C");
}
