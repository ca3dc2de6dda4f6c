/*
 * Pins down the rules that hold for a subscription from start to end. The contract tests push
 * signals through Create and Subject and check that nothing follows a completion or an error, and
 * that exceptions become stream errors instead of reaching the publisher. The disposal tests use a
 * shared_ptr token captured by the stream's lambdas: once the local reference is reset, a weak_ptr
 * shows when the stream lets its captures go. The creation tests cover the basic sources and show
 * that a cold stream runs anew per subscription.
 */
#include <gtest/gtest.h>

#include "StreamLog.h"
#include "platform/rx/Rx.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;
using namespace pelomir::platform::rx;
using pelomir::testing::StreamLog;
using pelomir::testing::TestWorld;

TEST(ObserverContract, NothingAfterCompletionOrErrorAndCompletionOnce) {
    TestWorld w;
    StreamLog log;
    // Breaks the contract on purpose by going on after its completion; the value 2, the second
    // completion and the late error must all be dropped before they reach the log.
    auto sloppy = Create<int>([](Observer<int> o) {
        o.OnNext(1);
        o.OnCompleted();
        o.OnNext(2);
        o.OnCompleted();
        o.OnError(std::make_exception_ptr(std::runtime_error("late")));
    });
    log.Watch(sloppy).Release();
    EXPECT_EQ(log.Text(), "1 C");

    log.Clear();
    auto failing = Create<int>([](Observer<int> o) {
        o.OnError(std::make_exception_ptr(std::runtime_error("boom")));
        o.OnCompleted();
        o.OnNext(3);
    });
    // The error passes through Select untouched, and the 3 sent after it must not come out as 6.
    log.Watch(failing.Select([](int v) { return v * 2; })).Release();
    EXPECT_EQ(log.Text(), "E:boom");
}

TEST(ObserverContract, SubscribeFunctionThatThrowsIsTheStreamsError) {
    TestWorld w;
    StreamLog log;
    log.Watch(Create<int>([](Observer<int> o) -> Disposable {
             o.OnNext(1);
             throw std::runtime_error("setup failed");
         }))
        .Release();
    EXPECT_EQ(log.Text(), "1 E:setup failed");
}

TEST(ObserverContract, ExceptionInOnNextEndsThatSubscriptionWithTheError) {
    TestWorld w;
    Subject<int> s;
    std::vector<std::string> seen;
    // The subscription that throws gets its own error handler called, then leaves the subject. On
    // value 2 the order is a2, aE, b2: the delivery goes on to the next subscriber, and value 3
    // reaches just b.
    auto thrower = s.AsObservable().Subscribe(
        [&](int v) {
            seen.push_back("a" + std::to_string(v));
            if (v == 2) throw std::runtime_error("subscriber broke");
        },
        [&](std::exception_ptr e) { seen.push_back("aE:" + pelomir::testing::What(e)); });
    auto other = s.AsObservable().Subscribe([&](int v) { seen.push_back("b" + std::to_string(v)); });
    s.OnNext(1);
    s.OnNext(2);  // must not propagate to the publisher
    s.OnNext(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1", "a2", "aE:subscriber broke", "b2", "b3"}));
    EXPECT_EQ(s.ObserverCount(), 1u);
}

TEST(ObserverContract, ErrorWithoutHandlerIsLoggedNotThrown) {
    TestWorld w;
    Subject<int> s;
    // This Subscribe has no error handler, so the selector's exception ends in the world's log at
    // Error level, and the subscription is removed.
    auto d = s.AsObservable().Select([](int v) -> int { throw std::runtime_error("selector " + std::to_string(v)); }).Subscribe([](int) {});
    EXPECT_NO_THROW(s.OnNext(7));
    EXPECT_TRUE(w.Log().Contains("selector 7", LogLevel::Error));
    EXPECT_FALSE(s.HasObservers());
}

TEST(Disposal, DisposingInsideOnNextStopsAtOnceAndFreesCapturesAfterTheCall) {
    TestWorld w;
    Subject<int> s;
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    std::vector<int> seen;
    // Declared ahead of the assignment so that the handler can refer to it. The subject sends
    // nothing on subscribing, so d is set by the time the handler runs.
    Disposable d;
    d = s.AsObservable().Where([token](int) { return true; }).Subscribe([&](int v) {
        seen.push_back(v);
        d.Dispose();
        seen.push_back(watch.expired() ? -1 : 100);  // still alive: its own call is running
    });
    token.reset();
    s.OnNext(1);
    s.OnNext(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 100}));
    // The captured token is freed once the delivery has unwound, not inside Dispose(), because the
    // Where lambda that holds it was still part of the running call chain.
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(s.HasObservers());
}

