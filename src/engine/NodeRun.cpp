/*
 * Drives one run of a node's complete or incomplete branch as a state machine. A run publishes
 * Start, carries out stage 0 (parallel nodes, plus actions on the complete branch), then stage 1
 * (child nodes), and ends with a Complete, Error or Cancel signal. Each step is a Work item on a
 * per-thread stack that RunNow drains through Execute. Child runs report upwards with
 * ReportToParent and actions through their ActionSink; both arrive as MemberDone or MemberFailed.
 * The state, the current stage and each member's done flag decide whether a late or repeated
 * report still counts.
 */
#include "engine/NodeRun.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/rx/MessageBroker.h"

namespace pelomir::detail {

namespace rx = platform::rx;
using SignalType = NodeController::NodeSignal::Type;

namespace {

constexpr const char* LOG = "node";

struct Work {
    RunPtr run;
    NodeRun::Op op;
    uint8_t stage;
    uint32_t slot;
    std::exception_ptr error;
};

// The work stack. A step's own scheduled work sits above everything older; it is
// reversed after the step so that it runs in the order it was scheduled.
struct WorkStack {
    std::vector<Work> items;
    // Above zero while RunNow is draining on this thread; Post reads it to choose between queueing
    // and running at once.
    int depth = 0;
};

WorkStack& Stack() {
    thread_local WorkStack s;
    return s;
}

// Drains the stack down to the height found on entry, so a nested call made from inside a step
// finishes its own work and leaves the outer call's items alone. If a step pushes A, B and C, then
// C is on top; reversing from `mark` puts A on top, and whatever A pushes in turn runs before B.
void RunNow(Work w) {
    WorkStack& s = Stack();
    const size_t base = s.items.size();
    s.items.push_back(std::move(w));
    ++s.depth;
    while (s.items.size() > base) {
        // Moved out before it runs, because Execute can push to the vector and reallocate it.
        Work cur = std::move(s.items.back());
        s.items.pop_back();
        const size_t mark = s.items.size();
        cur.run->Execute(cur.op, cur.stage, cur.slot, std::move(cur.error));
        std::reverse(s.items.begin() + static_cast<std::ptrdiff_t>(mark), s.items.end());
    }
    --s.depth;
}

std::string NameOf(const platform::Ref<NodeController>& n) {
    NodeController* c = n.Get();
    return c ? c->Owner().Name() : std::string("(destroyed node)");
}

}  // namespace

void ActionSink::OnError(std::exception_ptr e) {
    run->Post(NodeRun::Op::MemberFailed, stage, slot, std::move(e));
}
void ActionSink::OnCompleted() {
    run->Post(NodeRun::Op::MemberDone, stage, slot, nullptr);
}

NodeRun::NodeRun(const platform::Ref<NodeController>& node, bool complete, NodeRun* parent,
                 uint8_t parentStage, uint32_t parentSlot)
    : node_(node),
      nodeHandle_(node.GetHandle()),
      parent_(parent),
      parentStage_(parentStage),
      parentSlot_(parentSlot),
      complete_(complete) {
    // The shared id is kept apart from the node, so the closing signal can still be published
    // after the node is destroyed.
    if (NodeController* n = node_.Get()) id_ = n->ID;
}

NodeRun::~NodeRun() = default;

RunPtr NodeRun::StartRoot(const platform::Ref<NodeController>& node, bool complete,
                          rx::Observer<rx::Unit> down) {
    auto run = std::make_shared<NodeRun>(node, complete, nullptr, 0, 0);
    run->down_ = std::move(down);
    // This self-reference keeps the root alive even if the caller drops the returned pointer. Each
    // way of ending must reset it, or the run would never be freed.
    run->self_ = run;
    RunNow(Work{run, Op::Start, 0, 0, nullptr});
    return run;
}

// Uses RunNow rather than Post, so the cancel is complete on return even when called from inside
// another step. A run that is Ending already has its final step queued and is left to it.
void NodeRun::Dispose() noexcept {
    if (state_ == State::Done || state_ == State::Ending) return;
    RunNow(Work{shared_from_this(), Op::Cancel, 0, 0, nullptr});
}

// An action that completes while SubscribeActions is still subscribing comes through here with
// depth above zero. Its report is queued, so the stage cannot advance in the middle of that loop.
void NodeRun::Post(Op op, uint8_t stage, uint32_t slot, std::exception_ptr error) {
    Work w{shared_from_this(), op, stage, slot, std::move(error)};
    if (Stack().depth > 0)
        Stack().items.push_back(std::move(w));
    else
        RunNow(std::move(w));
}

void NodeRun::Schedule(Op op, uint8_t stage, uint32_t slot, std::exception_ptr error) {
    Stack().items.push_back(Work{shared_from_this(), op, stage, slot, std::move(error)});
}

void NodeRun::Execute(Op op, uint8_t stage, uint32_t slot, std::exception_ptr error) {
    try {
        switch (op) {
            case Op::Start:
                DoStart();
                break;
            case Op::Subscribed:
                // The child runs started ahead of this step may already have failed the run, in
                // which case no action is subscribed.
                if (state_ == State::Running && stage == stage_) SubscribeActions(stage);
                break;
            case Op::MemberDone:
                MemberDone(stage, slot);
                break;
            case Op::MemberFailed:
                if (state_ == State::Running && stage == stage_ && slot < counts_[stage]) {
                    // Marked first so that StopMembers passes over the member that has already
                    // ended by itself.
                    members_[stage][slot].done = true;
                    Fail(std::move(error));
                }
                break;
            case Op::Cancel:
                // A run cancelled before it started never began: nothing to announce.
                if (state_ == State::Idle) {
                    state_ = State::Done;
                    down_.Reset();
                    self_.reset();
                } else if (state_ == State::Running) {
                    StopMembers(Op::FinishCancel, nullptr);
                }
                break;
            case Op::FinishCancel:
                End(SignalType::Cancel);
                break;
            case Op::FinishError:
                // The Error signal goes out before the parent or subscriber hears of the failure;
                // FinishComplete keeps the same order.
                End(SignalType::Error);
                if (parent_)
                    ReportToParent(Op::MemberFailed, error);
                else if (down_)
                    down_.OnError(error);
                down_.Reset();
                self_.reset();
                break;
        }
    } catch (...) {
        // Our own steps do not throw; a hook of the platform that does ends the run.
        if (state_ == State::Running || state_ == State::Idle) {
            // Fail ignores a run that is not Running, so an idle one is moved on first.
            state_ = State::Running;
            Fail(std::current_exception());
        }
    }
}

void NodeRun::DoStart() {
    if (state_ != State::Idle) return;
    state_ = State::Running;
    NodeController* n = node_.Get();
    if (n) {
        ++n->activeRuns_;
        // Remembers that this run was added to the node's count, so that End takes off just what
        // was added.
        counted_ = true;
        n->IsActing.SetValue(true);
    }
    // A Dispose made while IsActing was being set would have run to its end already, so the state
    // is read again before Start is announced.
    if (state_ != State::Running) return;
    Publish(SignalType::Start);
    // A receiver of the signal may have cancelled this very run.
    if (state_ != State::Running) return;
    BeginStage(0);
}

// Works in two passes: count the members, then fill an array of exactly that size. The tests in
// both passes must agree, or `k` would run past the array. On the complete branch, two parallel
// nodes of which one takes part, plus three actions, give 1 + 3 = 4 slots and pending_ = 4. The
// array is never resized, because sinks are handed out by address.
void NodeRun::BeginStage(uint8_t stage) {
    stage_ = stage;
    NodeController* n = node_.Get();
    // A node destroyed during its run has no more members to run.
    uint32_t count = 0;
    auto wanted = [&](const platform::Ref<NodeController>& ref, const char* list) {
        if (!ref.IsSet()) return false;
        if (!ref.Get()) {
            n->NoteDestroyed(ref.GetHandle(), list);
            return false;
        }
        return true;
    };
    auto takesPart = [this](const NodeController::ParallelNode& p) {
        return complete_ ? p.ActingOnComplete : p.ActingOnIncomplete;
    };
    const std::vector<platform::Ref<NodeController>>* children = nullptr;
    if (n) {
        if (stage == 0) {
            for (auto& p : n->ParallelActingNodes)
                if (takesPart(p) && wanted(p.Controller, "ParallelActingNodes")) ++count;
            if (complete_) count += static_cast<uint32_t>(n->CompleteActions.size());
        } else {
            children = complete_ ? &n->CompleteChildNodes : &n->IncompleteChildNodes;
            for (auto& c : *children)
                if (wanted(c, complete_ ? "CompleteChildNodes" : "IncompleteChildNodes")) ++count;
        }
    }
    counts_[stage] = count;
    pending_ = count;
    // An empty stage passes straight on. The direct call nests once at most, since stage 1 leads
    // to FinishComplete.
    if (count == 0) {
        Advance();
        return;
    }
    members_[stage] = std::make_unique<RunMember[]>(count);
    RunMember* m = members_[stage].get();
    uint32_t k = 0;
    bool anyAction = false;
    auto addNode = [&](const platform::Ref<NodeController>& ref) {
        m[k].node = ref;
        ++k;
    };
    if (stage == 0) {
        for (auto& p : n->ParallelActingNodes)
            if (takesPart(p) && p.Controller.Get()) addNode(p.Controller);
        if (complete_)
            for (auto& a : n->CompleteActions) {
                m[k].isAction = true;
                m[k].action = a;
                anyAction = true;
                ++k;
            }
    } else {
        for (auto& c : *children)
            if (c.Get()) addNode(c);
    }
    // Every node member's branch is chosen before any of them starts, as when the
    // stage's streams are built together.
    for (uint32_t i = 0; i < count; ++i) {
        if (m[i].isAction) continue;
        NodeController* c = m[i].node.Get();
        // Checked before IsComplete is asked and before any child run of this stage exists, so a
        // cycle fails the run without starting part of the stage.
        if (std::exception_ptr cycle = CycleError(*c)) {
            Fail(cycle);
            return;
        }
        try {
            m[i].branch = c->IsComplete();
        } catch (...) {
            Fail(std::current_exception());
            return;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (m[i].isAction) continue;
        m[i].child = std::make_shared<NodeRun>(m[i].node, m[i].branch, this, stage, i);
        // Pushed in member order and reversed after the step, so child 0 and all the work it
        // schedules run before child 1 starts. Subscribed is pushed last and therefore runs after
        // the children's starts.
        Stack().items.push_back(Work{m[i].child, Op::Start, 0, 0, nullptr});
    }
    if (anyAction) Schedule(Op::Subscribed, stage);
}

void NodeRun::SubscribeActions(uint8_t stage) {
    RunMember* m = members_[stage].get();
    for (uint32_t i = 0; i < counts_[stage]; ++i) {
        if (!m[i].isAction || m[i].done) continue;
        m[i].sink.run = this;
        m[i].sink.stage = stage;
        m[i].sink.slot = i;
        // The sink shares this run's life: the action keeps the run while it may call.
        std::shared_ptr<rx::ObserverImpl<rx::Unit>> sink(shared_from_this(), &m[i].sink);
        rx::Disposable d;
        try {
            d = m[i].action.Subscribe(rx::Observer<rx::Unit>(std::move(sink)));
        } catch (...) {
            Fail(std::current_exception());
            return;
        }
        // If the run was stopped during Subscribe, StopMembers found no subscription in this
        // member yet, so the new one has to be disposed here.
        if (state_ != State::Running || stage_ != stage) {
            d.Dispose();
            return;
        }
        m[i].sub = std::move(d);
    }
}

void NodeRun::MemberDone(uint8_t stage, uint32_t slot) {
    if (state_ != State::Running || stage != stage_ || slot >= counts_[stage]) return;
    RunMember& m = members_[stage][slot];
    // A second report must not count twice: pending_ is unsigned and would wrap below zero.
    if (m.done) return;
    m.done = true;
    m.child.reset();
    m.sub.Release();
    if (--pending_ == 0) Advance();
}

void NodeRun::Advance() {
    if (stage_ == 0)
        BeginStage(1);
    else
        FinishComplete();
}

void NodeRun::FinishComplete() {
    End(SignalType::Complete);
    if (parent_)
        ReportToParent(Op::MemberDone, nullptr);
    else if (down_)
        down_.OnCompleted();
    down_.Reset();
    self_.reset();
}

void NodeRun::StopMembers(Op end, std::exception_ptr error) {
    // Set before anything is disposed, so that reports arriving during the shutdown are ignored.
    state_ = State::Ending;
    for (uint8_t st = 0; st < 2; ++st) {
        RunMember* m = members_[st].get();
        for (uint32_t i = 0; i < counts_[st]; ++i) {
            if (m[i].done) continue;
            m[i].done = true;
            if (m[i].child) {
                Stack().items.push_back(Work{m[i].child, Op::Cancel, 0, 0, nullptr});
            } else if (m[i].isAction) {
                m[i].sub.Dispose();
            }
        }
    }
    // Queued behind the children's cancels. If member 0 failed while children 1 and 2 run, the
    // order is cancel 1, cancel 2, FinishError, and each cancelled child that had started
    // publishes its own Cancel before this run publishes its end.
    Schedule(end, 0, 0, std::move(error));
}

void NodeRun::Fail(std::exception_ptr error) {
    if (state_ != State::Running) return;
    StopMembers(Op::FinishError, std::move(error));
}

void NodeRun::End(SignalType type) {
    if (state_ == State::Done) return;
    state_ = State::Done;
    NodeController* n = node_.Get();
    // Lowered before the signal goes out, so a receiver that starts the node again is not counted
    // against this finished run in CycleError.
    if (n && counted_) --n->activeRuns_;
    counted_ = false;
    if (n) n->IsActing.SetValue(false);
    Publish(type);
    // A cancelled run reports to nobody, so its links are dropped here. The other endings still
    // need down_ and release it after notifying.
    if (type == SignalType::Cancel) {
        down_.Reset();
        self_.reset();
    }
}

void NodeRun::ReportToParent(Op op, std::exception_ptr error) {
    Stack().items.push_back(
        Work{parent_->shared_from_this(), op, parentStage_, parentSlot_, std::move(error)});
}

void NodeRun::Publish(SignalType type) {
    if (!id_) return;
    rx::MessageBroker::Current().Publish(NodeController::NodeSignal{id_->ID, complete_, type});
}

// Walks from this run up through its parents and counts those of the same node, comparing handles
// so that a destroyed node still compares. A node without active runs cannot be on the path, which
// spares the walk.
std::exception_ptr NodeRun::CycleError(const NodeController& node) const {
    if (node.activeRuns_ == 0) return nullptr;
    const platform::Handle h = node.GetHandle();
    int seen = 0;
    for (const NodeRun* r = this; r; r = r->parent_)
        if (r->nodeHandle_ == h) ++seen;
    if (seen < NodeController::MAX_REENTRY) return nullptr;
    // Name the loop: from the latest run of that node down to here, then the node again.
    std::vector<std::string> names;
    for (const NodeRun* r = this; r; r = r->parent_) {
        names.push_back(NameOf(r->node_));
        if (r->nodeHandle_ == h) break;
    }
    // The names were gathered from the bottom up and are written in reverse. Entering A from the
    // path A, B, A, B collects B, A and stops, giving "A -> B -> A (entered 2 times on one path)"
    // if that count reaches MAX_REENTRY.
    std::string text = "node cycle: ";
    for (auto it = names.rbegin(); it != names.rend(); ++it) text += *it + " -> ";
    text += node.Owner().Name();
    text += " (entered " + std::to_string(seen) + " times on one path)";
    return std::make_exception_ptr(Error(text));
}

}  // namespace pelomir::detail
