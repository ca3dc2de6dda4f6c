/*
 * Drives NodeController through whole runs and checks the order of signals, the log lines and the
 * state of the queues. A test builds inactive nodes, adds checks and actions, links them by
 * pointer, switches them on with Live and triggers them by CheckCompletion or pointer input. A run
 * signals Start, goes through parallel nodes and actions, then children, and ends in Complete,
 * Cancel or Error. Game time moves only when the world is stepped, so runs without actions finish
 * inside the triggering call. Nodes share queue 0 unless given another index, which is why one
 * node's run can drop, delay or cancel another's.
 */
#include "engine/NodeController.h"

#include <gtest/gtest.h>

#include "NodeFixture.h"
#include "audio/SoundManager.h"
#include "engine/INodeSetup.h"
#include "platform/storage/DataFolder.h"
#include "save/SaveHandler.h"
#include "support/TempDir.h"

namespace pelomir::testing {
namespace {

using platform::LogLevel;
using platform::Vec3;

// Members are destroyed in reverse order: the log unsubscribes first, then the world goes, and the
// temporary folder outlives both.
struct NodeFixture : ::testing::Test {
    TempDir dir;
    TestWorld world;
    SignalLog signals;

    // A sound manager with its click clip, on a save store in a fresh folder.
    void MakeSoundManager() {
        platform::storage::DataFolder::Set(dir.Path());
        SaveHandler::Initialize();
        auto& sm = world.Create("Sound").AddComponent<SoundManager>();
        // Keys and values are two lists matched by position, so they need the same length.
        sm.dictAudioClipDefault._keys = {AudioTypeDefault::Audio_Click};
        sm.dictAudioClipDefault._values = {{"sound/click"}};
        world.Step();
    }
    // Counts the click sounds recorded so far. It steps one frame before reading the records, so
    // each call also moves game time on.
    size_t Clicks() {
        world.Step();
        size_t n = 0;
        for (auto& r : platform::AudioSystem::Current().Records()) n += r.clip == "sound/click";
        return n;
    }
};

TEST_F(NodeFixture, SignalsOfANodeWithATimedActionAndAnIdentifiedChild) {
    auto& node = MakeNode("Node", "node");
    AddAction(node, 1.0f);
    auto& child = Live(MakeNode("Child", "child"));
    node.CompleteChildNodes.push_back(&child);
    Live(node).CheckCompletion();
    EXPECT_EQ(signals.Joined(), "Start(node)");
    EXPECT_TRUE(node.IsActing.Value());
    world.StepSeconds(0.9);
    EXPECT_EQ(signals.Joined(), "Start(node)");
    world.StepSeconds(0.2);
    EXPECT_EQ(signals.Joined(), "Start(node) Start(child) Complete(child) Complete(node)");
    // The child's Start is entry 1, and it must come when the 1 s action ends, give or take two
    // frames.
    EXPECT_NEAR(signals.times[1], 1.0, 2 * TestWorld::DT);
    EXPECT_FALSE(node.IsActing.Value());
    EXPECT_TRUE(world.Log().Contains("Node节点开始运行"));
    EXPECT_TRUE(world.Log().Contains("Node节点结束运行"));
}

TEST_F(NodeFixture, ACompletedRunWritesPendingSaveChangesAfterItsCompleteSignal) {
    platform::storage::DataFolder::Set(dir.Path());
    SaveHandler::Initialize();
    SaveHandler::SetSystemData<int32_t>("probe", 7);  // pending, not written
    const auto file = SaveHandler::FilePath();
    std::vector<bool> writtenAt;
    // Notes at each signal whether the save file exists yet. Two false entries followed by an
    // existing file place the write after Complete, not between the action and the signal.
    signals.onSignal = [&](const NodeController::NodeSignal&) {
        writtenAt.push_back(std::filesystem::exists(file));
    };
    auto& node = MakeNode("Node", "node");
    AddAction(node, 0.5f);
    Live(node).CheckCompletion();
    world.StepSeconds(0.7);
    EXPECT_EQ(signals.Joined(), "Start(node) Complete(node)");
    EXPECT_EQ(writtenAt, (std::vector<bool>{false, false}));
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(NodeFixture, IncompleteBranchRunsItsOwnParallelNodesAndChildrenButNoActions) {
    auto& node = MakeNode("Node", "n");
    auto& check = node.Owner().AddComponent<FixedCheck>();
    check.Answer = false;
    auto& action = AddAction(node, 0);
    auto& onIncomplete = Live(MakeNode("P1", "p1"));
    auto& onComplete = Live(MakeNode("P2", "p2"));
    // The flags after the pointer enable the entry for the complete and the incomplete branch, in
    // that order, so only p1 belongs to this run.
    node.ParallelActingNodes = {{&onIncomplete, false, true}, {&onComplete, true, false}};
    node.IncompleteChildNodes = {&Live(MakeNode("I", "i"))};
    node.CompleteChildNodes = {&Live(MakeNode("C", "c"))};
    Live(node).CheckCompletion();
    world.Step(3);
    // Only n carries the "!", since p1 and i have no checks and so take their own complete branch.
    EXPECT_EQ(signals.Joined(), "Start(!n) Start(p1) Complete(p1) Start(i) Complete(i) Complete(!n)");
    EXPECT_EQ(action.Runs, 0);
}

// One row for ShortCircuit: the checks' answers in component order, the expected verdict, and the
// tags of the checks that were really asked.
struct CheckCase {
    bool needAll;
    std::vector<bool> answers;
    bool complete;
    const char* calls;
};

class ShortCircuit : public NodeFixture, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ShortCircuit, ChecksStopAtTheDecidingOne) {
    const CheckCase& c = GetParam();
    std::vector<std::string> calls;
    auto& node = MakeNode("Node");
    node.NeedAllComplete = c.needAll;
    for (size_t i = 0; i < c.answers.size(); ++i) {
        auto& check = node.Owner().AddComponent<FixedCheck>();
        check.Answer = c.answers[i];
        // Tags follow the order of adding, so the call log shows both which checks ran and in what
        // order.
        check.Tag = "c" + std::to_string(i);
        check.Calls = &calls;
    }
    Live(node);
    EXPECT_EQ(node.IsComplete(), c.complete);
    EXPECT_EQ(Join(calls), c.calls);
}

// Without needAll the first true decides, with it the first false, and a node with no checks
// counts as complete. For {true, false, true} with needAll, c0 lets the search go on, c1 settles
// it as incomplete and c2 is never asked.
INSTANTIATE_TEST_SUITE_P(NodeController, ShortCircuit,
                         ::testing::Values(CheckCase{false, {}, true, ""},
                                           CheckCase{false, {false, true}, true, "c0, c1"},
                                           CheckCase{false, {true, false}, true, "c0"},
                                           CheckCase{false, {false, false}, false, "c0, c1"},
                                           CheckCase{true, {false, true}, false, "c0"},
                                           CheckCase{true, {true, true}, true, "c0, c1"},
                                           CheckCase{true, {true, false, true}, false, "c0, c1"}));

TEST_F(NodeFixture, CancellingARunningNodeCancelsItsRunningTreeInnerFirst) {
    auto& a = MakeNode("A", "a");
    AddAction(a, 5);
    auto& p = MakeNode("P", "p");
    AddAction(p, 5);
    a.ParallelActingNodes = {{&Live(p), true, false}};
    a.CompleteChildNodes = {&Live(MakeNode("C", "c"))};
    Live(a).CheckCompletion();
    // After 10 frames both 5 s actions are still running, so c has not started and must not show
    // up in the cancellation.
    world.Step(10);
    auto& x = Live(MakeNode("X", "x"));
    x.ExecuteType = ExecuteType::CancelCurrentAndAddToQueueAsFirst;
    x.CheckCompletion();
    // The parallel node is cancelled before the node that started it, and both before x begins.
    EXPECT_EQ(signals.Joined(), "Start(a) Start(p) Cancel(p) Cancel(a) Start(x) Complete(x)");
    EXPECT_FALSE(a.IsActing.Value());
    EXPECT_FALSE(p.IsActing.Value());
    EXPECT_EQ(a.ActiveRuns(), 0);
    // 6 s goes past the end of both 5 s actions; a leftover subscription would add signals here.
    world.StepSeconds(6);  // the cancelled actions never finish into anything
    EXPECT_EQ(signals.entries.size(), 6u);
}

TEST_F(NodeFixture, TriggersWhileTheQueueIsBusyAreDroppedByDefault) {
    MakeSoundManager();
    // This node has no ID and so sends no signals, which leaves the log to the tapped node alone.
    auto& busy = MakeNode("Busy");
    AddAction(busy, 2);
    Live(busy).CheckCompletion();
    auto& tapped = MakeNode("Tapped", "tapped");
    tapped.NodeHasClickEvent = true;
    Live(tapped).OnPointerDown();
    tapped.OnPointerClick();
    // The click sound plays although the trigger was dropped, so feedback does not depend on the
    // queue.
    EXPECT_EQ(Clicks(), 1u);
    EXPECT_EQ(signals.Joined(), "");
    EXPECT_TRUE(world.Log().Contains("NA-BusyStart -> QueueLine: 0", LogLevel::Debug));
    // 2.2 s outlasts the 2 s action, so the queue is free and the same tap now starts a run.
    world.StepSeconds(2.2);
    tapped.OnPointerDown();
    tapped.OnPointerClick();
    EXPECT_EQ(signals.Joined(), "Start(tapped) Complete(tapped)");
}

// One row for Pointer: the node's pointer settings, its movement between press and release, and
// the number of runs that should follow.
struct PointerCase {
    const char* name;
    bool pointerDownSetup;
    bool dontTriggerWhenMoved;
    Vec3 moveBy;     // between pointer down and click
    bool backAgain;  // returned to exactly where it was pressed
    int triggers;    // runs started, by pointer down or click
};

class Pointer : public NodeFixture, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(Pointer, DownAndClick) {
    const PointerCase& c = GetParam();
    MakeSoundManager();
    auto& node = MakeNode("Button", "b");
    node.NodeHasClickEvent = true;
    node.IsPointerDownSetup = c.pointerDownSetup;
    node.DontTriggerWhenPosChanged = c.dontTriggerWhenMoved;
    auto& t = Live(node).GetTransform();
    t.SetPosition({10, 20, 0});
    node.OnPointerDown();
    // The press position is stored whether or not the press itself triggers, because the click
    // compares against it.
    EXPECT_EQ(node.ClickDownPos, (Vec3{10, 20, 0}));
    t.SetPosition(Vec3{10, 20, 0} + c.moveBy);
    if (c.backAgain) t.SetPosition({10, 20, 0});
    node.OnPointerClick();
    EXPECT_EQ(static_cast<int>(std::count(signals.entries.begin(), signals.entries.end(), "Start(b)")),
              c.triggers);
    // One press and click make one sound in each case, including those where the movement
    // suppresses the run.
    EXPECT_EQ(Clicks(), 1u);
}

// The comparison has no tolerance: moving from x = 10 to 10.001 already suppresses the click. Only
// the end position counts, so leaving and coming back triggers. With pointerDownSetup the press
// starts the run, so later movement cannot stop it and the click adds no second one.
INSTANTIATE_TEST_SUITE_P(
    NodeController, Pointer,
    ::testing::Values(PointerCase{"Click", false, false, {}, false, 1},
                      PointerCase{"ClickAfterDragIgnoringMoves", false, false, {5, 0, 0}, false, 1},
                      PointerCase{"ClickAfterDrag", false, true, {5, 0, 0}, false, 0},
                      PointerCase{"ClickAfterTinyDrag", false, true, {0.001f, 0, 0}, false, 0},
                      PointerCase{"ClickBackInPlace", false, true, {5, 0, 0}, true, 1},
                      PointerCase{"OnPointerDown", true, true, {5, 0, 0}, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeFixture, PointerInputWithoutClickEventOnlyRemembersThePosition) {
    MakeSoundManager();
    auto& node = Live(MakeNode("Plain", "p"));
    node.GetTransform().SetPosition({1, 2, 3});
    node.OnPointerDown();
    node.OnPointerClick();
    EXPECT_EQ(node.ClickDownPos, (Vec3{1, 2, 3}));
    EXPECT_EQ(Clicks(), 0u);
    EXPECT_EQ(signals.Joined(), "");
}

// Going live fires both triggers. The first run holds the queue for its 1 s action, so the second
// is dropped by the default policy and the action runs once.
TEST_F(NodeFixture, StartAndEnableTriggersAndTheSecondIsDropped) {
    auto& node = MakeNode("Node", "n");
    node.CheckOnStart = true;
    node.CheckOnEnable = true;
    auto& action = AddAction(node, 1);
    Live(node);
    world.StepSeconds(1.5);
    EXPECT_EQ(action.Runs, 1);
    // Enabled again: triggered again.
    node.Owner().SetActive(false);
    node.Owner().SetActive(true);
    world.StepSeconds(1.5);
    EXPECT_EQ(action.Runs, 2);
}

TEST_F(NodeFixture, DestroyedReferencesAreSkippedAndLoggedOnce) {
    auto& node = MakeNode("Node", "n");
    auto& gone = Live(MakeNode("Gone", "gone"));
    auto& kept = Live(MakeNode("Kept", "kept"));
    // Gathering happens when the node goes live: the repeated pointer leaves two children, and the
    // null entry leaves one parallel node.
    node.CompleteChildNodes = {&gone, &kept, &gone};
    node.ParallelActingNodes = {{&gone, true, true}, {nullptr, true, true}};
    Live(node);
    EXPECT_EQ(node.CompleteChildNodes.size(), 2u);   // duplicate dropped
    EXPECT_EQ(node.ParallelActingNodes.size(), 1u);  // unset entry dropped
    // Destroyed only after gathering, so the lists still refer to it and the run itself has to
    // skip it.
    gone.Owner().Destroy();
    world.Step();
    node.CheckCompletion();
    node.CheckCompletion();
    EXPECT_EQ(signals.Joined(),
              "Start(n) Start(kept) Complete(kept) Complete(n) "
              "Start(n) Start(kept) Complete(kept) Complete(n)");
    // Two runs meet the destroyed node in two lists, four times in all, but it is reported once.
    EXPECT_EQ(world.Log().Count("was destroyed; skipped"), 1u);
}

TEST_F(NodeFixture, FailingActionEndsTheRunWithErrorAndTheQueueMovesOn) {
    auto& node = MakeNode("Node", "n");
    // The action throws from OnComplete, which runs a frame after the trigger, so next can be
    // queued behind n first.
    AddAction(node, 0).ThrowText = "door stuck";
    auto& p = MakeNode("P", "p");
    AddAction(p, 5);
    node.ParallelActingNodes = {{&Live(p), true, false}};
    Live(node).CheckCompletion();
    auto& next = Live(MakeNode("Next", "next"));
    next.ExecuteType = ExecuteType::AddToQueue;
    next.CheckCompletion();
    world.Step(2);
    // The parallel node is cancelled before Error(n) although its 5 s are not over; otherwise it
    // would outlive its run. The queue then goes on to the waiting node.
    EXPECT_EQ(signals.Joined(), "Start(n) Start(p) Cancel(p) Error(n) Start(next) Complete(next)");
    EXPECT_TRUE(world.Log().Contains("ActionTrace:n\ndoor stuck", LogLevel::Error));
    EXPECT_FALSE(node.IsActing.Value());
}

TEST_F(NodeFixture, FailingChildCheckFailsTheParentAndFailingOwnCheckSubmitsNothing) {
    auto& parent = MakeNode("Parent", "parent");
    auto& child = MakeNode("Child", "child");
    auto& broken = child.Owner().AddComponent<FixedCheck>();
    broken.Throws = true;
    broken.Tag = "x";
    parent.CompleteChildNodes = {&Live(child)};
    Live(parent).CheckCompletion();
    // The child's check throws before the child has signalled Start, so only the parent appears in
    // the log, and its run ends in Error.
    EXPECT_EQ(signals.Joined(), "Start(parent) Error(parent)");
    EXPECT_TRUE(world.Log().Contains("ActionTrace:parent\ncheck x broke", LogLevel::Error));
    // Triggered directly, the node asks its checks before it submits a command. The exception is
    // logged instead of reaching the caller, and the queue stays empty.
    child.CheckCompletion();
    EXPECT_TRUE(world.Log().Contains("Exception occurs out of Command.", LogLevel::Error));
    EXPECT_EQ(CommandHandler::FindQueue(0)->ActionQueue.Count(), 0u);
}

// A setup block that always throws, to show that one failing block does not keep its node from
// working.
class ThrowingSetup : public platform::Component, public INodeSetup {
public:
    void Setup(NodeController&) override { throw std::runtime_error("wiring failed"); }
};

TEST_F(NodeFixture, FailingSetupIsLoggedAndTheNodeStillWorks) {
    auto& node = MakeNode("Node", "n");
    node.Owner().AddComponent<ThrowingSetup>();
    Live(node).CheckCompletion();
    EXPECT_TRUE(world.Log().Contains("wiring failed", LogLevel::Error));
    EXPECT_EQ(signals.Joined(), "Start(n) Complete(n)");
}

TEST_F(NodeFixture, CyclesEndWithAnErrorNamingThem) {
    auto& a = MakeNode("A", "a");
    auto& b = MakeNode("B");
    a.CompleteChildNodes = {&b};
    b.CompleteChildNodes = {&a};
    Live(b);
    Live(a).CheckCompletion();
    EXPECT_TRUE(world.Log().Contains("node cycle: A -> B -> A", LogLevel::Error));
    // The number of rounds before the limit is left open; what matters is that each started run of
    // a also ends in Error.
    EXPECT_EQ(std::count(signals.entries.begin(), signals.entries.end(), "Start(a)"),
              std::count(signals.entries.begin(), signals.entries.end(), "Error(a)"));
    EXPECT_EQ(a.ActiveRuns(), 0);
    EXPECT_EQ(CommandHandler::FindQueue(0)->ActionQueue.Count(), 0u);

    // A node that is its own child, with an action: a loop that stops at the limit.
    auto& loop = MakeNode("Loop", "loop");
    // The action waits a frame in each round, so this cycle spreads over many frames instead of
    // unfolding within one call. The re-entry limit has to hold across frames too.
    AddAction(loop, 0);
    loop.CompleteChildNodes = {&loop};
    loop.ExecuteQueueIndex = 1;
    Live(loop).CheckCompletion();
    // Allows three frames for each permitted round, enough for the loop to reach its limit.
    world.Step(3 * NodeController::MAX_REENTRY);
    EXPECT_TRUE(world.Log().Contains("node cycle: Loop -> Loop", LogLevel::Error));
    EXPECT_EQ(loop.ActiveRuns(), 0);
}

TEST_F(NodeFixture, AThousandNestedNodesRunAndCancelInFlatStack) {
    constexpr int N = 1000;
    // Builds N nodes in which each is the only child of the one before. Links and the optional
    // last action are set before any node goes live, because that is when blocks are gathered.
    auto chain = [](const char* prefix, float lastActionSeconds) {
        std::vector<NodeController*> nodes;
        for (int i = 0; i < N; ++i)
            nodes.push_back(&MakeNode((prefix + std::to_string(i)).c_str(), prefix + std::to_string(i)));
        for (int i = 0; i + 1 < N; ++i) nodes[i]->CompleteChildNodes = {nodes[i + 1]};
        if (lastActionSeconds > 0) AddAction(*nodes[N - 1], lastActionSeconds);
        for (auto* n : nodes) Live(*n);
        return nodes;
    };
    auto instant = chain("i", 0);
    instant[0]->CheckCompletion();
    // N Starts run down the chain and N Completes come back up: entry 999 is the deepest Start,
    // 1000 the deepest Complete and 1999 the Complete of the first node. The assertion on the size
    // guards the indexing below.
    ASSERT_EQ(signals.entries.size(), 2u * N);
    EXPECT_EQ(signals.entries[N - 1], "Start(i999)");
    EXPECT_EQ(signals.entries[N], "Complete(i999)");
    EXPECT_EQ(signals.entries[2 * N - 1], "Complete(i0)");
    EXPECT_EQ(CommandHandler::FindQueue(0)->ActionQueue.Count(), 0u);

    // A chain whose deepest node is still acting, cancelled from its queue.
    auto waiting = chain("w", 10);
    for (auto* n : waiting) n->ExecuteQueueIndex = 1;
    // Only the entries are cleared, so from here on their indexes no longer match those in times.
    signals.entries.clear();
    waiting[0]->CheckCompletion();
    world.Step(2);
    // The deepest node acts for 10 s, so there are N Starts and no Complete yet.
    ASSERT_EQ(signals.entries.size(), static_cast<size_t>(N));
    // Without an ID, X adds no signals, and the log holds exactly N Starts and N Cancels.
    auto& x = Live(MakeNode("X"));
    x.ExecuteQueueIndex = 1;
    x.ExecuteType = ExecuteType::CancelCurrentAndAddToQueueAsFirst;
    x.CheckCompletion();
    ASSERT_EQ(signals.entries.size(), 2u * N);
    EXPECT_EQ(signals.entries[N], "Cancel(w999)");
    EXPECT_EQ(signals.entries[2 * N - 1], "Cancel(w0)");
    EXPECT_EQ(waiting[0]->ActiveRuns(), 0);
}

TEST_F(NodeFixture, NeverActiveNodeTakesTheCompleteBranchWithNothingGathered) {
    auto& parent = MakeNode("Parent", "parent");
    // This node is never switched on with Live, so its check and action are not gathered. It
    // therefore counts as complete despite the false answer, and the action never runs, while the
    // child list set by hand still does.
    auto& dormant = MakeNode("Dormant", "dormant");
    auto& action = AddAction(dormant, 0);
    dormant.Owner().AddComponent<FixedCheck>().Answer = false;
    dormant.CompleteChildNodes = {&Live(MakeNode("Grandchild", "g"))};
    parent.CompleteChildNodes = {&dormant};
    Live(parent).CheckCompletion();
    EXPECT_EQ(signals.Joined(),
              "Start(parent) Start(dormant) Start(g) Complete(g) Complete(dormant) Complete(parent)");
    EXPECT_EQ(action.Runs, 0);
}

TEST_F(NodeFixture, ANodeDestroyedDuringItsRunStillFinishesItsRun) {
    auto& node = MakeNode("Node", "n");
    AddAction(node, 3);
    node.CompleteChildNodes = {&Live(MakeNode("C", "c"))};
    Live(node).CheckCompletion();
    world.Step();
    // From here the test looks only at the log and the queue, since the node's object is gone.
    node.Owner().Destroy();
    world.Step();
    // The destroyed action ends stage A; the run goes on and leaves its queue.
    EXPECT_EQ(signals.Joined(), "Start(n) Start(c) Complete(c) Complete(n)");
    EXPECT_EQ(CommandHandler::FindQueue(0)->ActionQueue.Count(), 0u);
}

}  // namespace
}  // namespace pelomir::testing
