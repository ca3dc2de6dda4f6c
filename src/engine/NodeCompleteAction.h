#pragma once
// Base of every completion action. A subclass does its effect in OnComplete() and sets
// FinishActing when the effect is over: at the end of OnComplete() for instant effects,
// or later (a tween's end, a timer). Each subscription of GetObservable() runs the
// action anew: wait StartDelay (a delay of 0 still waits a frame), OnComplete(), then
// one unit value per frame until FinishActing, then completion. The stream completes at
// once when the component is destroyed, so a run never waits on a destroyed action.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/rx/Observable.h"
#include "platform/time/Routine.h"

namespace pelomir {

namespace detail {
struct ActionRuns;
}

class NodeCompleteAction : public platform::Component {
public:
    using Stream = platform::rx::Observable<platform::rx::Unit>;

    float StartDelay = 0;  // seconds of game time
    bool FinishActing = false;

    NodeCompleteAction();
    ~NodeCompleteAction() override;

    // The action's effect; empty here.
    virtual void OnComplete() {}
    Stream GetObservable();
    // The steps of one run, as a routine; emits to `observer`.
    platform::Routine StartAction(platform::rx::Observer<platform::rx::Unit> observer);

    // The StartDelay field, for the registration of a concrete action type T.
    template <class T>
    static platform::FieldInfo StartDelayField() {
        return platform::Field<T, float>("StartDelay",
                                         static_cast<float T::*>(&NodeCompleteAction::StartDelay));
    }

private:
    // Shared with the destroy callback, which may run after this part of the object is gone.
    std::shared_ptr<detail::ActionRuns> runs_;
};

// The StartDelay field, as the type registrations list it.
template <class T>
platform::FieldInfo DelayField() {
    return NodeCompleteAction::StartDelayField<T>();
}

}  // namespace pelomir
