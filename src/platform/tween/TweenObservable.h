#pragma once
// Tweens as streams, so completion actions can wait on them.
#include "platform/rx/Rx.h"
#include "platform/tween/Tween.h"

namespace pelomir::platform::tween {

// One unit and completion when the tween completes (at once if it already has).
// With `completeOnKill`, a kill (or a destroyed target) also completes it; without,
// a killed tween's stream never ends.
inline rx::Observable<rx::Unit> ToObservable(const Tween& t, bool completeOnKill = false) {
    std::shared_ptr<detail::TweenCore> core = t.Core();
    return rx::Create<rx::Unit>([core, completeOnKill](rx::Observer<rx::Unit> o) -> rx::Disposable {
        if (core->IsComplete()) {
            o.OnNext(rx::unit);
            o.OnCompleted();
            return {};
        }
        if (!core->IsActive()) {
            if (completeOnKill) o.OnCompleted();
            return {};
        }
        uint64_t id = core->WatchEnd([o, completeOnKill](bool killed) {
            if (!killed) {
                o.OnNext(rx::unit);
                o.OnCompleted();
            } else if (completeOnKill) {
                o.OnCompleted();
            }
        });
        std::weak_ptr<detail::TweenCore> w = core;
        return rx::Disposable::From([w, id] {
            if (auto c = w.lock()) c->UnwatchEnd(id);
        });
    });
}

}  // namespace pelomir::platform::tween
