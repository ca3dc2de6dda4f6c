#pragma once
// Observable streams: cold, type-erased, main thread only.
//
//   Observable<T> holds a subscribe function; each Subscribe runs it anew.
//   A subscriber sees OnNext* then at most one of OnError / OnCompleted, and nothing
//   after that or after it disposed its subscription. An exception thrown by a
//   subscriber's OnNext ends that subscription with the error; a stream's error with
//   no handler is logged. Nothing thrown here escapes into the frame.
//
// Ownership: whoever can still emit (a subject, a frame task, a routine) owns the
// chain of sinks; the Disposable a subscriber gets only watches it. So a finished or
// abandoned stream frees itself, and disposing frees the captured lambdas at once
// (or, when disposed from inside its own call, as soon as that call returns).
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rx/Disposable.h"

namespace pelomir::platform {
class DispatchQueue;
}

namespace pelomir::platform::rx {

// The value of a stream that carries no value.
struct Unit {
    friend constexpr bool operator==(Unit, Unit) { return true; }
};
inline constexpr Unit unit{};

template <class T>
class ObserverImpl {
public:
    virtual ~ObserverImpl() = default;
    virtual void OnNext(const T& value) = 0;
    virtual void OnError(std::exception_ptr error) = 0;
    virtual void OnCompleted() = 0;
};

// A shared handle to the receiving end of a stream.
template <class T>
class Observer {
public:
    Observer() = default;
    explicit Observer(std::shared_ptr<ObserverImpl<T>> p) : p_(std::move(p)) {}
    void OnNext(const T& v) const { p_->OnNext(v); }
    void OnError(std::exception_ptr e) const { p_->OnError(std::move(e)); }
    void OnCompleted() const { p_->OnCompleted(); }
    explicit operator bool() const { return static_cast<bool>(p_); }
    const std::shared_ptr<ObserverImpl<T>>& Ptr() const { return p_; }
    void Reset() { p_.reset(); }

private:
    std::shared_ptr<ObserverImpl<T>> p_;
};

template <class T>
class Observable;

namespace detail {

void ReportUnhandledError(std::exception_ptr e) noexcept;
void ReportHandlerError(std::exception_ptr e) noexcept;

// Common state of every sink: stopped (no more signals), disposal, and deferral of
// the release of its state while one of its own calls is on the stack.
class SinkBase : public Disposer {
public:
    void Dispose() noexcept final {
        if (disposed_) return;
        disposed_ = true;
        bool wasStopped = stopped_;
        stopped_ = true;
        upstream_.Dispose();
        DisposeInner();
        if (!wasStopped) OnCancel();
        Release();
    }
    void SetUpstream(Disposable d) noexcept {
        if (stopped_)
            d.Dispose();
        else
            upstream_ = std::move(d);
    }
    bool IsStopped() const { return stopped_; }

protected:
    struct Busy {
        SinkBase& s;
        explicit Busy(SinkBase& sink) : s(sink) { ++s.busy_; }
        ~Busy() {
            if (--s.busy_ == 0 && s.releasePending_) [[unlikely]] {
                s.releasePending_ = false;
                s.ReleaseState();
            }
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
    };
    // True the first time: the caller then sends the terminal signal.
    bool Stop() noexcept {
        if (stopped_) return false;
        stopped_ = true;
        return true;
    }
    // After the terminal signal: let go of upstream, inner work and state.
    void Finish() noexcept {
        upstream_.Dispose();
        DisposeInner();
        Release();
    }
    void Release() noexcept {
        if (busy_)
            releasePending_ = true;
        else
            ReleaseState();
    }
    // Drops the downstream observer and captured functions.
    virtual void ReleaseState() noexcept {}
    // Stops inner subscriptions and frame tasks.
    virtual void DisposeInner() noexcept {}
    // Disposed before it stopped.
    virtual void OnCancel() noexcept {}

    Disposable upstream_;
    int busy_ = 0;
    bool stopped_ = false;
    bool disposed_ = false;
    bool releasePending_ = false;
};

// A sink that forwards to one downstream observer.
template <class In, class Out>
class OpSink : public ObserverImpl<In>, public SinkBase {
public:
    explicit OpSink(Observer<Out> down) : down_(std::move(down)) {}
    void OnNext(const In& v) override {
        // Sinks that change the type override this.
        if constexpr (std::is_same_v<In, Out>) Emit(v);
    }
    void OnError(std::exception_ptr e) override { Fail(std::move(e)); }
    void OnCompleted() override { Complete(); }

protected:
    void Emit(const Out& v) {
        if (stopped_) return;
        Busy b(*this);
        down_.OnNext(v);
    }
    void Fail(std::exception_ptr e) {
        if (!Stop()) return;
        {
            Busy b(*this);
            down_.OnError(std::move(e));
        }
        Finish();
    }
    void Complete() {
        if (!Stop()) return;
        {
            Busy b(*this);
            down_.OnCompleted();
        }
        Finish();
    }
    void FailCurrent() { Fail(std::current_exception()); }
    void ReleaseState() noexcept override { down_.Reset(); }