TEST(Disposal, DisposeReleasesCapturedStateAtOnce) {
    TestWorld w;
    Subject<int> s;
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    auto d = s.AsObservable()
                 .Select([token](int v) { return v + *token; })
                 .DoOnCancel([token] {})
                 .Subscribe([token](int) {});
    // From here on just the lambdas in Select, DoOnCancel and Subscribe hold the token, so the
    // weak_ptr expires only if Dispose() frees all three.
    token.reset();
    EXPECT_FALSE(watch.expired());
    d.Dispose();
    EXPECT_TRUE(watch.expired());
}

TEST(Disposal, DestructionDisposesReleaseKeepsRunning) {
    TestWorld w;
    Subject<int> s;
    int a = 0, b = 0;
    {
        auto d = s.AsObservable().Subscribe([&](int) { ++a; });
        s.OnNext(1);
    }
    {
        auto d = s.AsObservable().Subscribe([&](int) { ++b; });
        d.Release();
    }
    s.OnNext(2);
    // The first handle was destroyed at the end of its scope, so a counts value 1 alone. The
    // second was released first, so b still gets value 2.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

TEST(Disposal, FinishedStreamFreesItselfEvenWhenTheHandleIsKept) {
    TestWorld w;
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    Subject<int> s;
    auto d = s.AsObservable().Take(1).Subscribe([token](int) {});
    token.reset();
    // Take(1) completes on this value, which frees the handler and its token although d is still
    // in scope; d then reports itself empty.
    s.OnNext(1);
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(d.IsEmpty());
}

TEST(Disposal, CompositeAndSerial) {
    TestWorld w;
    Subject<int> s;
    int hits = 0;
    CompositeDisposable bag;
    s.AsObservable().Subscribe([&](int) { ++hits; }).AddTo(bag);
    s.AsObservable().Subscribe([&](int) { ++hits; }).AddTo(bag);
    s.OnNext(1);
    EXPECT_EQ(hits, 2);
    bag.Dispose();
    s.OnNext(2);
    EXPECT_EQ(hits, 2);
    s.AsObservable().Subscribe([&](int) { ++hits; }).AddTo(bag);  // disposed at once
    s.OnNext(3);
    EXPECT_EQ(hits, 2);

    SerialDisposable serial;
    std::string seen;
    serial.Set(s.AsObservable().Subscribe([&](int v) { seen += "a" + std::to_string(v); }));
    s.OnNext(4);
    // Set() ends the subscription held before. If it did not, value 5 would be recorded by both
    // handlers and a5 would appear as well.
    serial.Set(s.AsObservable().Subscribe([&](int v) { seen += "b" + std::to_string(v); }));
    s.OnNext(5);
    serial.Dispose();
    s.OnNext(6);
    EXPECT_EQ(seen, "a4b5");
}

TEST(Disposal, AddToComponentDisposesWhenItIsDestroyed) {
    TestWorld w;
    struct Host : Component {};
    auto& host = w.Create("Host").AddComponent<Host>();
    Subject<int> s;
    int hits = 0;
    s.AsObservable().Subscribe([&](int) { ++hits; }).AddTo(host);
    s.OnNext(1);
    host.Destroy();
    s.OnNext(2);  // destruction is deferred to the end of the frame
    w.Step();
    s.OnNext(3);
    // Values 1 and 2 count, since the host still exists until Step() finishes the frame; value 3
    // comes after it is gone.
    EXPECT_EQ(hits, 2);
    EXPECT_FALSE(s.HasObservers());
}

TEST(Creation, ColdStreamsRunPerSubscription) {
    TestWorld w;
    int runs = 0;
    // The lambda runs at subscription, not here: the first Watch gives 1 * 10 and the second 2 *
    // 10.
    auto cold = Defer([&] {
        ++runs;
        return Return(runs * 10);
    });
    StreamLog log;
    log.Watch(cold).Release();
    log.Watch(cold).Release();
    EXPECT_EQ(log.Text(), "10 C 20 C");
    EXPECT_EQ(runs, 2);

    struct Case {
        Observable<int> stream;
        const char* expected;
    } cases[] = {
        {Return(5), "5 C"},
        {Empty<int>(), "C"},
        {Never<int>(), ""},
        {Throw<int>(std::runtime_error("bad")), "E:bad"},
        {Observable<int>(), "C"},
    };
    // A default-constructed Observable behaves like Empty, while Never leaves the log blank
    // because it sends neither a value nor an end.
    for (auto& c : cases) {
        StreamLog l;
        auto d = l.Watch(c.stream);
        EXPECT_EQ(l.Text(), c.expected);
    }
}

TEST(Creation, UnitStreamsTakeHandlersWithoutArguments) {
    TestWorld w;
    int next = 0, done = 0;
    ReturnUnit().Subscribe([&] { ++next; }, [&] { ++done; }).Release();
    Empty<Unit>().SubscribeCompleted([&] { ++done; }).Release();
    EXPECT_EQ(next, 1);
    // One completion comes from ReturnUnit and one from the empty stream, which sends no value and
    // so leaves next at 1.
    EXPECT_EQ(done, 2);
}
