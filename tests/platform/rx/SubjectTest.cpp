/*
 * Checks the sources that are pushed by hand: subjects, observable values, shared streams and
 * lists. Most tests drive one source and compare what early and late subscribers recorded, since
 * the kinds differ mainly in what a newcomer receives. Others act from inside a handler, by
 * destroying, ending or changing the source during its own delivery, and fix the order in which
 * the remaining subscribers are called.
 */
#include <gtest/gtest.h>

#include <functional>

#include "StreamLog.h"
#include "platform/rx/Rx.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;
using namespace pelomir::platform::rx;
using pelomir::testing::StreamLog;
using pelomir::testing::TestWorld;

TEST(Subject, CompletionReachesCurrentAndLateSubscribers) {
    TestWorld w;
    Subject<int> s;
    StreamLog a, late, failedLate;
    auto da = a.Watch(s.AsObservable());
    s.OnNext(1);
    s.OnCompleted();
    // Ignored, as the subject has ended. The late subscriber gets the completion alone: a plain
    // Subject does not replay the earlier 1.
    s.OnNext(2);
    auto dl = late.Watch(s.AsObservable());
    EXPECT_EQ(a.Text(), "1 C");
    EXPECT_EQ(late.Text(), "C");

    Subject<int> f;
    f.OnError(std::make_exception_ptr(std::runtime_error("gone")));
    auto df = failedLate.Watch(f.AsObservable());
    EXPECT_EQ(failedLate.Text(), "E:gone");
}

TEST(Subject, DestroyedDuringItsOwnDeliveryFinishesThatDelivery) {
    TestWorld w;
    auto s = std::make_unique<Subject<int>>();
    std::vector<int> seen;
    auto d1 = s->AsObservable().Subscribe([&](int v) {
        seen.push_back(v);
        // Destroys the subject while its OnNext is still running. The second subscriber must still
        // get the value, hence the 101.
        s.reset();
    });
    auto d2 = s->AsObservable().Subscribe([&](int v) { seen.push_back(v + 100); });
    s->OnNext(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 101}));
}

TEST(Subject, EndedFromInsideItsOwnDelivery) {
    // The subscriber that ends the stream is still on the stack while the end is sent.
    struct Case {
        const char* name;
        std::function<void(Subject<int>&)> end;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"completed", [](Subject<int>& s) { s.OnCompleted(); }, "1 C", "C"},
        {"failed", [](Subject<int>& s) { s.OnError(std::make_exception_ptr(std::runtime_error("x"))); }, "1 E:x", "E:x"},
    };
    for (const auto& c : cases) {
        TestWorld w;
        Subject<int> s;
        StreamLog first, second;
        auto d1 = first.Watch(s.AsObservable());
        // Subscribed between the two logs on purpose. The first log has already received 1 when
        // the end is sent; the end then reaches the second log before the outer delivery gets
        // there, so the second log never sees the 1.
        auto ender = s.AsObservable().Subscribe([&](int) { c.end(s); });
        auto d2 = second.Watch(s.AsObservable());
        s.OnNext(1);
        // Sent after the end, so no log may show a 2.
        s.OnNext(2);
        EXPECT_EQ(first.Text(), c.first) << c.name;
        EXPECT_EQ(second.Text(), c.second) << c.name;
        EXPECT_EQ(s.ObserverCount(), 0u) << c.name;
    }
}

TEST(AsyncSubject, LateSubscribersGetTheOneResultAndCompletion) {
    TestWorld w;
    AsyncSubject<std::string> ready;
    StreamLog early, late;
    auto de = early.Watch(ready.AsObservable());
    ready.OnNext("first");
    // Replaces "first": just the last value before completion is kept, and nothing is sent until
    // then. The later "after" changes neither the logs nor Value().
    ready.OnNext("loaded");
    EXPECT_EQ(early.Text(), "");
    ready.OnCompleted();
    ready.OnNext("after");
    auto dl = late.Watch(ready.AsObservable());
    EXPECT_EQ(early.Text(), "loaded C");
    EXPECT_EQ(late.Text(), "loaded C");
    EXPECT_EQ(ready.Value(), "loaded");

    AsyncSubject<int> broken;
    broken.OnNext(1);
    broken.OnError(std::make_exception_ptr(std::runtime_error("failed")));
    StreamLog e;
    // An error discards the value held so far, so a late subscriber gets the error without the 1.
    auto d = e.Watch(broken.AsObservable());
    EXPECT_EQ(e.Text(), "E:failed");
}