    Observer<Out> down_;
};

// Subscribes a new sink of type S to `src` and returns a handle watching it.
template <class S, class In, class... A>
Disposable Attach(const Observable<In>& src, A&&... args) {
    auto s = std::make_shared<S>(std::forward<A>(args)...);
    s->SetUpstream(src.Subscribe(Observer<In>(s)));
    return Disposable::Watching(s);
}

struct NoHandler {};

template <class F, class T>
void CallNext(F& f, const T& v) {
    if constexpr (std::is_invocable_v<F&, const T&>)
        f(v);
    else
        f();
}

// The end of a chain: the subscriber's own functions.
template <class T, class N, class E, class C>
class TerminalSink final : public ObserverImpl<T>, public SinkBase {
public:
    TerminalSink(N n, E e, C c) : n_(std::move(n)), e_(std::move(e)), c_(std::move(c)) {}
    void OnNext(const T& v) override {
        if (stopped_) [[unlikely]]
            return;
        Busy b(*this);
        try {
            if constexpr (!std::is_same_v<N, NoHandler>) CallNext(*n_, v);
        } catch (...) {
            OnError(std::current_exception());
        }
    }
    void OnError(std::exception_ptr e) override {
        if (!Stop()) return;
        {
            Busy b(*this);
            if constexpr (std::is_same_v<E, NoHandler>) {
                ReportUnhandledError(e);
            } else {
                try {
                    (*e_)(e);
                } catch (...) {
                    ReportHandlerError(std::current_exception());
                }
            }
        }
        Finish();
    }
    void OnCompleted() override {
        if (!Stop()) return;
        if constexpr (!std::is_same_v<C, NoHandler>) {
            Busy b(*this);
            try {
                (*c_)();
            } catch (...) {
                ReportHandlerError(std::current_exception());
            }
        }
        Finish();
    }

private:
    void ReleaseState() noexcept override {
        n_.reset();
        e_.reset();
        c_.reset();
    }
    std::optional<N> n_;
    std::optional<E> e_;
    std::optional<C> c_;
};

// The subscribe function of a stream, in one allocation with the stream itself.
template <class T>
class SubscribeBase {
public:
    virtual ~SubscribeBase() = default;
    virtual Disposable Run(Observer<T> o) const = 0;
};
template <class T, class F>
class SubscribeHolder final : public SubscribeBase<T> {
public:
    explicit SubscribeHolder(F fn) : f_(std::move(fn)) {}
    Disposable Run(Observer<T> o) const override { return f_(std::move(o)); }

private:
    F f_;
};

template <class T>
struct IsObservable : std::false_type {};
template <class T>
struct IsObservable<Observable<T>> : std::true_type {};

}  // namespace detail

enum class TimeKind { Scaled, Unscaled };

class TimeoutError : public std::exception {
public:
    const char* what() const noexcept override { return "stream timed out"; }
};
class EmptyStreamError : public std::exception {
public:
    const char* what() const noexcept override { return "stream ended without a value"; }
};

template <class T>
class Observable {
public:
    using ValueType = T;
    using SubscribeFn = std::function<Disposable(Observer<T>)>;

    // An empty Observable completes at once.
    Observable() = default;
    // From a subscribe function: Disposable(Observer<T>).
    template <class F, class = std::enable_if_t<std::is_invocable_r_v<Disposable, const std::decay_t<F>&, Observer<T>> &&
                                                !std::is_same_v<std::decay_t<F>, Observable>>>
    explicit Observable(F&& fn)
        : fn_(std::make_shared<const detail::SubscribeHolder<T, std::decay_t<F>>>(std::forward<F>(fn))) {}

