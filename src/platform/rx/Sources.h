#pragma once
// Creation functions and frame sources. Frame sources never emit during Subscribe
// (except OnValueChange's first value); they run in a frame phase, from the next frame.
#include <cstdint>

#include "platform/rx/Operators.h"
#include "platform/time/Routine.h"

namespace pelomir::platform::rx {

template <class T>
Observable<T> Return(T value) {
    return Observable<T>([value = std::move(value)](Observer<T> o) -> Disposable {
        o.OnNext(value);
        o.OnCompleted();
        return {};
    });
}
inline Observable<Unit> ReturnUnit() { return Return(Unit{}); }

template <class T = Unit>
Observable<T> Empty() {
    return Observable<T>([](Observer<T> o) -> Disposable {
        o.OnCompleted();
        return {};
    });
}

template <class T = Unit>
Observable<T> Never() {
    return Observable<T>([](Observer<T>) { return Disposable(); });
}

template <class T = Unit>
Observable<T> Throw(std::exception_ptr e) {
    return Observable<T>([e](Observer<T> o) -> Disposable {
        o.OnError(e);
        return {};
    });
}
template <class T = Unit, class E>
Observable<T> Throw(E error) {
    return Throw<T>(std::make_exception_ptr(std::move(error)));
}

namespace detail {
template <class T>
class CreateSink final : public OpSink<T, T> {
public:
    using OpSink<T, T>::OpSink;
};
}  // namespace detail

// `fn(observer)` runs on each subscription and returns what to dispose when the
// subscription ends (a Disposable), or nothing. The observer it gets keeps the
// contract whatever fn does; an exception from fn becomes the stream's error.
template <class T, class F>
Observable<T> Create(F fn) {
    return Observable<T>([fn = std::move(fn)](Observer<T> o) -> Disposable {
        auto s = std::make_shared<detail::CreateSink<T>>(std::move(o));
        Observer<T> guarded(s);
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<const F&, Observer<T>>>)
                fn(guarded);
            else
                s->SetUpstream(fn(guarded));
        } catch (...) {
            guarded.OnError(std::current_exception());
        }
        return Disposable::Watching(s);
    });
}

// Builds the stream on each subscription.
template <class F>
auto Defer(F fn) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    using T = typename R::ValueType;
    return R([fn = std::move(fn)](Observer<T> o) -> Disposable {
        R inner;
        try {
            inner = fn();
        } catch (...) {
            o.OnError(std::current_exception());
            return {};
        }
        return inner.Subscribe(std::move(o));
    });
}

// One value (0) after `seconds` of game time, then completion.
Observable<long> Timer(double seconds, TimeKind kind = TimeKind::Scaled);
// 0, 1, 2, ... every `period` seconds (at most one value per frame).
Observable<long> Interval(double period, TimeKind kind = TimeKind::Scaled);
// 0, 1, 2, ... once per frame in `phase`, from the next frame.
Observable<long> EveryFrame(Phase phase = Phase::Update);
// One unit in the next frame, then completion.
Observable<Unit> NextFrame(Phase phase = Phase::Update);

// Polls `getter` once per frame: emits its value at once on subscription and then
// every value that differs from the previous one.
template <class F>
auto OnValueChange(F getter, Phase phase = Phase::Update) -> Observable<std::decay_t<std::invoke_result_t<F&>>> {
    using T = std::decay_t<std::invoke_result_t<F&>>;
    return Observable<T>([getter = std::move(getter), phase](Observer<T> o) -> Disposable {
        struct State {
            std::decay_t<F> get;
            Observer<T> out;
            std::optional<T> last;
            bool Poll() {
                std::optional<T> v;
                try {
                    v.emplace(get());
                } catch (...) {
                    out.OnError(std::current_exception());
                    return false;
                }
                if (last && *last == *v) return true;
                last = std::move(v);
                out.OnNext(*last);
                return true;
            }
        };
        auto s = std::make_shared<detail::CreateSink<T>>(std::move(o));
        auto st = std::make_shared<State>(State{getter, Observer<T>(s), std::nullopt});
        if (!st->Poll() || s->IsStopped()) return {};
        s->SetUpstream(detail::FrameTaskHandle(detail::AddFrameTask(phase, [st, s] {
            return st->Poll() && !s->IsStopped();
        })));
        return Disposable::Watching(s);
    });
}

namespace detail {
struct RoutineStream {
    // Runs `body` as a routine (detached, or owned by `owner`); calls `ended` when it
    // ends or is stopped (ended(error) if it threw). Returns a handle that stops it.
    static Disposable Start(Component* owner, bool owned, std::function<Routine()> body,
                            std::function<void(std::exception_ptr, bool stoppedByOwner)> ended);
};
}  // namespace detail

namespace detail {
// Shared by both FromRoutine forms; an unset `owner` means a detached routine.
template <class T, class F>
Observable<T> RoutineObservable(Ref<Component> owner, bool owned, F body) {
    return Observable<T>([owner, owned, body = std::move(body)](Observer<T> o) {
        auto s = std::make_shared<CreateSink<T>>(std::move(o));
        Observer<T> guarded(s);
        std::weak_ptr<CreateSink<T>> w = s;
        s->SetUpstream(RoutineStream::Start(
            owner.Get(), owned, [body, guarded] { return body(guarded); },
            [w](std::exception_ptr e, bool) {
                auto p = w.lock();
                if (!p) return;
                if (e)
                    p->OnError(e);
                else
                    p->OnCompleted();
            }));
        return Disposable::Watching(s);
    });
}
}  // namespace detail

// A stream run by a routine: `body(observer)` is started on each subscription.
// An exception thrown in the routine is the stream's error; a routine that ends
// without completing the observer completes it; disposing stops the routine.
// Without an owner the routine runs whatever happens to any component.
template <class T, class F>
Observable<T> FromRoutine(F body) {
    return detail::RoutineObservable<T>(Ref<Component>(), false, std::move(body));
}

// The same, owned by `owner`: when the owner stops it (disabled or destroyed) the
// stream completes; it completes at once if the owner is not active and enabled.
template <class T, class F>
Observable<T> FromRoutine(Component& owner, F body) {
    return detail::RoutineObservable<T>(Ref<Component>(&owner), true, std::move(body));
}

}  // namespace pelomir::platform::rx
