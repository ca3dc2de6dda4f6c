#pragma once
// One subscription of a node's branch. Internal to the node engine.
//
// Runs drive each other through a small work stack instead of nested calls, so a tree
// of any depth (a chain of a thousand child nodes that all complete at once) runs in
// constant stack. Work a run schedules for itself runs after its current step, in the
// order scheduled and before anything scheduled earlier: the same order plain nested
// calls would give. Calls from outside (a subscribe, a dispose, an action finishing in
// a frame) run to the end before they return.
#include <cstdint>
#include <exception>
#include <memory>

#include "engine/NodeController.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"

namespace pelomir::detail {

class NodeRun;
using RunPtr = std::shared_ptr<NodeRun>;

// Receives one action stream of a stage; lives in its run's member array.
class ActionSink final : public platform::rx::ObserverImpl<platform::rx::Unit> {
public:
    void OnNext(const platform::rx::Unit&) override {}
    void OnError(std::exception_ptr e) override;
    void OnCompleted() override;

    NodeRun* run = nullptr;
    uint8_t stage = 0;
    uint32_t slot = 0;
};

struct RunMember {
    // A parallel or child node.
    platform::Ref<NodeController> node;
    RunPtr child;
    bool branch = true;
    // A completion action.
    bool isAction = false;
    NodeController::Stream action;
    platform::rx::Disposable sub;
    ActionSink sink;
    bool done = false;
};

class NodeRun final : public platform::rx::Disposer, public std::enable_shared_from_this<NodeRun> {
public:
    enum class Op : uint8_t {
        Start,
        Subscribed,
        MemberDone,
        MemberFailed,
        Cancel,
        FinishCancel,
        FinishError
    };

    // A run that reports to a stream subscriber (its own command, or GetObservable's).
    static RunPtr StartRoot(const platform::Ref<NodeController>& node, bool complete,
                            platform::rx::Observer<platform::rx::Unit> down);
    ~NodeRun() override;

    // The subscriber disposed: cancel the run and everything under it.
    void Dispose() noexcept override;

    // Called by the work stack.
    void Execute(Op op, uint8_t stage, uint32_t slot, std::exception_ptr error);
    // From action sinks: now when nothing runs, else after the current step.
    void Post(Op op, uint8_t stage, uint32_t slot, std::exception_ptr error);

    NodeRun(const platform::Ref<NodeController>& node, bool complete, NodeRun* parent, uint8_t parentStage,
            uint32_t parentSlot);

private:
    enum class State : uint8_t { Idle, Running, Ending, Done };

    void DoStart();
    void BeginStage(uint8_t stage);
    void SubscribeActions(uint8_t stage);
    void MemberDone(uint8_t stage, uint32_t slot);
    void Advance();
    void FinishComplete();
    // Stops every member still running, then ends with `end` (FinishCancel/FinishError).
    void StopMembers(Op end, std::exception_ptr error);
    void End(NodeController::NodeSignal::Type type);
    void Fail(std::exception_ptr error);
    void Publish(NodeController::NodeSignal::Type type);
    void Schedule(Op op, uint8_t stage = 0, uint32_t slot = 0, std::exception_ptr error = nullptr);
    // Reports `op` to the parent run (child runs only).
    void ReportToParent(Op op, std::exception_ptr error);
    // nullptr, or the error of entering `node` once more from this run's path.
    std::exception_ptr CycleError(const NodeController& node) const;

    platform::Ref<NodeController> node_;
    platform::Handle nodeHandle_;
    std::shared_ptr<NCIdHolder> id_;
    NodeRun* parent_ = nullptr;
    uint8_t parentStage_ = 0;
    uint32_t parentSlot_ = 0;
    platform::rx::Observer<platform::rx::Unit> down_;
    RunPtr self_;  // a root run keeps itself while it runs
    bool complete_ = true;
    bool counted_ = false;
    State state_ = State::Idle;
    uint8_t stage_ = 0;
    uint32_t pending_ = 0;
    std::unique_ptr<RunMember[]> members_[2];
    uint32_t counts_[2] = {0, 0};
};

}  // namespace pelomir::detail
