/*
 * Checks the timing and wiring rules that node content relies on: when actions run and end, when
 * children start, and which signals set off a listening node. Tests build nodes while they are
 * inactive, switch them on with Live, trigger them with CheckCompletion and step the world's
 * clock. SignalLog hears the same broker messages as NodeControllerIDSetup, so its entries show
 * both a node's own run and the runs it sets off. The last test covers reading ID holders from
 * JSON.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "NodeFixture.h"
#include "engine/EngineTypes.h"
#include "engine/NodeControllerIDSetup.h"
#include "platform/core/Template.h"

namespace pelomir::testing {
namespace {

using Type = NodeController::NodeSignal::Type;

struct ContractsFixture : ::testing::Test {
    TestWorld world;
    SignalLog signals;
};

TEST_F(ContractsFixture, StartDelayCompletesStageAInTheFrameOfOnComplete) {
    auto& node = MakeNode("Node", "n");
    // The duration is 0 and the start delay 0.5 s, so only the delay holds the child back.
    auto& action = AddAction(node, 0, 0.5f);
    auto& child = Live(MakeNode("Child", "child"));
    node.CompleteChildNodes = {&child};
    Live(node).CheckCompletion();
    // 0.45 s is still short of the 0.5 s delay, so OnComplete must not have run yet.
    world.StepSeconds(0.45);
    EXPECT_EQ(action.Runs, 0);
    uint64_t childStartFrame = 0;
    signals.onSignal = [&](const NodeController::NodeSignal& s) {
        if (s.Id == "child" && s.SignalType == Type::Start)
            childStartFrame = platform::Time::Current().FrameCount();
    };
    world.StepSeconds(0.1);
    ASSERT_EQ(action.Runs, 1);
    // Equal frame numbers show that the child starts in the very frame in which OnComplete
    // finished the action, not one later.
    EXPECT_EQ(childStartFrame, action.LastRunFrame);
    // Entry 0 is Start(n) and entry 1 is Start(child); the tolerance is two frames.
    EXPECT_NEAR(signals.times[1], 0.5, 2 * TestWorld::DT);
}

TEST_F(ContractsFixture, ZeroDelayStillWaitsAFrameAndLongActionsEmitEveryFrame) {
    auto& node = Live(MakeNode("Node"));
    auto& action = AddAction(node, 3.0f / 60.0f);
    std::vector<uint64_t> values;
    bool completed = false;
    // The action is subscribed to directly, with no node run around it, so frames and values can
    // be counted from the subscription on.
    auto sub = action.GetObservable().Subscribe(
        [&] { values.push_back(platform::Time::Current().FrameCount()); }, [&] { completed = true; });
    // Even with a delay of 0, subscribing does not call OnComplete; that waits for the next Step.
    EXPECT_EQ(action.Runs, 0);
    EXPECT_FALSE(action.FinishActing);
    world.Step();
    EXPECT_EQ(action.Runs, 1);
    world.Step(5);
    EXPECT_TRUE(completed);
    // One value per frame from OnComplete's frame up to the one that saw FinishActing.
    ASSERT_GE(values.size(), 3u);
    // Consecutive frame numbers rule out both a skipped frame and two values in one frame.
    for (size_t i = 1; i < values.size(); ++i) EXPECT_EQ(values[i], values[i - 1] + 1);
}

TEST_F(ContractsFixture, DestroyedActionCompletesItsStageAtOnce) {
    auto& node = MakeNode("Node", "n");
    AddAction(node, 100);
    auto& child = Live(MakeNode("Child", "child"));
    node.CompleteChildNodes = {&child};
    Live(node).CheckCompletion();
    world.StepSeconds(1);
    EXPECT_EQ(signals.Joined(), "Start(n)");
    // 100 s would outlast the test, so only the destruction can end the stage and let the child
    // start.
    node.Owner().GetComponent<TimedAction>()->Destroy();
    world.Step();
    EXPECT_EQ(signals.Joined(), "Start(n) Start(child) Complete(child) Complete(n)");
    // Subscribing to an action that is gone completes at once.
    bool completed = false;
    // The stream was gathered when the node went live and is still held by the node after its
    // action is gone.
    auto stream = node.CompleteActions.at(0);
    auto sub = stream.SubscribeCompleted([&] { completed = true; });
    EXPECT_TRUE(completed);
}

TEST_F(ContractsFixture, ChildrenStartAfterTheLongestAction) {
    auto& node = MakeNode("Node", "n");
    AddAction(node, 0);
    AddAction(node, 2);
    node.CompleteChildNodes = {&Live(MakeNode("Child", "child"))};
    Live(node).CheckCompletion();
    // The 0 s action has long finished by now, yet the child has to wait for the 2 s one.
    world.StepSeconds(1.9);
    EXPECT_EQ(signals.Joined(), "Start(n)");
    world.StepSeconds(0.2);
    EXPECT_EQ(signals.Joined(), "Start(n) Start(child) Complete(child) Complete(n)");
    EXPECT_NEAR(signals.times[1], 2.0, 2 * TestWorld::DT);
}

// One row for IdSetup: how the listener's setup is configured, which branch the watched node
// takes, and how often the listener should run.
struct IdSetupCase {
    const char* name;
    bool onComplete, onIncomplete;
    std::vector<Type> fired;
    bool watchedComplete;  // the watched node's branch
    int runs;              // runs of the listening node for one run of the watched one
};

class IdSetup : public ContractsFixture, public ::testing::WithParamInterface<IdSetupCase> {};

TEST_P(IdSetup, TriggersOnMatchingSignals) {
    const IdSetupCase& c = GetParam();
    auto& watched = MakeNode("Watched", "ztKAEdi3mgpTQ0ACa8WeI");
    // The check's answer decides the watched node's branch, and with it the IsComplete flag in its
    // signals.
    watched.Owner().AddComponent<FixedCheck>().Answer = c.watchedComplete;
    auto& listener = MakeNode("Listener", "listener");
    // The listener is triggered while the watched node still occupies their shared queue, so the
    // default policy would drop it; AddToQueue makes it wait instead.
    listener.ExecuteType = ExecuteType::AddToQueue;
    auto& setup = listener.Owner().AddComponent<NodeControllerIDSetup>();
    setup.ID = "ztKAEdi3mgpTQ0ACa8WeI";
    setup.OnComplete = c.onComplete;
    setup.OnIncomplete = c.onIncomplete;
    setup.FiredType = c.fired;
    // The listener goes live first, so its subscription exists before the watched node signals.
    Live(listener);
    Live(watched).CheckCompletion();
    world.Step();
    EXPECT_EQ(std::count(signals.entries.begin(), signals.entries.end(), "Complete(listener)"), c.runs);
}

// A run is triggered when the signal's type is in the fired list and its branch is enabled. In
// StartAndComplete, both signals of the one watched run match, giving 2 runs; in
// OnCompleteOfIncomplete, the type matches but the branch does not, giving 0.
INSTANTIATE_TEST_SUITE_P(
    NodeControllerIDSetup, IdSetup,
    ::testing::Values(IdSetupCase{"OnCompleteOfComplete", true, false, {Type::Complete}, true, 1},
                      IdSetupCase{"OnCompleteOfIncomplete", true, false, {Type::Complete}, false, 0},
                      IdSetupCase{"OnIncompleteOfIncomplete", false, true, {Type::Complete}, false, 1},
                      IdSetupCase{"StartOfEitherBranchA", true, true, {Type::Start}, true, 1},
                      IdSetupCase{"StartOfEitherBranchB", true, true, {Type::Start}, false, 1},
                      IdSetupCase{"StartAndComplete", true, false, {Type::Start, Type::Complete}, true, 2},
                      IdSetupCase{"EmptyFiredTypeNeverFires", true, true, {}, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContractsFixture, ChainedNodeInTheSameQueueIsDroppedUnderTheDefaultPolicy) {
    // The watched node's queue is busy until its completion has been processed.
    auto& a = MakeNode("A", "a");
    auto& b = MakeNode("B", "b");
    auto& setup = b.Owner().AddComponent<NodeControllerIDSetup>();
    setup.ID = "a";
    setup.OnComplete = true;
    setup.FiredType = {Type::Complete};
    Live(b);
    Live(a).CheckCompletion();
    // The trigger for b came during Complete(a), when queue 0 was still taken by a, so b left no
    // signal.
    EXPECT_EQ(signals.Joined(), "Start(a) Complete(a)");
    // Queue 1 is free while a finishes in queue 0, so the same trigger now runs b at once.
    b.ExecuteQueueIndex = 1;
    a.CheckCompletion();
    EXPECT_EQ(signals.Joined(), "Start(a) Complete(a) Start(a) Complete(a) Start(b) Complete(b)");
}

TEST_F(ContractsFixture, SetupSubscriptionEndsWithItsComponent) {
    auto& b = MakeNode("B", "b");
    auto& setup = b.Owner().AddComponent<NodeControllerIDSetup>();
    setup.ID = "a";
    setup.OnComplete = true;
    setup.FiredType = {Type::Start};
    Live(b);
    auto& broker = platform::rx::MessageBroker::Current();
    // The count includes the log's own subscription, so the test expects one fewer afterwards
    // rather than zero.
    size_t before = broker.SubscriberCount<NodeController::NodeSignal>();
    setup.Destroy();
    world.Step();
    EXPECT_EQ(broker.SubscriberCount<NodeController::NodeSignal>(), before - 1);
    // This signal matches the setup in id, branch and type; a subscription still alive would add
    // Start(b) to the log.
    broker.Publish(NodeController::NodeSignal{"a", true, Type::Start});
    EXPECT_EQ(signals.Joined(), "Start(a)");
}

TEST_F(ContractsFixture, IdHoldersAreSettingsAssets) {
    RegisterEngineTypes(platform::TypeRegistry::Global());
    auto nc = platform::ReadSettingsAsset(
        nlohmann::json::parse(
            R"({"format":"pelomir-asset/1","type":"NCIdHolder","fields":{"ID":"ztKAEdi3mgpTQ0ACa8WeI"}})"),
        "ids/test");
    ASSERT_TRUE(nc) << nc.error();
    // The reader returns a base pointer, so the cast also proves that the "type" field chose the
    // concrete class.
    auto id = std::dynamic_pointer_cast<NCIdHolder>(*nc);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->ID, "ztKAEdi3mgpTQ0ACa8WeI");
    auto sql = platform::ReadSettingsAsset(
        nlohmann::json::parse(
            R"({"format":"pelomir-asset/1","type":"SQLIdHolder","fields":{"ID":"k","IsSystemData":true,"GroupID":3}})"),
        "ids/sql");
    ASSERT_TRUE(sql) << sql.error();
    auto s = std::dynamic_pointer_cast<SQLIdHolder>(*sql);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->IsSystemData);
    EXPECT_EQ(s->GroupID, 3);
    // A number in a string field must make the read fail rather than be converted to "5".
    auto bad = platform::ReadSettingsAsset(
        nlohmann::json::parse(R"({"format":"pelomir-asset/1","type":"NCIdHolder","fields":{"ID":5}})"),
        "ids/bad");
    EXPECT_FALSE(bad);
}

}  // namespace
}  // namespace pelomir::testing
