/*
 * Runs commands through the static CommandHandler and checks when they start, in what order, and
 * what is logged or announced about them. The ManualCommand objects write their starts and cancels
 * into a shared log and, unless cancelled, run until the test calls Finish or Fail, so the test
 * decides when a queue may move on. The tests submit streams with an ExecuteType and a title, let
 * frames pass with TestWorld where the handler waits for one, and compare the joined log. Commands
 * that need no control use Empty, which completes as soon as it starts.
 */
#include "engine/CommandHandler.h"

#include <gtest/gtest.h>

#include "NodeFixture.h"
#include "platform/rx/Sources.h"

namespace pelomir::testing {
namespace {

using platform::LogLevel;

struct QueueFixture : ::testing::Test {
    std::vector<std::string> log;  // outlives the world: teardown cancels what still runs
    TestWorld world;
};

// Queue 0 runs A with B waiting when C arrives with each admission policy.
struct AdmissionCase {
    ExecuteType type;
    const char* whileBusy;  // what ran by the time C was submitted
    const char* afterAll;   // everything, after A, then each next head, completed
};

class Admission : public QueueFixture, public ::testing::WithParamInterface<AdmissionCase> {};

TEST_P(Admission, BusyQueue) {
    const AdmissionCase& c = GetParam();
    ManualCommand a("A", &log), b("B", &log), cc("C", &log);
    CommandHandler::ExecuteCommand(a.Stream(), ExecuteType::AddToQueue, "A", 0);
    CommandHandler::ExecuteCommand(b.Stream(), ExecuteType::AddToQueue, "B", 0);
    CommandHandler::ExecuteCommand(cc.Stream(), c.type, "C", 0);
    EXPECT_EQ(Join(log), c.whileBusy);
    // Finish whatever runs, head by head, stepping frames between.
    for (int i = 0; i < 4; ++i) {
        // Four rounds are enough for three heads and one idle frame. Just the queue's head is
        // finished here, so in the FreeAction case C is left running, and its start is all the log
        // expects.
        world.Step();
        auto* q = CommandHandler::FindQueue(0);
        // The queue may be empty while C still has to start: with WaitForAllActionDone, C is not
        // held in queue 0.
        if (q->ActionQueue.Count() == 0) continue;
        const std::string head = q->ActionQueue[0].title;
        (head == "A" ? a : head == "B" ? b : cc).Finish();
    }
    world.Step(2);
    EXPECT_EQ(Join(log), c.afterAll);
    EXPECT_EQ(CommandHandler::FindQueue(0)->ActionQueue.Count(), 0u);
}

// While A runs and B waits, the policies differ in what becomes of C: dropped for good, put behind
// B, put between A and B, started in place of the cancelled A, started beside the queue, or held
// back until A and B are done. The test name is the number of the policy, which has to be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(
    CommandHandler, Admission,
    ::testing::Values(AdmissionCase{ExecuteType::DontExecuteWhenActionExist, "start A", "start A, start B"},
                      AdmissionCase{ExecuteType::AddToQueue, "start A", "start A, start B, start C"},
                      AdmissionCase{ExecuteType::AddToQueueAsFirst, "start A", "start A, start C, start B"},
                      AdmissionCase{ExecuteType::CancelCurrentAndAddToQueueAsFirst,
                                    "start A, cancel A, start C", "start A, cancel A, start C, start B"},
                      AdmissionCase{ExecuteType::FreeAction, "start A, start C", "start A, start C, start B"},
                      AdmissionCase{ExecuteType::WaitForAllActionDone, "start A",
                                    "start A, start B, start C"}),
    [](const auto& info) { return std::to_string(static_cast<int>(info.param.type)); });

TEST_F(QueueFixture, FreeActionLeavesTheQueueUntouched) {
    ManualCommand a("A", &log), f("F", &log);
    CommandHandler::ExecuteCommand(a.Stream(), ExecuteType::AddToQueue, "A", 0);
    CommandHandler::ExecuteCommand(f.Stream(), ExecuteType::FreeAction, "F", 0);
    auto* q = CommandHandler::FindQueue(0);
    ASSERT_EQ(q->ActionQueue.Count(), 1u);
    EXPECT_EQ(q->ActionQueue[0].title, "A");
    f.Finish();
    EXPECT_EQ(q->ActionQueue.Count(), 1u);
}

TEST_F(QueueFixture, WaitForAllActionDoneWaitsForEveryQueueAndStartsOnALaterFrame) {
    ManualCommand a("A", &log), w("W", &log);
    std::vector<std::string> messages;
    auto sub =
        platform::rx::MessageBroker::Current().Messages<CommandHandler::CommandCompleteMessage>().Subscribe(
            [&](const CommandHandler::CommandCompleteMessage& m) { messages.push_back(m.CommandTitle); });
    // A occupies queue 3 while W is submitted for queue 0, so W has to wait for work outside its
    // own number.
    CommandHandler::ExecuteCommand(a.Stream(), ExecuteType::AddToQueue, "A", 3);
    CommandHandler::ExecuteCommand(w.Stream(), ExecuteType::WaitForAllActionDone, "W", 0);
    world.Step(3);
    EXPECT_EQ(Join(log), "start A");
    a.Finish();
    EXPECT_EQ(Join(log), "start A");  // polled once per frame, not on the completion
    world.Step();
    EXPECT_EQ(Join(log), "start A, start W");
    // The wait's message marks the end of waiting, before W itself has completed.
    EXPECT_EQ(Join(messages), "A, W");
    EXPECT_EQ(CommandHandler::FindQueue(0), nullptr);  // no queue was made for it
}

TEST_F(QueueFixture, CompletionLeavesTheQueueThenAnnouncesThenStartsTheNext) {
    ManualCommand a("A", &log), b("B", &log);
    auto sub =
        platform::rx::MessageBroker::Current().Messages<CommandHandler::CommandCompleteMessage>().Subscribe(
            [&](const CommandHandler::CommandCompleteMessage& m) {
                // Writing into the same log as the commands puts the announcement in order with
                // the starts. The count of 1 is B alone: A has left before the message goes out,
                // and B has not started yet.
                log.push_back("complete " + m.CommandTitle + " (queue holds " +
                              std::to_string(CommandHandler::FindQueue(m.CommandLine)->ActionQueue.Count()) +
                              ")");
            });
    CommandHandler::ExecuteCommand(a.Stream(), ExecuteType::AddToQueue, "A", 2);
    CommandHandler::ExecuteCommand(b.Stream(), ExecuteType::AddToQueue, "B", 2);
    a.Finish();
    EXPECT_EQ(Join(log), "start A, complete A (queue holds 1), start B");
    // Routine: at debug, so a tap does not print warnings.
    EXPECT_TRUE(world.Log().Contains("AStart -> QueueLine: 2", LogLevel::Debug));
    EXPECT_TRUE(world.Log().Contains("AEnd", LogLevel::Debug));
    EXPECT_FALSE(world.Log().Contains("Start -> QueueLine", LogLevel::Info));
}

TEST_F(QueueFixture, FailingCommandIsLoggedWithTheTraceAndTheQueueMovesOn) {
    ManualCommand a("A", &log), b("B", &log), c("C", &log);
    CommandHandler::ExecuteCommand(a.Stream(), ExecuteType::AddToQueue, "first", 0);
    a.Finish();
    CommandHandler::ExecuteCommand(b.Stream(), ExecuteType::AddToQueue, "second", 0);
    CommandHandler::ExecuteCommand(c.Stream(), ExecuteType::AddToQueue, "third", 0);
    b.Fail("boom");
    // The trace runs from newest to oldest. The third command was already submitted but is not
    // listed, because it had not started when the second one failed.
    EXPECT_TRUE(world.Log().Contains("ActionTrace:second <- first\nboom", LogLevel::Error));
    EXPECT_EQ(Join(log), "start A, start B, start C");
    EXPECT_EQ(CommandHandler::FindQueue(0)->ActionQueue.Count(), 1u);
}

TEST_F(QueueFixture, RecentCommandsAndErrorsOutsideCommands) {
    EXPECT_EQ(CommandHandler::GetRecentCommandMessage(5), "");
    // Empty completes at once, so the queue is free again for the next command without a step.
    CommandHandler::ExecuteCommand(platform::rx::Empty(), ExecuteType::AddToQueue, "only", 0);
    EXPECT_EQ(CommandHandler::GetRecentCommandMessage(5), "only");
    for (const char* t : {"b", "c", "d", "e", "f"})
        CommandHandler::ExecuteCommand(platform::rx::Empty(), ExecuteType::AddToQueue, t, 0);
    // Six commands have run and five are asked for, so the oldest, titled "only", drops out.
    EXPECT_EQ(CommandHandler::GetRecentCommandMessage(5), "f <- e <- d <- c <- b");
    EXPECT_EQ(CommandHandler::GetRecentCommandMessage(2), "f <- e");
    CommandHandler::OnError("oops", false);
    EXPECT_TRUE(world.Log().Contains(
        "Exception occurs out of Command.\nActionTrace:f <- e <- d <- c <- b\noops", LogLevel::Error));
    for (int i = 0; i < 200; ++i)
        CommandHandler::ExecuteCommand(platform::rx::Empty(), ExecuteType::FreeAction, "x", 0);
    EXPECT_LE(CommandHandler::CommandStack().size(), CommandHandler::COMMAND_STACK_LIMIT);
}

TEST_F(QueueFixture, BookkeepingDoesNotGrowWithTheCommandsRun) {
    for (int i = 0; i < 100; ++i) {
        ManualCommand c("C", &log);
        CommandHandler::ExecuteCommand(c.Stream(), ExecuteType::AddToQueue, "C", 0);
        // E waits behind C and runs by itself when C finishes, so each round leaves an idle queue.
        // Empty writes nothing to the log, which leaves one start line per round: 100.
        CommandHandler::ExecuteCommand(platform::rx::Empty(), ExecuteType::AddToQueue, "E", 0);
        c.Finish();
    }
    EXPECT_LE(CommandHandler::FindQueue(0)->cd.Count(), 1u);
    EXPECT_EQ(CommandHandler::FindQueue(0)->ActionQueue.Count(), 0u);
    EXPECT_EQ(log.size(), 100u);
}

TEST_F(QueueFixture, ReplacementRunsUnderTheSubmittedTitle) {
    ManualCommand original("original", &log), r1("r1", &log), r2("r2", &log);
    CommandHandler::AddReplacementCommand("door", r1.Stream());
    CommandHandler::ExecuteCommand(original.Stream(), ExecuteType::AddToQueue, "door", 0);
    EXPECT_EQ(Join(log), "start r1");
    EXPECT_EQ(CommandHandler::FindQueue(0)->ActionQueue[0].title, "door");
    EXPECT_EQ(CommandHandler::GetRecentCommandMessage(1), "door");
    r1.Finish();
    EXPECT_EQ(CommandHandler::FindQueue(0)->ActionQueue.Count(), 0u);

    // A second registration runs both, pairwise; dropping restores the command's own run.
    log.clear();
    ManualCommand r3("r3", &log), r4("r4", &log);
    // Dropped first, because registrations under one title add up: otherwise the finished r1 would
    // be part of the next run.
    CommandHandler::DropReplacementCommand("door");
    CommandHandler::AddReplacementCommand("door", r3.Stream());
    CommandHandler::AddReplacementCommand("door", r4.Stream());
    CommandHandler::ExecuteCommand(original.Stream(), ExecuteType::AddToQueue, "door", 0);
    EXPECT_EQ(Join(log), "start r3, start r4");
    CommandHandler::DropReplacementCommand("door");
    EXPECT_TRUE(CommandHandler::ReplaceCommandDic().empty());
}

TEST_F(QueueFixture, FreeQueueIsTheFirstIdleOneInCreationOrder) {
    ManualCommand a("A", &log), b("B", &log), c("C", &log);
    CommandHandler::ExecuteCommandInFreeQueue(a.Stream(), ExecuteType::AddToQueue, "A");  // none exist: 0
    CommandHandler::ExecuteCommand(b.Stream(), ExecuteType::AddToQueue, "B", 7);
    // Unused lower numbers are not filled: with 0 and 7 taken the new queue is 8, not 1.
    CommandHandler::ExecuteCommandInFreeQueue(c.Stream(), ExecuteType::AddToQueue, "C");  // 0 and 7 busy: 8
    ASSERT_NE(CommandHandler::FindQueue(8), nullptr);
    EXPECT_EQ(CommandHandler::FindQueue(8)->ActionQueue[0].title, "C");
    b.Finish();
    // Suspended while A still runs, so that after a.Finish queue 0 is empty but not available.
    // Queue 7, emptied just before, is the next one in creation order; 8 is still busy with C.
    CommandHandler::Suspend(0);
    a.Finish();
    ManualCommand d("D", &log);
    CommandHandler::ExecuteCommandInFreeQueue(d.Stream(), ExecuteType::AddToQueue, "D");  // 0 suspended: 7
    EXPECT_EQ(CommandHandler::FindQueue(7)->ActionQueue[0].title, "D");
}

TEST_F(QueueFixture, SuspendHoldsTheQueueAndResumeNeverRestartsARunningHead) {
    ManualCommand a("A", &log), b("B", &log);
    CommandHandler::Suspend(1);
    // A suspended queue still takes commands; A is kept as its head and starts when the queue is
    // resumed.
    CommandHandler::ExecuteCommand(a.Stream(), ExecuteType::AddToQueue, "A", 1);
    EXPECT_EQ(Join(log), "");
    CommandHandler::Resume(1);
    EXPECT_EQ(Join(log), "start A");
    // Suspending does not stop a running head; resuming must not subscribe it again.
    CommandHandler::Suspend(1);
    CommandHandler::ExecuteCommand(b.Stream(), ExecuteType::AddToQueue, "B", 1);
    // B was added behind the running A, so this resume has nothing to start. B follows when A
    // finishes.
    CommandHandler::Resume(1);
    EXPECT_EQ(Join(log), "start A");
    a.Finish();
    EXPECT_EQ(Join(log), "start A, start B");
}

TEST_F(QueueFixture, QueuesOutliveSceneChanges) {
    auto& w = world.GetWorld();
    w.RegisterScene(1, "one", [](platform::World&) {});
    ManualCommand a("A", &log), b("B", &log);
    CommandHandler::ExecuteCommand(a.Stream(), ExecuteType::AddToQueue, "A", 0);
    w.LoadScene(1);
    world.Step(2);
    // B is queued behind A, which was started under the old scene; a cancel caused by the change
    // would show in the log.
    CommandHandler::ExecuteCommand(b.Stream(), ExecuteType::AddToQueue, "B", 0);
    a.Finish();
    EXPECT_EQ(Join(log), "start A, start B");
}

}  // namespace
}  // namespace pelomir::testing
