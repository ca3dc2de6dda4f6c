/*
 * Decides which branch of a node should run and submits it to the command queue. On creation the
 * node tidies its references and collects the checks, actions and setups found on its own object.
 * Afterwards enabling, starting, pointer input or an outside caller leads to CheckCompletion,
 * which evaluates the checks and wraps the chosen branch as a command. The branch itself is
 * carried out by NodeRun when the stream is subscribed.
 */
#include "engine/NodeController.h"

#include <algorithm>

#include "engine/INodeCompletionCheck.h"
#include "engine/INodeSetup.h"
#include "engine/NodeCompleteAction.h"
#include "engine/NodeRun.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/rx/MessageBroker.h"
#include "platform/rx/Operators.h"
#include "platform/ui/Button.h"
#include "messages/NodeMessages.h"
#include "platform/core/Describe.h"

namespace pelomir {

namespace rx = platform::rx;
using platform::Describe;
using platform::Ref;

namespace {

constexpr const char* LOG = "node";

// Holds the node by Ref, since the stream may be subscribed long after it was built. The branch is
// fixed by the flag, and each subscription starts a separate root run.
NodeController::Stream Branch(NodeController& node, bool complete) {
    return NodeController::Stream(
        [ref = Ref<NodeController>(&node), complete](rx::Observer<rx::Unit> o) -> rx::Disposable {
            auto run = detail::NodeRun::StartRoot(ref, complete, std::move(o));
            return rx::Disposable::Watching(run);
        });
}

}  // namespace

NodeController::NodeController() = default;
NodeController::~NodeController() = default;

std::string NodeController::CommandTitle() const {
    if (ID) return ID->ID;
    return "NA-" + Owner().Name();
}

// With checks that give false then true, NeedAllComplete stops at the first and returns false;
// without it the second is called too and the result is true. An empty list counts as complete in
// both modes.
bool NodeController::IsComplete() const {
    if (NodeCompletionChecks.empty()) return true;
    if (NeedAllComplete) {
        for (auto& check : NodeCompletionChecks)
            if (!check()) return false;
        return true;
    }
    for (auto& check : NodeCompletionChecks)
        if (check()) return true;
    return false;
}

NodeController::Stream NodeController::OnComplete() {
    return Branch(*this, true);
}
NodeController::Stream NodeController::OnIncomplete() {
    return Branch(*this, false);
}
NodeController::Stream NodeController::GetObservable() {
    return IsComplete() ? OnComplete() : OnIncomplete();
}

void NodeController::CheckCompletion() {
    bool complete = false;
    try {
        complete = IsComplete();
    } catch (...) {
        // No branch can be chosen, so there is no run to submit.
        CommandHandler::OnError(
            Owner().Name() + ": completion check failed: " + Describe(std::current_exception()), false);
        return;
    }
    // The save store writes its pending changes when a run completes.
    Stream run = (complete ? OnComplete() : OnIncomplete()).DoOnCompleted([name = Owner().Name()] {
        platform::rx::MessageBroker::Current().Publish(NodeRunCompletedMessage{name});
    });
    CommandHandler::ExecuteCommand(std::move(run), ExecuteType, CommandTitle(), ExecuteQueueIndex);
}

void NodeController::OnCreate() {
    // Gathering appends to the lists, so a second pass would double every check and action.
    if (gathered_) return;
    gathered_ = true;

    std::erase_if(ParallelActingNodes, [](const ParallelNode& p) { return !p.Controller.IsSet(); });
    // Keeps the first occurrence and the order: A, unset, B, A becomes A, B. A child listed twice
    // would otherwise be subscribed twice in the same stage.
    auto dedupe = [](std::vector<Ref<NodeController>>& list) {
        std::vector<Ref<NodeController>> kept;
        kept.reserve(list.size());
        for (auto& r : list) {
            if (!r.IsSet()) continue;
            if (std::find(kept.begin(), kept.end(), r) != kept.end()) continue;
            kept.push_back(r);
        }
        list = std::move(kept);
    };
    dedupe(CompleteChildNodes);
    dedupe(IncompleteChildNodes);

    platform::SceneObject& obj = Owner();
    for (INodeCompletionCheck* check : obj.GetComponents<INodeCompletionCheck>()) {
        // The raw check pointer is only used while this Ref to the same component still resolves.
        Ref<platform::Component> alive(dynamic_cast<platform::Component*>(check));
        // A check destroyed since does not pass.
        NodeCompletionChecks.push_back([alive, check] { return alive.Get() != nullptr && check->Check(); });
    }
    // Collecting the streams starts nothing; an action begins when a run subscribes to its stream.
    for (NodeCompleteAction* action : obj.GetComponents<NodeCompleteAction>())
        CompleteActions.push_back(action->GetObservable());
    // Comes last so that a setup sees the node with its checks and actions in place. Each setup
    // has its own try block, so one that throws does not keep the others from running.
    for (INodeSetup* setup : obj.GetComponents<INodeSetup>()) {
        try {
            setup->Setup(*this);
        } catch (...) {
            CommandHandler::OnError(obj.Name() + ": node setup failed: " + Describe(std::current_exception()),
                                    false);
        }
    }

    actingWatch_ = IsActing.AsObservable().Skip(1).Subscribe([this](bool acting) {
        platform::LogDebug(LOG, "{}{}", Owner().Name(), acting ? "节点开始运行" : "节点结束运行");
    });
}

void NodeController::OnEnable() {
    if (CheckOnEnable) CheckCompletion();
}

void NodeController::OnStart() {
    if (CheckOnStart) CheckCompletion();
}

void NodeController::OnPointerDown() {
    // Recorded before the early return, because nodes that react to the click compare against it
    // in OnPointerClick.
    ClickDownPos = GetTransform().Position();
    if (!NodeHasClickEvent || !IsPointerDownSetup) return;
    PlayClickSound();
    if (BlockedByButton()) return;
    CheckCompletion();
}

void NodeController::OnPointerClick() {
    // IsPointerDownSetup splits the two handlers, so one press triggers the node on pointer down
    // or on click, not on both.
    if (!NodeHasClickEvent || IsPointerDownSetup) return;
    // The click sound plays even on a button that is not interactable.
    PlayClickSound();
    if (BlockedByButton()) return;
    if (DontTriggerWhenPosChanged) {
        platform::Vec3 d = GetTransform().Position() - ClickDownPos;
        // Compares squared distance, so 1e-10 stands for a move of 0.00001 units. A node shifted
        // by 0.001 gives 1e-6 and is ignored. It is the node's own movement that counts, not the
        // pointer's.
        if (d.x * d.x + d.y * d.y + d.z * d.z >= 1e-10f) return;
    }
    CheckCompletion();
}

void NodeController::PlayClickSound() const { platform::rx::MessageBroker::Current().Publish(NodeClickedMessage{Owner().Name()}); }

// An object without a Button is not blocked.
bool NodeController::BlockedByButton() const {
    const platform::Button* b = GetComponent<platform::Button>();
    return b != nullptr && !b->Interactable;
}

void NodeController::NoteDestroyed(const platform::Handle& h, const char* list) {
    // Keyed by the handle alone, so a node that appears in two lists is logged only for the first
    // one met.
    if (std::find(loggedDestroyed_.begin(), loggedDestroyed_.end(), h) != loggedDestroyed_.end()) return;
    loggedDestroyed_.push_back(h);
    platform::LogWarn(LOG, "{}: a node in {} was destroyed; skipped", Owner().Path(), list);
}

}  // namespace pelomir