TEST(BehaviorSubject, SendsCurrentValueFirst) {
    TestWorld w;
    BehaviorSubject<int> b(3);
    StreamLog a, late;
    auto da = a.Watch(b.AsObservable());
    b.OnNext(4);
    auto dl = late.Watch(b.AsObservable());
    // Equal to the current value, yet still sent: there is no distinct check here, unlike
    // ObservableValue. The late log thus shows 4 twice, once as the current value on subscribing
    // and once from this call.
    b.OnNext(4);
    EXPECT_EQ(a.Text(), "3 4 4");
    EXPECT_EQ(late.Text(), "4 4");
}

TEST(ObservableValue, DistinctChangesAndReadOnlyView) {
    TestWorld w;
    ObservableValue<int> keys(5);
    ReadOnlyObservableValue<int> view = keys.ReadOnly();
    StreamLog log;
    // The current 5 arrives on subscribing. Setting 5 again and the second 6 send nothing, while
    // SetValueAndNotify(7) sends even though the value is unchanged, which gives the second 7.
    auto d = log.Watch(view.AsObservable());
    keys.SetValue(5);
    keys = 6;
    keys = 6;
    keys.SetValue(7);
    keys.SetValueAndNotify(7);
    EXPECT_EQ(log.Text(), "5 6 7 7");
    EXPECT_EQ(view.Value(), 7);
}

TEST(ObservableValue, SetFromInsideAChangeIsDeliveredInOrder) {
    TestWorld w;
    ObservableValue<int> v(0);
    std::vector<int> seen;
    // Must subscribe before watch for the order below: on 15 it sets 10 while watch has not yet
    // been called. The last value watch receives is then 15, although Value() is already 10.
    auto clamp = v.AsObservable().Subscribe([&](int x) {
        if (x > 10) v = 10;
    });
    auto watch = v.AsObservable().Subscribe([&](int x) { seen.push_back(x); });
    v = 15;
    EXPECT_EQ(v.Value(), 10);
    // The nested change reaches the second subscriber before the outer one resumes.
    EXPECT_EQ(seen, (std::vector<int>{0, 10, 15}));
}

TEST(Share, OneUpstreamSubscriptionWhileAnySubscriberIsLeft) {
    TestWorld w;
    int subscribes = 0, cancels = 0;
    Subject<int> src;
    auto shared = src.AsObservable().DoOnSubscribe([&] { ++subscribes; }).DoOnCancel([&] { ++cancels; }).Share();
    StreamLog a, b;
    auto da = a.Watch(shared);
    auto db = b.Watch(shared);
    src.OnNext(1);
    // One subscriber is left, so the upstream subscription stays and b still receives 2; the
    // upstream is cancelled when db goes too.
    da.Dispose();
    src.OnNext(2);
    db.Dispose();
    EXPECT_EQ(subscribes, 1);
    EXPECT_EQ(cancels, 1);
    auto dc = a.Watch(shared);  // reconnects
    EXPECT_EQ(subscribes, 2);
    // The new connection replays nothing, so the log still holds just the 1 from its first
    // subscription.
    EXPECT_EQ(a.Text(), "1");
    EXPECT_EQ(b.Text(), "1 2");
}

TEST(ObservableList, NoticesForEveryKindOfChange) {
    TestWorld w;
    ObservableList<std::string> list;
    std::vector<std::string> seen;
    using Kind = ObservableList<std::string>::Kind;
    auto d = list.Changes().Subscribe([&](const ListChange<std::string>& c) {
        const char* k = c.kind == Kind::Add ? "add" : c.kind == Kind::Remove ? "remove" : c.kind == Kind::Replace ? "replace" : "reset";
        // The old value is added after "<" only when there is one, so replacing "a" by "x" at
        // index 1 reads "replace 1 x<a".
        seen.push_back(std::string(k) + " " + std::to_string(c.index) + " " + c.value + (c.oldValue.empty() ? "" : "<" + c.oldValue));
    });
    int removes = 0;
    auto dr = list.OnRemove().Subscribe([&](const ListChange<std::string>&) { ++removes; });
    list.Add("a");
    list.Add("b");
    list.Insert(0, "c");
    list.Replace(1, "x");
    // After the insert and the replace the list is c, x, b, so the notice carries index 2 and the
    // removed value.
    EXPECT_TRUE(list.Remove("b"));
    // A value that is not found and an index past the end both return false and send no notice.
    EXPECT_FALSE(list.Remove("zz"));
    EXPECT_FALSE(list.RemoveAt(5));
    // Sends a single reset notice with index 0 and an empty value, not a removal per old item, so
    // removes stays at 1. A listener has to read Items() for the new content.
    list.Reset({"p", "q"});
    EXPECT_EQ(seen, (std::vector<std::string>{"add 0 a", "add 1 b", "add 0 c", "replace 1 x<a", "remove 2 b", "reset 0 "}));
    EXPECT_EQ(removes, 1);
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"p", "q"}));
}
