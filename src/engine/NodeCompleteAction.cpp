/*
 * Turns an action into a stream: each subscription creates a run object and starts a routine that
 * waits, performs the effect and then emits once per frame until the action says it is finished.
 * The run sits between routine and subscriber, so disposal, an error, completion or the
 * component's destruction ends the stream only once. All runs of one action are tracked in a
 * shared list, which lets destruction end them together.
 */
#include "engine/NodeCompleteAction.h"

#include <algorithm>

namespace pelomir {

namespace rx = platform::rx;

namespace detail {

// One subscription: forwards the routine's signals until it ends or is disposed.
class ActionRun final : public rx::ObserverImpl<rx::Unit>, public rx::Disposer {
public:
    explicit ActionRun(rx::Observer<rx::Unit> down) : down_(std::move(down)) {}
    void OnNext(const rx::Unit& v) override {
        if (!stopped_) down_.OnNext(v);
    }
    // The stopped flag is set and the observer moved to a local before the call, so a subscriber
    // that disposes the run from inside its handler finds it already ended.
    void OnError(std::exception_ptr e) override {
        if (stopped_) return;
        stopped_ = true;
        auto d = std::move(down_);
        d.OnError(std::move(e));
    }
    void OnCompleted() override {
        if (stopped_) return;
        stopped_ = true;
        auto d = std::move(down_);
        d.OnCompleted();
    }
    // Ends silently: the subscriber gets neither completion nor error, and the routine is stopped.
    void Dispose() noexcept override {
        if (stopped_) return;
        stopped_ = true;
        down_.Reset();
        StopRoutine();
    }
    // The action's component is going away: end the stream now, and never resume.
    void EndByDestroy() {
        StopRoutine();
        OnCompleted();
    }
    void SetRoutine(platform::RoutineId id) { routine_ = id; }

private:
    void StopRoutine() {
        if (routine_ == 0) return;
        platform::RoutineId id = routine_;
        // Cleared before Stop, so a nested call returns early instead of stopping the same routine
        // twice.
        routine_ = 0;
        platform::RoutineRunner::Current().Stop(id);
    }
    rx::Observer<rx::Unit> down_;
    platform::RoutineId routine_ = 0;
    bool stopped_ = false;
};

struct ActionRuns {
    std::vector<std::weak_ptr<ActionRun>> runs;
    bool watching = false;
    bool gone = false;

    // Marking the action gone first makes a subscription arriving during the loop complete at
    // once. The list is moved out because ending a run calls subscribers, which could otherwise
    // change it while it is being walked.
    void EndAll() {
        gone = true;
        auto list = std::move(runs);
        runs.clear();
        for (auto& w : list)
            if (auto r = w.lock()) r->EndByDestroy();
    }
};

}  // namespace detail

NodeCompleteAction::NodeCompleteAction() : runs_(std::make_shared<detail::ActionRuns>()) {}

NodeCompleteAction::~NodeCompleteAction() {
    runs_->EndAll();
}

NodeCompleteAction::Stream NodeCompleteAction::GetObservable() {
    return Stream([ref = platform::Ref<NodeCompleteAction>(this),
                   runs = runs_](rx::Observer<rx::Unit> o) -> rx::Disposable {
        NodeCompleteAction* a = ref.Get();
        if (!a || runs->gone) {
            o.OnCompleted();
            return {};
        }
        if (!runs->watching) {
            runs->watching = true;
            a->OnDestroyed([runs] { runs->EndAll(); });
        }
        auto& list = runs->runs;
        // Runs are held weakly, so finished ones leave expired entries; they are dropped here to
        // keep the list from growing with each subscription.
        list.erase(std::remove_if(list.begin(), list.end(), [](auto& w) { return w.expired(); }), list.end());
        auto run = std::make_shared<detail::ActionRun>(std::move(o));
        list.push_back(run);
        run->SetRoutine(
            platform::RoutineRunner::Current().StartDetached(a->StartAction(rx::Observer<rx::Unit>(run))));
        return rx::Disposable::Watching(run);
    });
}

platform::Routine NodeCompleteAction::StartAction(rx::Observer<rx::Unit> observer) {
    // The flag belongs to the component and not to the run, so the value left by an earlier run
    // must be cleared before the effect starts.
    FinishActing = false;
    co_await platform::Wait(StartDelay);
    std::exception_ptr failed;
    try {
        OnComplete();
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) {
        observer.OnError(failed);
        co_return;
    }
    for (;;) {
        // Read before emitting, so a subscriber that sets the flag inside OnNext ends the stream
        // one frame later. An instant effect gives one unit and then completes in the same step;
        // if the flag is first seen set on the third pass, three units are sent.
        const bool finished = FinishActing;
        observer.OnNext(rx::unit);
        if (finished) {
            observer.OnCompleted();
            co_return;
        }
        co_await platform::NextFrame();
    }
}

}  // namespace pelomir
