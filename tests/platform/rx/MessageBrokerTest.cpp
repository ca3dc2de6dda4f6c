/*
 * Checks which subscribers a broker message reaches when the set of subscriptions changes, or
 * another message is published, while a delivery is still running. The first test runs a table of
 * actions through three subscribers that append to one shared string, so the text shows the exact
 * call order. The others check that delivery is keyed by message type, that an exception ends just
 * the subscription that threw, and that a new TestWorld brings a broker without the old
 * subscriptions. A TestWorld is created before MessageBroker::Current() is called.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/rx/MessageBroker.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;
using namespace pelomir::platform::rx;
using pelomir::testing::TestWorld;

namespace {
struct PingMsg {
    int n;
};
struct OtherMsg {};

// Three subscribers A, B, C in that order. On the first message (n == 1) one of them
// does `act`; then a second message (n == 2) is published. `expected` lists every call
// as subscriber name + message number.
struct Case {
    const char* rule;
    std::function<void(MessageBroker&, std::vector<Disposable>&, std::string&)> act;  // run by B on n == 1
    const char* expected;
};
}  // namespace

TEST(MessageBroker, DeliveryRulesDuringADelivery) {
    Case cases[] = {
        {"no change: subscription order", [](auto&, auto&, auto&) {}, "A1 B1 C1 A2 B2 C2"},
        {"disposed during delivery is not called afterwards", [](auto&, auto& subs, auto&) { subs[2].Dispose(); },
         "A1 B1 A2 B2"},
        {"disposing itself during delivery", [](auto&, auto& subs, auto&) { subs[1].Dispose(); }, "A1 B1 C1 A2 C2"},
        {"disposing an earlier one", [](auto&, auto& subs, auto&) { subs[0].Dispose(); }, "A1 B1 C1 B2 C2"},
        {"added during delivery is first called on the next publish",
         [](auto& broker, auto& subs, auto& log) {
             // The new handle goes into subs so that D is still subscribed when message 2 is
             // published; a dropped handle would end the subscription at once.
             subs.push_back(broker.template Messages<PingMsg>().Subscribe(
                 [&log](const PingMsg& m) { log += "D" + std::to_string(m.n) + " "; }));
         },
         "A1 B1 C1 A2 B2 C2 D2"},
        {"nested publish is delivered at once, in order",
         [](auto& broker, auto&, auto&) { broker.Publish(PingMsg{9}); }, "A1 B1 A9 B9 C9 C1 A2 B2 C2"},
    };
    for (auto& c : cases) {
        // Declared first so that it is destroyed last: the handles in subs go before the log and
        // the world they depend on.
        TestWorld w;
        MessageBroker& broker = MessageBroker::Current();
        std::string log;
        std::vector<Disposable> subs;
        for (const char* name : {"A", "B", "C"}) {
            // Copied into a string that the handler captures by value, because the handler runs
            // long after this loop variable is gone.
            std::string who = name;
            subs.push_back(broker.Messages<PingMsg>().Subscribe([&, who](const PingMsg& m) {
                log += who + std::to_string(m.n) + " ";
                // A nested publish reaches B as well, with n == 9. The test for n == 1 keeps B
                // from publishing again without end.
                if (who == "B" && m.n == 1) c.act(broker, subs, log);
            }));
        }
        broker.Publish(PingMsg{1});
        broker.Publish(PingMsg{2});
        // Each entry ends in a space, so the last one is cut off to match expected; pop_back on an
        // empty string would be undefined.
        if (!log.empty()) log.pop_back();
        EXPECT_EQ(log, c.expected) << c.rule;
    }
}

TEST(MessageBroker, KeyedByTypeAndAThrowingSubscriberOnlyEndsItself) {
    TestWorld w;
    MessageBroker& broker = MessageBroker::Current();
    broker.Publish(PingMsg{0});  // nobody listens yet: nothing happens
    int pings = 0, others = 0, broken = 0;
    auto a = broker.Messages<PingMsg>().Subscribe([&](const PingMsg&) {
        ++broken;
        throw std::runtime_error("receiver failed");
    });
    auto b = broker.Messages<PingMsg>().Subscribe([&](const PingMsg&) { ++pings; });
    auto c = broker.Messages<OtherMsg>().Subscribe([&](const OtherMsg&) { ++others; });
    EXPECT_NO_THROW(broker.Publish(PingMsg{1}));
    broker.Publish(PingMsg{2});
    broker.Publish(OtherMsg{});
    EXPECT_EQ(broken, 1);
    EXPECT_EQ(pings, 2);
    EXPECT_EQ(others, 1);
    // The thrower left during message 1 and c listens to another type, so b alone is counted.
    EXPECT_EQ(broker.SubscriberCount<PingMsg>(), 1u);
    EXPECT_TRUE(w.Log().Contains("receiver failed", LogLevel::Error));
}

TEST(MessageBroker, EachContextHasItsOwn) {
    int seen = 0;
    {
        TestWorld w;
        // Release() keeps the subscription alive past the temporary handle. Without it the
        // handle's destruction would end the subscription, and seen would stay 0 even if both
        // worlds shared a broker.
        MessageBroker::Current().Messages<PingMsg>().Subscribe([&](const PingMsg&) { ++seen; }).Release();
    }
    TestWorld w2;
    MessageBroker::Current().Publish(PingMsg{1});
    EXPECT_EQ(seen, 0);
}
