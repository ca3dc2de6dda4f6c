/*
 * Runs titled command streams through numbered queues. ExecuteCommand wraps a stream with logging,
 * messages and error tracing, then puts it in a queue, subscribes it directly, or parks it until
 * all queues are empty. Pump subscribes the head of a queue; when that stream completes, fails or
 * is cancelled, Finish removes it and pumps again, so the queue drives itself. Code that changes a
 * queue or lifts its suspension must call Pump afterwards. All state sits in one CommandState per
 * Context.
 */
#include "engine/CommandHandler.h"

#include <algorithm>
#include <exception>

#include "platform/core/Context.h"
#include "platform/log/Log.h"
#include "platform/rx/Combine.h"
#include "platform/rx/MessageBroker.h"
#include "platform/rx/Operators.h"
#include "platform/time/FrameLoop.h"
#include "platform/time/Time.h"
#include "platform/core/Describe.h"

namespace pelomir {

namespace rx = platform::rx;
using platform::Context;
using platform::Describe;
using platform::FrameLoop;
using platform::Phase;
using platform::Time;
using Queue = CommandHandler::CommandQueueProperty;

namespace {

constexpr const char* LOG = "command";

// A command parked by WaitForAllActionDone; it belongs to no queue, and its line is used only in
// messages.
struct PendingWait {
    CommandHandler::Stream stream;
    std::string title;
    int32_t line;
    uint64_t submittedFrame;
};

// Process-wide state of the command queues, one per Context.
struct CommandState {
    // Queues are held by pointer so their addresses stay fixed: creationOrder and the end hooks of
    // queued commands keep raw Queue pointers. The map's key order also gives the largest index
    // for a new free queue.
    std::map<int32_t, std::unique_ptr<Queue>> queues;
    std::vector<Queue*> creationOrder;
    std::deque<std::string> stack;
    std::map<std::string, CommandHandler::Stream, std::less<>> replacements;
    std::vector<PendingWait> waits;
    platform::Connection waitPoll;
    uint64_t nextSerial = 0;
    bool shuttingDown = false;

    CommandState() {
        // Running commands are cancelled while every other service still exists.
        Context::Current().AddShutdownHook([this] {
            // The flag must be set before Dispose. Cancelling a command calls Finish, which would
            // otherwise publish messages and start the next command during shutdown.
            shuttingDown = true;
            waits.clear();
            for (Queue* q : creationOrder) q->cd.Dispose();
        });
    }
};

CommandState& State() {
    return Context::Current().Service<CommandState>();
}

void StartHead(Queue& q) {
    if (q.ActionQueue.Count() == 0) return;
    const CommandHandler::QueuedCommand& head = q.ActionQueue[0];
    // This head is already subscribed; repeated pumps end here.
    if (q.runningSerial == head.serial) return;
    // Set before Subscribe, because a stream may end inside that call. Finish then resets the
    // serial to 0 and may start the next command; a later assignment would overwrite that with a
    // stale serial.
    q.runningSerial = head.serial;
    // Whatever cd still holds belongs to commands that have ended: let go of it, so a
    // queue's bookkeeping stays the size of one command however long the game runs.
    q.cd.Clear();
    // Copied out of the list: the command may remove itself during Subscribe, which would leave
    // the head reference dangling.
    CommandHandler::Stream stream = head.stream;
    // Errors were logged with the trace by the command's own wrapper; the queue moves on.
    auto d = stream.Subscribe([] {}, [](std::exception_ptr) {});
    q.cd.Add(std::move(d));
}

// Starts the head when the queue may run and the head is not running yet. Called after
// every change of a queue (an explicit pump: the handler does not watch its own lists).
void Pump(Queue& q) {
    if (!q.suspend.Value()) StartHead(q);
}

// A queued command ended: it leaves the queue, its completion is announced, the next starts.
void Finish(Queue& q, uint64_t serial, bool completed) {
    // The title is read first because Remove takes the entry away.
    std::string title;
    for (size_t i = 0; i < q.ActionQueue.Count(); ++i)
        if (q.ActionQueue[i].serial == serial) title = q.ActionQueue[i].title;
    // Only the first end reported for a serial gets past this line. A cancel that follows a
    // completion finds no entry and does nothing.
    if (!q.ActionQueue.Remove(serial, completed)) return;
    if (q.runningSerial == serial) q.runningSerial = 0;
    if (State().shuttingDown) return;
    // Published before the pump, so listeners hear of this completion before the next command's
    // start. Failed and cancelled commands are not announced.
    if (completed) rx::MessageBroker::Current().Publish(CommandHandler::CommandCompleteMessage{title, q.index});
    Pump(q);
}

void PollWaits(CommandState& s) {
    if (s.waits.empty()) return;
    uint64_t frame = Time::Current().FrameCount();
    // Only queue entries count. Free actions and waits that have already started do not hold
    // others back.
    auto allEmpty = [&s] {
        for (auto& [i, q] : s.queues)
            if (q->ActionQueue.Count() != 0) return false;
        return true;
    };
    // Each wait is checked on its own: one that starts may fill a queue for the next.
    std::vector<PendingWait> due;
    for (size_t i = 0; i < s.waits.size();) {
        // The strict comparison keeps a wait from starting in the frame it was submitted: one from
        // frame 100 starts in frame 101 at the earliest.
        if (s.waits[i].submittedFrame < frame && allEmpty()) {
            // Taken out of the list before it is subscribed, since the stream may submit further
            // waits and so change the vector.
            PendingWait w = std::move(s.waits[i]);
            s.waits.erase(s.waits.begin() + static_cast<std::ptrdiff_t>(i));
            w.stream.Subscribe([] {}, [](std::exception_ptr) {}).Release();
            // Goes out as soon as the stream has been subscribed; it does not wait for the stream
            // to end.
            rx::MessageBroker::Current().Publish(CommandHandler::CommandCompleteMessage{w.title, w.line});
            // The index stays put because the erase moved the next wait into this slot.
            continue;
        }
        ++i;
    }
}

}  // namespace

void CommandHandler::CommandList::Add(QueuedCommand c) {
    Insert(items_.size(), std::move(c));
}

void CommandHandler::CommandList::Insert(size_t index, QueuedCommand c) {
    // An index past the end appends instead.
    index = std::min(index, items_.size());
    uint64_t serial = c.serial;
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(c));
    added_.OnNext(Change{index, serial, false, {}});
}