    // Raw subscription: the observer enforces the contract itself (sinks do).
    Disposable Subscribe(Observer<T> o) const {
        if (!fn_) {
            o.OnCompleted();
            return {};
        }
        return fn_->Run(std::move(o));
    }
    // onNext may take the value or nothing. The second argument is an error handler
    // (takes std::exception_ptr) or a completion handler (takes nothing).
    template <class N>
    Disposable Subscribe(N onNext) const {
        return SubscribeWith(std::move(onNext), detail::NoHandler{}, detail::NoHandler{});
    }
    template <class N, class X>
    Disposable Subscribe(N onNext, X second) const {
        if constexpr (std::is_invocable_v<X&, std::exception_ptr>)
            return SubscribeWith(std::move(onNext), std::move(second), detail::NoHandler{});
        else
            return SubscribeWith(std::move(onNext), detail::NoHandler{}, std::move(second));
    }
    template <class N, class E, class C>
    Disposable Subscribe(N onNext, E onError, C onCompleted) const {
        return SubscribeWith(std::move(onNext), std::move(onError), std::move(onCompleted));
    }
    template <class C>
    Disposable SubscribeCompleted(C onCompleted) const {
        return SubscribeWith(detail::NoHandler{}, detail::NoHandler{}, std::move(onCompleted));
    }
    template <class C, class E>
    Disposable SubscribeCompleted(C onCompleted, E onError) const {
        return SubscribeWith(detail::NoHandler{}, std::move(onError), std::move(onCompleted));
    }

    // ---- operators (each returns a new cold stream) ----
    template <class F>
    auto Select(F f) const -> Observable<std::decay_t<std::invoke_result_t<F&, const T&>>>;
    template <class F>
    Observable<T> Where(F pred) const;
    Observable<T> Take(long count) const;
    Observable<T> Skip(long count) const;
    // The first value, then completion; EmptyStreamError if the stream ends first.
    Observable<T> First() const;
    template <class F>
    Observable<T> First(F pred) const {
        return Where(std::move(pred)).First();
    }
    // The last value at completion; EmptyStreamError if there was none.
    Observable<T> Last() const;
    Observable<T> DistinctUntilChanged() const;
    // Merges the inner streams; completes when this and every inner stream completed.
    template <class F>
    auto SelectMany(F f) const -> std::invoke_result_t<F&, const T&>;
    Observable<T> Concat(Observable<T> next) const;
    Observable<T> Merge(Observable<T> other) const;
    // Values at most once per window of game time; the first passes at once.
    Observable<T> ThrottleFirst(double seconds, TimeKind kind = TimeKind::Scaled) const;
    // Values and completion shifted later by `seconds`; errors pass at once.
    Observable<T> Delay(double seconds, TimeKind kind = TimeKind::Scaled) const;
    // TimeoutError when nothing arrives within `seconds` of subscribing or the last value.
    Observable<T> Timeout(double seconds, TimeKind kind = TimeKind::Scaled) const;
    template <class F>
    Observable<T> DoOnNext(F f) const;
    template <class F>
    Observable<T> DoOnSubscribe(F f) const;
    // Runs when the subscription is disposed before completion or error (after the
    // upstream was disposed, so inner streams cancel first).
    template <class F>
    Observable<T> DoOnCancel(F f) const;
    // Runs before the completion travels on.
    template <class F>
    Observable<T> DoOnCompleted(F f) const;
    // Runs before the error travels on.
    template <class F>
    Observable<T> DoOnError(F f) const;
    // Runs once after completion, error or disposal.
    template <class F>
    Observable<T> Finally(F f) const;
    // On error, continues with f(error).
    template <class F>
    Observable<T> Catch(F f) const;
    // Resubscribes after an error, at most `times` more times (-1: always).
    Observable<T> Retry(int times = -1) const;
    Observable<Unit> AsUnit() const;
    // Completes (taking nothing more) when `other` emits or completes.
    template <class U>
    Observable<T> TakeUntil(Observable<U> other) const;
    // Completes when the component is destroyed.
    Observable<T> TakeUntilDestroyed(Component& component) const;
    // Delivers every signal on the main thread (through its dispatcher) in the next
    // frame; the source may run on any thread.
    Observable<T> ToMainThread() const;
    // The same through another main-thread queue (a module's own dispatcher).
    Observable<T> ToMainThread(DispatchQueue& queue) const;
    // One subscription to the source shared by every subscriber while any is left.
    Observable<T> Share() const;

private:
    template <class N, class E, class C>
    Disposable SubscribeWith(N n, E e, C c) const {
        auto s = std::make_shared<detail::TerminalSink<T, N, E, C>>(std::move(n), std::move(e), std::move(c));
        s->SetUpstream(Subscribe(Observer<T>(s)));
        return Disposable::Watching(s);
    }
    std::shared_ptr<const detail::SubscribeBase<T>> fn_;
};

}  // namespace pelomir::platform::rx
