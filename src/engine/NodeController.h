#pragma once
// A node of a level: gathers the setups, checks and actions on its own object, and when
// triggered builds one run (its complete or incomplete branch) and hands it to the
// command queue. Runs publish NodeSignal messages when the node has an ID.
//
// A branch runs in two stages: stage A subscribes the branch's parallel nodes (then, in
// the complete branch, the node's own actions) all at once; when every one completed,
// stage B subscribes the branch's child nodes all at once; the branch completes with
// stage B. Signals: Start on subscribe; Complete, Cancel or Error at the end.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/CommandHandler.h"
#include "engine/IdHolder.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Subjects.h"
#include "platform/ui/PointerEvents.h"

namespace pelomir {

namespace detail {
class NodeRun;
}

class NodeController : public platform::Component,
                       public platform::PointerDownHandler,
                       public platform::ClickHandler {
public:
    struct ParallelNode {
        platform::Ref<NodeController> Controller;
        bool ActingOnComplete = false;    // takes part in the complete branch
        bool ActingOnIncomplete = false;  // takes part in the incomplete branch
    };

    // Published on the message broker by identified nodes.
    struct NodeSignal {
        enum class Type : int32_t { Start = 0, Complete = 1, Cancel = 2, Error = 3 };
        std::string Id;
        bool IsComplete = false;  // which branch: true for the complete branch
        Type SignalType = Type::Start;
    };

    using Stream = platform::rx::Observable<platform::rx::Unit>;

    // ---- editor fields ----
    int32_t ExecuteQueueIndex = 0;
    pelomir::ExecuteType ExecuteType = pelomir::ExecuteType::DontExecuteWhenActionExist;
    bool NodeHasClickEvent = false;
    bool DontTriggerWhenPosChanged = false;
    bool IsPointerDownSetup = false;
    std::vector<platform::Ref<platform::SceneObject>> ChildNodes;  // editor bookkeeping only
    std::vector<ParallelNode> ParallelActingNodes;
    std::vector<platform::Ref<NodeController>> CompleteChildNodes;
    std::vector<platform::Ref<NodeController>> IncompleteChildNodes;
    bool NeedAllComplete = false;
    bool CheckOnStart = false;
    bool CheckOnEnable = false;
    std::shared_ptr<NCIdHolder> ID;

    // ---- run time ----
    platform::rx::ObservableValue<bool> IsActing{false};
    std::vector<std::function<bool()>> NodeCompletionChecks;
    std::vector<Stream> CompleteActions;
    platform::Vec3 ClickDownPos;

    NodeController();
    ~NodeController() override;

    // The verdict of the checks: true with none; with NeedAllComplete false at the first
    // failing check, else true at the first passing one. Later checks are not called.
    bool IsComplete() const;
    // Triggers the node: fixes its branch now and submits the run to its queue.
    void CheckCompletion();
    // OnComplete() or OnIncomplete() by IsComplete, evaluated now.
    Stream GetObservable();
    // The branches. Building starts nothing; each subscription is a run of its own.
    Stream OnComplete();
    Stream OnIncomplete();

    // Pointer input on this node's own object (pointer down always precedes the click
    // of the same press), as the event system delivers it.
    void OnPointerDown();
    void OnPointerClick();
    void PointerDown(platform::PointerEvent&) override { OnPointerDown(); }
    void Click(platform::PointerEvent&) override { OnPointerClick(); }

    // "NA-" + the object's name when the node has no ID.
    std::string CommandTitle() const;
    // Runs of this node that are under way (its own and as a parallel or child node).
    int ActiveRuns() const { return activeRuns_; }

    // Re-entering a node already this many times on its own path ends the run with an
    // error naming the cycle.
    static constexpr int MAX_REENTRY = 32;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;

private:
    friend class detail::NodeRun;
    bool BlockedByButton() const;
    // Published: the sound manager plays the click.
    void PlayClickSound() const;
    // Logs once per reference that it was destroyed and is skipped.
    void NoteDestroyed(const platform::Handle& h, const char* list);

    int activeRuns_ = 0;
    bool gathered_ = false;
    std::vector<platform::Handle> loggedDestroyed_;
    platform::rx::Disposable actingWatch_;
};

}  // namespace pelomir
