/*
 * Tests the in-process Java bridge, the thread that plays Java's side, and the countdown of the
 * advert overlay. Fill registers a small class on a fresh bridge, and tests then reach its
 * methods, fields and constructor by name. A failed lookup, a wrong cast and a method that throws
 * all surface to the caller as JavaException. Work posted to a JavaThread runs elsewhere, so tests
 * call Flush before they look at its effects.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/bridge/AdOverlay.h"
#include "platform/bridge/JavaBridge.h"
#include "platform/bridge/JavaThread.h"

namespace pelomir::platform {
namespace {

using K = JValue::Kind;
using namespace jargs;

void Fill(JavaBridge& b) {
    JavaClass cls("com.example.Calc");
    cls.Static("add", {K::Int, K::Int}, [](const JArgs& a) { return I(a[0].AsInt() + a[1].AsInt()); });
    // Same name as the int version: the boxed kinds of the arguments decide which one runs.
    cls.Static("add", {K::Long, K::Long}, [](const JArgs& a) { return L(a[0].AsLong() + a[1].AsLong()); });
    cls.Static("boom", {}, [](const JArgs&) -> JValue { throw JavaException("java.lang.IllegalStateException"); });
    // A null reference is a legal argument for an object parameter, so it has to be tested before
    // the object is used.
    cls.Static("describe", {K::Object}, [](const JArgs& a) { return S(a[0].IsNull() ? "null" : a[0].AsObject()->ClassName()); });
    cls.Field("VERSION", I(3));
    cls.Constructor({K::String}, [](const JArgs& a) {
        auto o = std::make_shared<JavaObject>("com.example.Calc");
        o->SetField("name", a[0]);
        // The object stores this function, so capturing a shared pointer would make it own itself
        // and never be freed. The lock succeeds during a call because the caller holds the object.
        o->AddMethod("name", {}, [o = std::weak_ptr<JavaObject>(o)](const JArgs&) { return o.lock()->GetField("name"); });
        return O(o);
    });
    // Registered last, since the move hands over the finished class and leaves nothing to add to
    // here.
    b.RegisterClass(std::move(cls));
}

TEST(JavaBridge, OverloadsAreChosenByBoxedKindsAndNeverConvert) {
    JavaBridge b;
    Fill(b);
    EXPECT_EQ(b.CallStatic("com.example.Calc", "add", {I(2), I(3)}).AsInt(), 5);
    // 1 << 40 does not fit in 32 bits, so the right sum shows that the long version ran without
    // narrowing.
    JValue l = b.CallStatic("com.example.Calc", "add", {L(1LL << 40), L(1)});
    EXPECT_EQ(l.GetKind(), K::Long);
    EXPECT_EQ(l.AsLong(), (1LL << 40) + 1);
    // A Java method taking (long, long) is not found with (int, long).
    EXPECT_THROW(b.CallStatic("com.example.Calc", "add", {I(1), L(1)}), JavaException);
    EXPECT_THROW(b.CallStatic("com.example.Calc", "add", {I(1)}), JavaException);
}

TEST(JavaBridge, JavaFailuresSurfaceAsJavaException) {
    JavaBridge b;
    Fill(b);
    // Calls are wrapped in functions so that they throw inside EXPECT_THROW and not while the
    // table is being built.
    struct Case {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"unknown class", [&] { b.CallStatic("com.example.Missing", "x"); }},
        {"unknown method", [&] { b.CallStatic("com.example.Calc", "nothing"); }},
        {"method threw", [&] { b.CallStatic("com.example.Calc", "boom"); }},
        {"unknown field", [&] { b.GetStatic("com.example.Calc", "NOPE"); }},
        {"null object", [&] { b.Call(nullptr, "name"); }},
        {"wrong constructor", [&] { b.New("com.example.Calc", {I(1)}); }},
        {"cast", [&] { b.GetStatic("com.example.Calc", "VERSION").AsString(); }},
    };
    for (auto& c : cases) EXPECT_THROW(c.call(), JavaException) << c.what;
}

TEST(JavaBridge, ObjectsFieldsAndNullReferences) {
    JavaBridge b;
    Fill(b);
    EXPECT_EQ(b.GetStatic("com.example.Calc", "VERSION").AsInt(), 3);
    JObject o = b.New("com.example.Calc", {S("calc")});
    EXPECT_EQ(b.Call(o, "name").AsString(), "calc");
    // Null goes where an object is expected, as a Java reference would.
    EXPECT_EQ(b.CallStatic("com.example.Calc", "describe", {JValue()}).AsString(), "null");
    EXPECT_EQ(b.CallStatic("com.example.Calc", "describe", {O(o)}).AsString(), "com.example.Calc");
    // Wrapping a null object gives the same null value as JValue(), so a callee has one test to
    // make.
    EXPECT_TRUE(JValue::Object(nullptr).IsNull());
}

TEST(JavaBridge, ProxyReceivesCallsFromJavaThreads) {
    JavaBridge b;
    std::atomic<int> calls{0};
    // A plain variable is enough because it is read only after Flush has waited for the writes.
    std::thread::id seen;
    JObject proxy = b.Proxy("com.example.Listener", [&](std::string_view method, const JArgs& args) {
        if (method == "onResult") {
            seen = std::this_thread::get_id();
            calls += args.at(0).AsInt();
        }
        return JValue();
    });
    EXPECT_EQ(proxy->ClassName(), "com.example.Listener");
    // Declared after everything its work refers to, so it is destroyed first.
    JavaThread thread("java test thread");
    thread.Post([&] { b.Call(proxy, "onResult", {I(2)}); });
    thread.Post([&] { b.Call(proxy, "onResult", {I(3)}); });
    thread.Flush();
    EXPECT_EQ(calls.load(), 5);
    EXPECT_NE(seen, std::this_thread::get_id());
}

TEST(JavaThread, KeepsRunningAfterAThrowAndDropsWorkAfterClose) {
    JavaThread thread("java test thread");
    std::atomic<int> ran{0};
    // An exception that left a std::thread's function would end the process, so the thread has to
    // catch it and carry on with the next item.
    thread.Post([] { throw std::runtime_error("bad"); });
    thread.Post([&] { ++ran; });
    thread.Flush();
    EXPECT_EQ(ran.load(), 1);
    thread.Close();
    // Work posted after Close is dropped, and the Flush below must still return instead of waiting
    // for it.
    thread.Post([&] { ++ran; });
    thread.Flush();
    EXPECT_EQ(ran.load(), 1);
}

TEST(AdOverlay, CountdownGatesTheCloseButton) {
    struct Case {
        double elapsed;
        int shown;
        bool canClose;
    } cases[] = {{0, 5, false}, {0.5, 5, false}, {1.0, 4, false}, {4.99, 1, false}, {5.0, 0, true}, {9, 0, true}};
    for (const auto& c : cases) {
        AdOverlay o(AdOverlayKind::RewardVideo, "free", 5);
        // In frames, as the overlay sees them.
        double left = c.elapsed;
        // Splits the time into frames of 1/60 second with a shorter last one. Rounding errors add
        // up over the 300 or so ticks to 5.0, and the overlay must still reach 0 there; the small
        // threshold keeps a leftover from adding another tick.
        while (left > 1e-12) {
            double dt = left < 1.0 / 60 ? left : 1.0 / 60;
            o.Tick(dt);
            left -= dt;
        }
        EXPECT_EQ(o.CountdownShown(), c.shown) << c.elapsed;
        EXPECT_EQ(o.CanClose(), c.canClose) << c.elapsed;
        // A refused Close changes nothing, so the outcome below is still Showing.
        EXPECT_EQ(o.Close(), c.canClose) << c.elapsed;
        EXPECT_EQ(o.GetOutcome(), c.canClose ? AdOverlay::Outcome::Watched : AdOverlay::Outcome::Showing);
    }
}

TEST(AdOverlay, CancelEndsWithoutRewardAndOnlyOnce) {
    AdOverlay o(AdOverlayKind::Interstitial, "back", 5);
    o.Tick(2);
    EXPECT_TRUE(o.Cancel());
    EXPECT_EQ(o.GetOutcome(), AdOverlay::Outcome::Cancelled);
    // Runs well past the 5 second countdown: a cancelled overlay must not become closable later.
    o.Tick(10);
    EXPECT_FALSE(o.Close());
    EXPECT_FALSE(o.Cancel());
}

}  // namespace
}  // namespace pelomir::platform