bool CommandHandler::CommandList::Remove(uint64_t serial, bool completed) {
    auto it = std::find_if(items_.begin(), items_.end(),
                           [serial](const QueuedCommand& c) { return c.serial == serial; });
    if (it == items_.end()) return false;
    size_t index = static_cast<size_t>(it - items_.begin());
    // The stream may be the one running this very call: keep it alive until we return.
    QueuedCommand gone = std::move(*it);
    items_.erase(it);
    // Reported after the erase, with the index the entry had before it.
    removed_.OnNext(Change{index, serial, completed, std::move(gone.title)});
    return true;
}

void CommandHandler::CreateQueue(int32_t i) {
    CommandState& s = State();
    // An existing queue is left untouched, so callers can create without checking.
    if (s.queues.count(i)) return;
    auto owned = std::make_unique<Queue>();
    Queue* q = owned.get();
    q->index = i;
    s.queues.emplace(i, std::move(owned));
    s.creationOrder.push_back(q);
}

void CommandHandler::ExecuteCommand(Stream observable, ExecuteType executeType, std::string CommandTitle,
                                    int32_t QueueLine) {
    CommandState& s = State();
    if (s.shuttingDown) return;
    // Replacements are looked up on submission, so commands already queued keep their stream. The
    // original title stays in messages and traces.
    if (auto it = s.replacements.find(CommandTitle); it != s.replacements.end()) observable = it->second;

    const std::string title = CommandTitle;
    const int32_t line = QueueLine;
    // These steps run when the stream is subscribed, not when it is submitted. The title is on the
    // stack before the command can fail, so an error trace includes the failing command.
    Stream wrapped = observable.DoOnError([](std::exception_ptr e) { OnError(Describe(e), true); })
                         .DoOnSubscribe([title, line] {
                             platform::LogDebug(LOG, "{}Start -> QueueLine: {}", title, line);
                             rx::MessageBroker::Current().Publish(CommandStartMessage{title, line});
                             auto& stack = State().stack;
                             stack.push_back(title);
                             if (stack.size() > COMMAND_STACK_LIMIT) stack.pop_front();
                         })
                         .DoOnCompleted([title] { platform::LogDebug(LOG, "{}End", title); });

    if (executeType == ExecuteType::WaitForAllActionDone) {
        s.waits.push_back(PendingWait{std::move(wrapped), title, line, Time::Current().FrameCount()});
        // The frame callback is added with the first wait and reused by later ones.
        if (!s.waitPoll.Connected())
            s.waitPoll = FrameLoop::Current().Add(Phase::Update, [](const platform::Tick&) {
                if (auto* st = Context::Current().Find<CommandState>()) PollWaits(*st);
            });
        return;
    }

    // A free action also creates the queue for its line, although it never enters it.
    CreateQueue(line);
    Queue* q = s.queues.at(line).get();

    if (executeType == ExecuteType::FreeAction) {
        wrapped.Subscribe([] {}, [](std::exception_ptr) {}).Release();
        return;
    }

    // Incremented before use, so the first serial is 1 and 0 can mean that nothing is running.
    const uint64_t serial = ++s.nextSerial;
    // Each way a command can end leads to Finish. These hooks sit outside the wrapper, so the end
    // is logged, or the error traced, before the next command starts.
    Stream queued = wrapped.DoOnCompleted([q, serial] { Finish(*q, serial, true); })
                        .DoOnCancel([q, serial] { Finish(*q, serial, false); })
                        .DoOnError([q, serial](std::exception_ptr) { Finish(*q, serial, false); });
    QueuedCommand cmd{serial, title, std::move(queued)};

    switch (executeType) {
        case ExecuteType::DontExecuteWhenActionExist:
            // Commands held in a suspended queue count as well. A dropped command is never
            // subscribed and sends no start message.
            if (q->ActionQueue.Count() == 0)
                q->ActionQueue.Add(std::move(cmd));
            else
                platform::LogDebug(LOG, "{} dropped: queue {} is busy", title, line);
            break;
        case ExecuteType::AddToQueue:
            q->ActionQueue.Add(std::move(cmd));
            break;
        case ExecuteType::AddToQueueAsFirst:
            // Index 1 keeps the head in place: with A, B queued, adding C gives A, C, B, and
            // adding D then gives A, D, C, B.
            if (q->ActionQueue.Count() == 0)
                q->ActionQueue.Add(std::move(cmd));
            else
                q->ActionQueue.Insert(1, std::move(cmd));
            break;
        case ExecuteType::CancelCurrentAndAddToQueueAsFirst:
            // Suspended so that cancelling does not start the next entry. With A running and B
            // queued, Clear makes Finish remove A, its pump does nothing, and C is inserted in
            // front of B. Once the suspension is lifted, the pump below starts C.
            q->suspend.SetValue(true);
            q->cd.Clear();
            q->ActionQueue.Insert(0, std::move(cmd));
            q->suspend.SetValue(false);
            break;
        default:
            break;
    }
    Pump(*q);
}

