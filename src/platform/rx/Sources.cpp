/*
 * Frame sources and the routine side of streams, built on tasks that run once per frame phase.
 * Timer, Interval, EveryFrame and NextFrame each hand RunTask a step that emits into a sink and
 * returns whether it wants another frame. RoutineStream::Start instead wraps a coroutine so that
 * its end, whether by return, exception or early destruction, reaches one callback at most once.
 * Both paths give back a Disposable that ends the work.
 */
#include "platform/rx/Sources.h"

#include "platform/core/Component.h"
#include "platform/threading/DispatchQueue.h"
#include "platform/time/Time.h"

namespace pelomir::platform::rx {

namespace {
template <class T>
Disposable RunTask(Observer<T> o, Phase phase, std::function<bool(detail::CreateSink<T>&)> step) {
    auto s = std::make_shared<detail::CreateSink<T>>(std::move(o));
    // The task holds the sink and the sink holds the task's handle as its upstream, so ending
    // either side lets go of the other.
    s->SetUpstream(detail::FrameTaskHandle(detail::AddFrameTask(phase, [s, step = std::move(step)] {
        // The sink is checked after the step, since a subscriber may dispose during OnNext; the
        // task then ends even though the step asked to go on.
        return step(*s) && !s->IsStopped();
    })));
    return Disposable::Watching(s);
}
}  // namespace

Observable<long> Timer(double seconds, TimeKind kind) {
    return Observable<long>([seconds, kind](Observer<long> o) {
        // Taken at subscription, so each subscriber waits the full delay from its own start.
        double due = detail::Now(kind) + seconds;
        return RunTask<long>(std::move(o), Phase::Update, [due, kind](detail::CreateSink<long>& s) {
            if (detail::Now(kind) + detail::TIME_EPSILON < due) return true;
            s.OnNext(0);
            s.OnCompleted();
            return false;
        });
    });
}

Observable<long> Interval(double period, TimeKind kind) {
    return Observable<long>([period, kind](Observer<long> o) {
        struct St {
            double due;
            long n = 0;
        };
        auto st = std::make_shared<St>(St{detail::Now(kind) + period});
        return RunTask<long>(std::move(o), Phase::Update, [st, period, kind](detail::CreateSink<long>& s) {
            double now = detail::Now(kind);
            if (now + detail::TIME_EPSILON < st->due) return true;
            // Next due time from the schedule, not from now, so the rhythm does not drift.
            st->due += period;
            // After a long frame the missed ticks are dropped, not sent in a burst. With period 1
            // and due 10, a frame at 10.2 leaves due at 11, but one at 12.5 finds 11 already past
            // and moves it to 13.5.
            if (st->due + detail::TIME_EPSILON <= now) st->due = now + period;
            s.OnNext(st->n++);
            return true;
        });
    });
}

Observable<long> EveryFrame(Phase phase) {
    return Observable<long>([phase](Observer<long> o) {
        auto n = std::make_shared<long>(0);
        return RunTask<long>(std::move(o), phase, [n](detail::CreateSink<long>& s) {
            s.OnNext((*n)++);
            return true;
        });
    });
}

Observable<Unit> NextFrame(Phase phase) {
    return Observable<Unit>([phase](Observer<Unit> o) {
        return RunTask<Unit>(std::move(o), phase, [](detail::CreateSink<Unit>& s) {
            s.OnNext(Unit{});
            s.OnCompleted();
            return false;
        });
    });
}

namespace detail {

namespace {
struct RoutineState {
    std::function<void(std::exception_ptr, bool)> ended;
    RoutineId id = 0;
    bool finished = false;
    bool disposed = false;
    // Only the first call counts, so the guard and the normal path can both report. The callback
    // is moved out before it runs, so its captures are released once it returns.
    void End(std::exception_ptr e, bool stopped) {
        if (finished) return;
        finished = true;
        auto cb = std::move(ended);
        ended = nullptr;
        if (!disposed && cb) cb(e, stopped);
    }
};

// Tells the stream when the routine ends, also when its frame is destroyed early.
struct EndGuard {
    std::shared_ptr<RoutineState> st;
    ~EndGuard() {
        if (st) st->End(nullptr, true);
    }
};

Routine Wrap(std::function<Routine()> body, std::shared_ptr<RoutineState> st) {
    // Lives in the coroutine frame: if the frame is destroyed while suspended in the body, its
    // destructor reports a stop with no error.
    EndGuard guard{st};
    std::exception_ptr error;
    try {
        co_await body();
    } catch (...) {
        error = std::current_exception();
    }
    guard.st.reset();
    st->End(error, false);
}

class RoutineDisposer final : public Disposer {
public:
    explicit RoutineDisposer(std::shared_ptr<RoutineState> s) : st_(std::move(s)) {}
    void Dispose() noexcept override {
        if (!st_) return;
        auto st = std::move(st_);
        st->disposed = true;
        // Cleared before the stop, because destroying the frame runs EndGuard, and a disposed
        // stream must hear nothing more.
        st->ended = nullptr;
        if (!st->finished && st->id) StopRoutine(st->id);
    }

private:
    std::shared_ptr<RoutineState> st_;
};
}  // namespace

Disposable RoutineStream::Start(Component* owner, bool owned, std::function<Routine()> body,
                                std::function<void(std::exception_ptr, bool)> ended) {
    auto st = std::make_shared<RoutineState>();
    st->ended = std::move(ended);
    // The callback runs here, before Start returns, so callers must be ready for it by then.
    if (owned && (!owner || !owner->IsActiveAndEnabled())) {
        st->End(nullptr, true);
        return {};
    }
    Routine r = Wrap(std::move(body), st);
    RoutineId id = owned ? StartRoutine(*owner, std::move(r)) : RoutineRunner::Current().StartDetached(std::move(r));
    // A body that never suspends may already have ended inside the start call, leaving nothing to
    // stop.
    if (st->finished) return {};
    st->id = id;
    return Disposable::Owning(std::make_shared<RoutineDisposer>(st));
}

DispatchQueue& MainQueue() { return MainThread::Queue(); }

void PostTo(DispatchQueue& queue, std::function<void()> action) { queue.Post(std::move(action)); }

}  // namespace detail
}  // namespace pelomir::platform::rx