void CommandHandler::ExecuteCommandInFreeQueue(Stream observable, ExecuteType executeType,
                                               std::string CommandTitle) {
    CommandState& s = State();
    int32_t line = 0;
    bool found = false;
    // A suspended queue is passed over even when empty, because the command would not start there.
    for (Queue* q : s.creationOrder)
        if (q->ActionQueue.Count() == 0 && !q->suspend.Value()) {
            line = q->index;
            found = true;
            break;
        }
    // With queues 0 and 5 both busy this gives 6, and ExecuteCommand creates that queue.
    if (!found && !s.queues.empty()) line = s.queues.rbegin()->first + 1;
    ExecuteCommand(std::move(observable), executeType, std::move(CommandTitle), line);
}

// Holds back further starts only; a running command carries on. A line may be suspended before its
// first command, as the queue is created here.
void CommandHandler::Suspend(int32_t QueueLine) {
    CreateQueue(QueueLine);
    State().queues.at(QueueLine)->suspend.SetValue(true);
}

void CommandHandler::Resume(int32_t QueueLine) {
    CreateQueue(QueueLine);
    Queue& q = *State().queues.at(QueueLine);
    q.suspend.SetValue(false);
    Pump(q);
}

void CommandHandler::AddReplacementCommand(const std::string& ID, Stream observable) {
    auto& r = State().replacements;
    auto it = r.find(ID);
    if (it == r.end()) {
        r.emplace(ID, std::move(observable));
        return;
    }
    // A further registration is zipped with the existing combination, so a third stream joins the
    // first two.
    it->second = rx::Zip(it->second, std::move(observable), [](rx::Unit, rx::Unit) { return rx::Unit{}; });
}

// Drops everything registered under the ID, combined streams included; the stream argument is not
// looked at.
void CommandHandler::DropReplacementCommand(const std::string& ID, const Stream&) {
    auto& r = State().replacements;
    if (auto it = r.find(ID); it != r.end()) r.erase(it);
}

std::string CommandHandler::GetRecentCommandMessage(int i) {
    const auto& stack = State().stack;
    // Negative values are raised to 0 before the cast, which would otherwise turn -1 into a huge
    // count. With A, B, C on the stack, 2 gives "C <- B".
    size_t n = std::min(static_cast<size_t>(std::max(i, 0)), stack.size());
    std::string out;
    for (size_t k = 0; k < n; ++k) {
        if (k) out += " <- ";
        out += stack[stack.size() - 1 - k];
    }
    return out;
}

void CommandHandler::OnError(std::string_view Message, bool FromCommand) {
    std::string text = FromCommand ? "ActionTrace:" : "Exception occurs out of Command.\nActionTrace:";
    text += GetRecentCommandMessage(5);
    text += "\n";
    text += Message;
    platform::LogError(LOG, "{}", text);
}

const std::map<int32_t, std::unique_ptr<Queue>>& CommandHandler::ActionQueueDic() {
    return State().queues;
}

Queue* CommandHandler::FindQueue(int32_t i) {
    auto& q = State().queues;
    auto it = q.find(i);
    return it == q.end() ? nullptr : it->second.get();
}

const std::deque<std::string>& CommandHandler::CommandStack() {
    return State().stack;
}

const std::map<std::string, CommandHandler::Stream, std::less<>>& CommandHandler::ReplaceCommandDic() {
    return State().replacements;
}

}  // namespace pelomir
