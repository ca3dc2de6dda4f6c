/*
 * Turns operator calls on a stream into new Observables whose lambdas hold a copy of the source
 * and do nothing until someone subscribes. Subscribing normally builds a fresh sink around the
 * downstream observer and connects it to the source, so two subscriptions share no counters,
 * timers or queues. Source signals enter a sink through OnNext, OnError and OnCompleted, or
 * through InnerNext, InnerError and InnerCompleted where it listens to further streams, and leave
 * through Emit, Fail and Complete. A source may signal, or even end the sink, before its Subscribe
 * call returns, so the subscribing code tests stopped_ and counts completions that arrive early.
 * Delay and timeout also run a frame task, which must be let go when the sink ends.
 */
#pragma once
// The operators of Observable<T>. Each is a small sink class behind a type-erased
// stream, so a chain of operators never shows in a type.
#include <deque>

#include "platform/core/Component.h"
#include "platform/rx/FrameTasks.h"
#include "platform/rx/Observable.h"

namespace pelomir::platform::rx {
namespace detail {

// Forwards an inner stream's signals to its parent sink, tagged with an index. It
// keeps the parent alive while the inner stream can still emit.
template <class T, class P>
class Inner final : public ObserverImpl<T> {
public:
    // The parent decides what the index means: SelectManySink passes a running id, RetrySink the
    // attempt number, CatchSink and TakeUntilSink a constant 0.
    Inner(std::shared_ptr<P> p, size_t i) : p_(std::move(p)), i_(i) {}
    void OnNext(const T& v) override { p_->InnerNext(i_, v); }
    void OnError(std::exception_ptr e) override { p_->InnerError(i_, std::move(e)); }
    void OnCompleted() override { p_->InnerCompleted(i_); }

private:
    std::shared_ptr<P> p_;
    size_t i_;
};

// Allocates one forwarder per call, which suits parents that cannot know in advance how many inner
// streams they will open, such as SelectManySink and RetrySink.
template <class T, class P>
Observer<T> MakeInner(const std::shared_ptr<P>& p, size_t i) {
    return Observer<T>(std::make_shared<Inner<T, P>>(p, i));
}

// The same without an allocation of its own: a slot inside the parent, shared through
// the parent's own control block. The parent's slot list never grows after Start.
template <class T, class P>
class InnerSlot final : public ObserverImpl<T> {
public:
    // A plain pointer, because the slot lives inside the parent: an owning one would make the
    // parent keep itself alive. The observer built by InnerSlots::At does the owning instead.
    P* p = nullptr;
    size_t i = 0;
    void OnNext(const T& v) override { p->InnerNext(i, v); }
    void OnError(std::exception_ptr e) override { p->InnerError(i, std::move(e)); }
    void OnCompleted() override { p->InnerCompleted(i); }
};

template <class T, class P>
class InnerSlots {
public:
    // Call this once, before At. Observers hold the addresses of the elements, so a second Make or
    // a later resize would leave them pointing at destroyed slots.
    void Make(P* parent, size_t n) {
        slots_ = std::vector<InnerSlot<T, P>>(n);
        for (size_t i = 0; i < n; ++i) {
            slots_[i].p = parent;
            slots_[i].i = i;
        }
    }
    Observer<T> At(const std::shared_ptr<P>& self, size_t i) {
        // The aliasing constructor of shared_ptr: the result points at the slot but counts as an
        // owner of the parent, so the slot stays valid for as long as an observer refers to it.
        return Observer<T>(std::shared_ptr<ObserverImpl<T>>(self, &slots_[i]));
    }

private:
    std::vector<InnerSlot<T, P>> slots_;
};

// A sink around a function of the subscriber's. It holds the function until the stream
// ends (then drops it with the rest of its state) and calls it guarded: a function
// that throws fails the stream with what it threw.
template <class In, class Out, class F>
class FnSink : public OpSink<In, Out> {
public:
    // Copies the function rather than moving it, since the operator's lambda keeps the original
    // for later subscriptions.
    FnSink(Observer<Out> d, const F& f) : OpSink<In, Out>(std::move(d)), f_(f) {}

protected:
    // Runs `g` (which calls f_); false when it threw, the stream then failed.
    template <class G>
    bool Call(G&& g) {
        // The exception stops here instead of unwinding into the source that is in the middle of
        // calling OnNext. Callers must not use the function's result after a false return.
        try {
            g();
            return true;
        } catch (...) {
            // Has to stay inside the catch block: it is given no exception, so it depends on the
            // one being handled.
            this->FailCurrent();
            return false;
        }
    }
    void ReleaseState() noexcept override {
        OpSink<In, Out>::ReleaseState();
        f_.reset();
    }
    // Optional so that ReleaseState can destroy the function, and what it captured, before the
    // sink itself goes away. Test stopped_ before using it, as it may be empty by then.
    std::optional<F> f_;
};

// Maps each value through the function. A throwing function ends the stream with its error, and
// nothing is emitted for that value.
template <class T, class U, class F>
class SelectSink final : public FnSink<T, U, F> {
public:
    using FnSink<T, U, F>::FnSink;
    void OnNext(const T& v) override {
        if (this->stopped_) return;
        typename SinkBase::Busy b(*this);
        // The result goes straight into Emit, so no U has to be default-constructed first to carry
        // it out of the guarded lambda.
        this->Call([&] { this->Emit((*this->f_)(v)); });
    }
};

template <class T, class F>
class WhereSink final : public FnSink<T, T, F> {
public:
    using FnSink<T, T, F>::FnSink;
    void OnNext(const T& v) override {
        if (this->stopped_) return;
        typename SinkBase::Busy b(*this);
        bool pass = false;
        // Three outcomes: true emits the value, false drops it silently, and a throw makes Call
        // return false with the stream already failed, so Emit must not follow.
        if (this->Call([&] { pass = (*this->f_)(v); }) && pass) this->Emit(v);
    }
};

// Built only for a count of at least 1; Observable::Take handles the rest itself.
template <class T>
class TakeSink final : public OpSink<T, T> {
public:
    TakeSink(Observer<T> d, long n) : OpSink<T, T>(std::move(d)), left_(n) {}
    void OnNext(const T& v) override {
        if (this->stopped_) return;
        typename SinkBase::Busy b(*this);
        --left_;
        this->Emit(v);
        // Completion follows the last allowed value at once, without waiting for the source to
        // end. With n = 2 the first value leaves left_ at 1; the second brings it to 0, is
        // emitted, and then completes the stream.
        if (left_ <= 0) this->Complete();
    }

private:
    long left_;
};

template <class T>
class SkipSink final : public OpSink<T, T> {
public:
    SkipSink(Observer<T> d, long n) : OpSink<T, T>(std::move(d)), left_(n) {}
    void OnNext(const T& v) override {
        // With n = 2 the first two values only lower the count and the third is the first to pass.
        // A zero or negative n drops nothing.
        if (left_ > 0) {
            --left_;
            return;
        }
        this->Emit(v);
    }

private:
    long left_;
};

template <class T>
class FirstSink final : public OpSink<T, T> {
public:
    using OpSink<T, T>::OpSink;
    void OnNext(const T& v) override {
        if (this->stopped_) return;
        typename SinkBase::Busy b(*this);
        this->Emit(v);
        this->Complete();
    }
    // A source that ends before giving a value is an error here, not an empty stream, so a
    // subscriber gets either one value or a failure.
    void OnCompleted() override { this->Fail(std::make_exception_ptr(EmptyStreamError())); }
};

template <class T>
class LastSink final : public OpSink<T, T> {
public:
    using OpSink<T, T>::OpSink;
    // Nothing is passed on yet: whether a value is the last is known only when the source
    // completes, so each one overwrites the one before.
    void OnNext(const T& v) override { last_ = v; }
    void OnCompleted() override {
        if (this->stopped_) return;
        // The optional tells "no value came" apart from a default-valued T, which would be a
        // legitimate last value.
        if (!last_) return this->Fail(std::make_exception_ptr(EmptyStreamError()));
        typename SinkBase::Busy b(*this);
        this->Emit(*last_);
        this->Complete();
    }

private:
    std::optional<T> last_;
};

// Drops a value equal to the one passed just before it, so 1, 1, 2, 1 gives 1, 2, 1: an older
// value may come back. T needs operator==.
template <class T>
class DistinctSink final : public OpSink<T, T> {
public:
    using OpSink<T, T>::OpSink;
    void OnNext(const T& v) override {
        if (last_ && *last_ == v) return;
        // Stored before Emit, so an equal value that arrives while the subscriber is still
        // handling this one is dropped as well.
        last_ = v;
        this->Emit(v);
    }

private:
    std::optional<T> last_;
};

template <class T, class F>
class DoNextSink final : public FnSink<T, T, F> {
public:
    using FnSink<T, T, F>::FnSink;
    void OnNext(const T& v) override {
        if (this->stopped_) return;
        typename SinkBase::Busy b(*this);
        // The function sees the value before the subscriber does, and if it throws, the subscriber
        // gets the error in place of the value.
        if (this->Call([&] { (*this->f_)(v); })) this->Emit(v);
    }
};

// The hooks around a subscription: cancel, completion, error, finally.
enum HookKind { HOOK_CANCEL, HOOK_COMPLETED, HOOK_ERROR, HOOK_FINALLY };

// K selects the hook at compile time, and the other signals pass through untouched. Completion and
// error hooks run before the signal goes downstream, a finally hook after it.
template <class T, class F, int K>
class HookSink final : public FnSink<T, T, F> {
public:
    using FnSink<T, T, F>::FnSink;
    void OnCompleted() override {
        if (this->stopped_) return;
        if constexpr (K == HOOK_COMPLETED) {
            typename SinkBase::Busy b(*this);
            // A throwing completion hook turns the completion into a failure, so the return is
            // needed to keep Complete from following.
            if (!this->Call([&] { (*this->f_)(); })) return;
        }
        this->Complete();
        if constexpr (K == HOOK_FINALLY) RunFinally();
    }
    void OnError(std::exception_ptr e) override {
        if (this->stopped_) return;
        if constexpr (K == HOOK_ERROR) {
            typename SinkBase::Busy b(*this);
            try {
                // The hook may take the exception or no argument at all; the exception form is
                // preferred when both would compile.
                if constexpr (std::is_invocable_v<F&, std::exception_ptr>)
                    (*this->f_)(e);
                else
                    (*this->f_)();
            } catch (...) {
                // Unlike in the completion hook, a throw here is only reported. The stream is
                // already failing, and the subscriber should get the source's error, not the
                // hook's.
                ReportHandlerError(std::current_exception());
            }
        }
        this->Fail(std::move(e));
        if constexpr (K == HOOK_FINALLY) RunFinally();
    }

private:
    // Reached when the subscription is cancelled rather than ended by a signal. It is noexcept, so
    // an exception leaving the hook would terminate the program; hence the catch.
    void OnCancel() noexcept override {
        if constexpr (K == HOOK_CANCEL) {
            try {
                (*this->f_)();
            } catch (...) {
                ReportHandlerError(std::current_exception());
            }
        }
        if constexpr (K == HOOK_FINALLY) RunFinally();
    }
    void RunFinally() noexcept {
        // Completion, error and cancel all lead here, and one may happen inside another, for
        // example a subscriber that disposes while handling completion. ran_ is set before the
        // call, so the function runs once even then.
        if (ran_ || !this->f_) return;
        ran_ = true;
        // Keep the function alive while it runs, even if it disposes us.
        auto f = std::move(*this->f_);
        this->f_.reset();
        try {
            f();
        } catch (...) {
            ReportHandlerError(std::current_exception());
        }
    }
    // OnCompleted and OnError end the stream before they call RunFinally, so dropping f_ at that
    // point would leave nothing to run. RunFinally empties f_ itself.
    void ReleaseState() noexcept override {
        // A finally that has not run yet stays for its run.
        if (K != HOOK_FINALLY || ran_)
            FnSink<T, T, F>::ReleaseState();
        else
            OpSink<T, T>::ReleaseState();
    }
    bool ran_ = false;
};

// Base of sinks whose downstream is fed from several inner streams.
template <class T, class Out>
class MultiSink : public OpSink<T, Out> {
public:
    using OpSink<T, Out>::OpSink;
    // The sink is not subscribed to a source directly; values come in through the derived class's
    // InnerNext, so this has nothing to do.
    void OnNext(const T&) override {}

protected:
    // Subscribes slot i of `self` to source i, in order, while the sink runs (a source
    // may end it from inside its Subscribe); what ended it is not kept.
    template <class P>
    void SubscribeAll(P& self, InnerSlots<T, P>& slots, const std::vector<Observable<T>>& sources) {
        inner_.reserve(sources.size());
        slots.Make(&self, sources.size());
        // Holds the sink for the whole loop, since a source that ends the stream could otherwise
        // cause the last owner to let go while the loop still reads members.
        auto keep = self.shared_from_this();
        for (size_t i = 0; i < sources.size() && !this->stopped_; ++i) {
            Disposable d = sources[i].Subscribe(slots.At(keep, i));
            // The source ended the stream during its own Subscribe, before its handle reached
            // inner_, so DisposeInner could not have seen it and it is disposed here.
            if (this->stopped_)
                d.Dispose();
            else
                inner_.push_back(std::move(d));
        }
    }
    void DisposeInner() noexcept override {
        // Works on a local copy of the list, so a dispose that calls back into this sink finds
        // inner_ already empty and cannot disturb the iteration.
        auto inner = std::move(inner_);
        inner_.clear();
        for (auto& d : inner) d.Dispose();
    }
    std::vector<Disposable> inner_;
};

// Passes on values from all sources as they come. The first error ends the stream; completion
// waits for every source.
template <class T>
class MergeSink final : public MultiSink<T, T>, public std::enable_shared_from_this<MergeSink<T>> {
public:
    using MultiSink<T, T>::MultiSink;
    void Start(const std::vector<Observable<T>>& sources) {
        // With two sources the count starts at 3. If both complete while being subscribed it drops
        // to 1, and the closing InnerCompleted(0) brings it to 0. Without the extra one, a first
        // source that completed at once could end the merge early. An empty list starts at 1 and
        // completes immediately.
        active_ = sources.size() + 1;  // +1 until every source is subscribed
        this->SubscribeAll(*this, slots_, sources);
        InnerCompleted(0);
    }
    void InnerNext(size_t, const T& v) { this->Emit(v); }
    void InnerError(size_t, std::exception_ptr e) { this->Fail(std::move(e)); }
    void InnerCompleted(size_t) {
        if (--active_ == 0) this->Complete();
    }

private:
    InnerSlots<T, MergeSink> slots_;
    size_t active_ = 0;
};

// Opens an inner stream for each outer value and emits from all of them as values come, so results
// of different outer values can interleave.
template <class T, class U, class F>
class SelectManySink final : public FnSink<T, U, F>, public std::enable_shared_from_this<SelectManySink<T, U, F>> {
public:
    using FnSink<T, U, F>::FnSink;
    void OnNext(const T& v) override {
        if (this->stopped_) return;
        typename SinkBase::Busy b(*this);
        Observable<U> inner;
        if (!this->Call([&] { inner = (*this->f_)(v); })) return;
        size_t id = nextId_++;
        // Counted before Subscribe, because the inner stream may complete inside that call and
        // lower the count again.
        ++active_;
        Disposable d = inner.Subscribe(MakeInner<U>(this->shared_from_this(), id));
        // A stream that completed during Subscribe had no entry in inner_, so InnerCompleted left
        // its id in finished_. Finding it here means the handle is not stored. For example, id 0
        // completing at once puts 0 in finished_, and erase returns 1.
        if (!this->stopped_ && finished_.erase(id) == 0) inner_.emplace_back(id, std::move(d));
    }
    void OnCompleted() override {
        if (this->stopped_) return;
        outerDone_ = true;
        this->upstream_.Dispose();
        // Inner streams that are still running keep the result open; the last InnerCompleted then
        // completes it through outerDone_.
        if (active_ == 0) this->Complete();
    }
    void InnerNext(size_t, const U& v) { this->Emit(v); }
    void InnerError(size_t, std::exception_ptr e) { this->Fail(std::move(e)); }
    void InnerCompleted(size_t id) {
        --active_;
        bool found = false;
        for (auto it = inner_.begin(); it != inner_.end(); ++it)
            if (it->first == id) {
                // The inner stream has ended by itself, so its handle is let go rather than
                // disposed.
                it->second.Release();
                inner_.erase(it);
                found = true;
                break;
            }
        if (!found) finished_.insert(id);
        if (active_ == 0 && outerDone_) this->Complete();
    }

private:
    // A small unordered list with a set's interface. Ids are normally removed right after the
    // Subscribe call that produced them, so a linear search is enough.
    struct IdSet {
        std::vector<size_t> ids;
        void insert(size_t i) { ids.push_back(i); }
        size_t erase(size_t i) {
            for (auto it = ids.begin(); it != ids.end(); ++it)
                if (*it == i) {
                    ids.erase(it);
                    return 1;
                }
            return 0;
        }
    };
    void DisposeInner() noexcept override {
        auto inner = std::move(inner_);
        inner_.clear();
        for (auto& p : inner) p.second.Dispose();
    }
    std::vector<std::pair<size_t, Disposable>> inner_;
    IdSet finished_;  // completed while still subscribing
    size_t nextId_ = 0;
    size_t active_ = 0;
    bool outerDone_ = false;
};

// Plays the sources one after another, subscribing to the next only when the current one
// completes. index_ is one past the current source, so a signal from slot i counts only while i +
// 1 == index_.
template <class T>
class ConcatSink final : public MultiSink<T, T>, public std::enable_shared_from_this<ConcatSink<T>> {
public:
    ConcatSink(Observer<T> d, std::shared_ptr<const std::vector<Observable<T>>> s)
        : MultiSink<T, T>(std::move(d)), sources_(std::move(s)) {}
    void Next() {
        // A loop, not recursion: sources that complete while subscribing continue here.
        if (subscribing_) {
            again_ = true;
            return;
        }
        subscribing_ = true;
        do {
            again_ = false;
            // Tested before sources_ is read, because ReleaseState drops that pointer.
            if (this->stopped_) break;
            if (index_ == sources_->size()) {
                this->Complete();
                break;
            }
            size_t i = index_++;
            current_.Dispose();
            // All slots are made in one go at the first source, since later sources must not move
            // slots that observers already point to.
            if (i == 0) slots_.Make(this, sources_->size());
            current_ = (*sources_)[i].Subscribe(slots_.At(this->shared_from_this(), i));
        } while (again_);
        subscribing_ = false;
        // If the source ended the stream during Subscribe, current_ was assigned only afterwards,
        // too late for DisposeInner.
        if (this->stopped_) current_.Dispose();
    }
    void InnerNext(size_t i, const T& v) {
        if (i + 1 == index_) this->Emit(v);
    }
    void InnerError(size_t i, std::exception_ptr e) {
        if (i + 1 == index_) this->Fail(std::move(e));
    }
    void InnerCompleted(size_t i) {
        // With two sources, slot 0 completing while index_ is 1 moves on to source 1 and sets
        // index_ to 2. A late signal from slot 0 then compares 1 with 2 and is ignored.
        if (i + 1 == index_) Next();
    }

private:
    void DisposeInner() noexcept override { current_.Dispose(); }
    void ReleaseState() noexcept override {
        MultiSink<T, T>::ReleaseState();
        sources_.reset();
    }
    std::shared_ptr<const std::vector<Observable<T>>> sources_;
    InnerSlots<T, ConcatSink> slots_;
    Disposable current_;
    size_t index_ = 0;
    bool subscribing_ = false, again_ = false;
};

// On the first error, asks the function for a replacement stream and continues with that. The
// replacement's own error is not caught again but fails the result.
template <class T, class F>
class CatchSink final : public FnSink<T, T, F>, public std::enable_shared_from_this<CatchSink<T, F>> {
public:
    using FnSink<T, T, F>::FnSink;
    void OnError(std::exception_ptr e) override {
        if (this->stopped_ || switched_) return;
        typename SinkBase::Busy b(*this);
        // Set before the upstream is disposed, so anything the old source still sends is ignored
        // by OnNext, OnCompleted and OnError.
        switched_ = true;
        this->upstream_.Dispose();
        Observable<T> next;
        // If the function throws, its own exception reaches the subscriber in place of the
        // original error.
        if (!this->Call([&] { next = (*this->f_)(e); })) return;
        Disposable d = next.Subscribe(MakeInner<T>(this->shared_from_this(), 0));
        if (this->stopped_)
            d.Dispose();
        else
            next_ = std::move(d);
    }
    void OnNext(const T& v) override {
        if (!switched_) this->Emit(v);
    }
    void OnCompleted() override {
        if (!switched_) this->Complete();
    }
    void InnerNext(size_t, const T& v) { this->Emit(v); }
    void InnerError(size_t, std::exception_ptr e) { this->Fail(std::move(e)); }
    void InnerCompleted(size_t) { this->Complete(); }

private:
    void DisposeInner() noexcept override { next_.Dispose(); }
    Disposable next_;
    bool switched_ = false;
};

// Subscribes to the same source again after an error. Values already emitted by a failed attempt
// stay delivered, so a subscriber may see the early ones repeated.
template <class T>
class RetrySink final : public MultiSink<T, T>, public std::enable_shared_from_this<RetrySink<T>> {
public:
    RetrySink(Observer<T> d, Observable<T> src, int times) : MultiSink<T, T>(std::move(d)), src_(std::move(src)), left_(times) {}
    void Start() {
        // A source that fails inside its own Subscribe comes back here; the flag turns that into
        // another turn of the loop below instead of a nested call.
        if (subscribing_) {
            again_ = true;
            return;
        }
        subscribing_ = true;
        do {
            again_ = false;
            if (this->stopped_) break;
            current_.Dispose();
            // attempt_ is raised before subscribing, so signals sent during the call already carry
            // the current number and late ones from older attempts no longer match.
            current_ = src_.Subscribe(MakeInner<T>(this->shared_from_this(), ++attempt_));
        } while (again_);
        subscribing_ = false;
        if (this->stopped_) current_.Dispose();
    }
    void InnerNext(size_t a, const T& v) {
        if (a == attempt_) this->Emit(v);
    }
    void InnerError(size_t a, std::exception_ptr e) {
        if (a != attempt_) return;
        // left_ counts the retries still allowed. With 2, the first two errors lower it to 1 and 0
        // and resubscribe, and the third goes downstream, making three attempts in all. A negative
        // value never reaches 0, so it retries without limit.
        if (left_ == 0) return this->Fail(std::move(e));
        if (left_ > 0) --left_;
        Start();
    }
    void InnerCompleted(size_t a) {
        if (a == attempt_) this->Complete();
    }

private:
    void DisposeInner() noexcept override { current_.Dispose(); }
    Observable<T> src_;
    Disposable current_;
    int left_;
    size_t attempt_ = 0;
    bool subscribing_ = false, again_ = false;
};

template <class T, class U>
class TakeUntilSink final : public OpSink<T, T>, public std::enable_shared_from_this<TakeUntilSink<T, U>> {
public:
    using OpSink<T, T>::OpSink;
    void Start(const Observable<T>& src, const Observable<U>& other) {
        // The stopping stream goes first: if it emits or fails at once, the sink is already
        // stopped and the source is never subscribed.
        Disposable o = other.Subscribe(MakeInner<U>(this->shared_from_this(), 0));
        if (this->stopped_) return o.Dispose();
        other_ = std::move(o);
        this->SetUpstream(src.Subscribe(Observer<T>(this->shared_from_this())));
    }
    void InnerNext(size_t, const U&) { this->Complete(); }
    void InnerError(size_t, std::exception_ptr e) { this->Fail(std::move(e)); }
    // Its completion without a value does not end the result; the source simply runs on with
    // nothing left to stop it.
    void InnerCompleted(size_t) { other_.Release(); }

private:
    void DisposeInner() noexcept override { other_.Dispose(); }
    Disposable other_;
};

// Completes when a component is destroyed.

template <class T>
class UntilDestroyedSink final : public OpSink<T, T> {
public:
    using OpSink<T, T>::OpSink;
    void Destroyed() { this->Complete(); }
};

template <class T>
class ThrottleSink final : public OpSink<T, T> {
public:
    ThrottleSink(Observer<T> d, double window, TimeKind k) : OpSink<T, T>(std::move(d)), window_(window), kind_(k) {}
    void OnNext(const T& v) override {
        double now = Now(kind_);
        // The window counts from the last value that passed, and dropped values do not extend it.
        // With a window of 1 second, values at 0, 0.5 and 1.2 pass, drop and pass. open_ lets the
        // first value through whatever the clock reads, and the epsilon forgives rounding at the
        // edge.
        if (open_ && now + TIME_EPSILON < nextOpen_) return;
        open_ = true;
        nextOpen_ = now + window_;
        this->Emit(v);
    }

private:
    double window_;
    double nextOpen_ = 0;
    TimeKind kind_;
    bool open_ = false;
};

// Holds values and completion back by a fixed time and releases them from a frame task, so
// delivery happens on the first update at or after the due time. Errors are not queued here.
template <class T>
class DelaySink final : public OpSink<T, T>, public std::enable_shared_from_this<DelaySink<T>> {
public:
    DelaySink(Observer<T> d, double delay, TimeKind k) : OpSink<T, T>(std::move(d)), delay_(delay), kind_(k) {}
    void OnNext(const T& v) override {
        if (this->stopped_) return;
        // Every entry gets the same delay, so as long as the clock does not run backwards the
        // front is the earliest due and Tick need look no further.
        queue_.push_back({Now(kind_) + delay_, v});
        Arm();
    }
    void OnCompleted() override {
        if (this->stopped_) return;
        completeAt_ = Now(kind_) + delay_;
        completing_ = true;
        this->upstream_.Release();
        Arm();
    }

private:
    void Arm() {
        // One task serves the whole queue. Tick lets go of it when nothing is waiting, which
        // allows the next value to start a new one. The task holds the sink, so pending values
        // survive the end of the source.
        if (task_.Connected()) return;
        auto self = this->shared_from_this();
        task_ = AddFrameTask(Phase::Update, [self] { return self->Tick(); });
    }
    bool Tick() {
        typename SinkBase::Busy b(*this);
        double now = Now(kind_) + TIME_EPSILON;
        while (!queue_.empty() && queue_.front().first <= now && !this->stopped_) {
            // Taken out of the queue before Emit, because a subscriber that disposes while
            // handling it makes DisposeInner clear the queue.
            auto item = std::move(queue_.front());
            queue_.pop_front();
            this->Emit(item.second);
        }
        if (this->stopped_) return false;
        // With a delay of 0.5, a value at 1.0 is due at 1.5 and a completion at 1.2 is due at 1.7.
        // A tick at 1.6 emits the value and keeps the task; one at 1.75 completes.
        if (queue_.empty() && completing_ && completeAt_ <= now) {
            // Let go first, since ending the stream can lead to DisposeInner, which would
            // otherwise disconnect the task from inside its own run.
            task_.Release();
            this->Complete();
            return false;
        }
        if (queue_.empty() && !completing_) {
            task_.Release();
            return false;
        }
        return true;
    }
    void DisposeInner() noexcept override {
        task_.Disconnect();
        queue_.clear();
    }
    std::deque<std::pair<double, T>> queue_;
    double delay_;
    double completeAt_ = 0;
    Connection task_;
    TimeKind kind_;
    bool completing_ = false;
};

// Fails the stream when the gap before the next value, or before the first, reaches the limit. The
// check runs once per update, so the failure can come up to a frame late.
template <class T>
class TimeoutSink final : public OpSink<T, T>, public std::enable_shared_from_this<TimeoutSink<T>> {
public:
    TimeoutSink(Observer<T> d, double seconds, TimeKind k) : OpSink<T, T>(std::move(d)), seconds_(seconds), kind_(k) {}
    void Start(const Observable<T>& src) {
        deadline_ = Now(kind_) + seconds_;
        // The task keeps the sink: a silent source may hold nothing.
        auto self = this->shared_from_this();
        // Added before the source is subscribed, so a source that ends at once finds a task for
        // DisposeInner to disconnect.
        task_ = AddFrameTask(Phase::Update, [self] { return self->Check(); });
        this->SetUpstream(src.Subscribe(Observer<T>(this->shared_from_this())));
    }
    void OnNext(const T& v) override {
        // Each value restarts the wait. With 2 seconds, a start at 10 sets the deadline to 12; a
        // value at 11 moves it to 13, and a check at 12.5 lets the stream go on.
        deadline_ = Now(kind_) + seconds_;
        this->Emit(v);
    }

private:
    bool Check() {
        if (this->stopped_) return false;
        if (Now(kind_) + TIME_EPSILON < deadline_) return true;
        task_.Release();
        this->Fail(std::make_exception_ptr(TimeoutError()));
        return false;
    }
    void DisposeInner() noexcept override { task_.Disconnect(); }
    double seconds_;
    double deadline_ = 0;
    Connection task_;
    TimeKind kind_;
};

// Thread-safe post onto a main-thread queue.
void PostTo(DispatchQueue& queue, std::function<void()> action);
DispatchQueue& MainQueue();

template <class T>
class ToMainSink final : public OpSink<T, T> {
public:
    ToMainSink(Observer<T> d, DispatchQueue* queue) : OpSink<T, T>(std::move(d)), queue_(queue) {}
    void SetSelf(const std::shared_ptr<ToMainSink>& s) { self_ = s; }
    // These three may run on any thread: they only post.
    void OnNext(const T& v) override {
        // The value is copied into the closure because the reference is good only during this
        // call. The closure also owns the sink until it has run; with no owner left by then, lock
        // gives null and the post does nothing.
        PostTo(*queue_, [s = self_.lock(), v] {
            if (s) s->Emit(v);
        });
    }
    void OnError(std::exception_ptr e) override {
        PostTo(*queue_, [s = self_.lock(), e] {
            if (s) s->Fail(e);
        });
    }
    void OnCompleted() override {
        PostTo(*queue_, [s = self_.lock()] {
            if (s) s->Complete();
        });
    }

private:
    // Not owned: the queue has to outlive the subscriptions that post to it.
    DispatchQueue* queue_;
    // Weak, since a strong pointer to itself would keep the sink alive forever.
    std::weak_ptr<ToMainSink> self_;
};

}  // namespace detail

// ---- member operators ----

template <class T>
template <class F>
auto Observable<T>::Select(F f) const -> Observable<std::decay_t<std::invoke_result_t<F&, const T&>>> {
    using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
    return Observable<U>([src = *this, f = std::move(f)](Observer<U> o) {
        return detail::Attach<detail::SelectSink<T, U, F>>(src, std::move(o), f);
    });
}

template <class T>
template <class F>
Observable<T> Observable<T>::Where(F f) const {
    return Observable<T>([src = *this, f = std::move(f)](Observer<T> o) {
        return detail::Attach<detail::WhereSink<T, F>>(src, std::move(o), f);
    });
}

template <class T>
Observable<T> Observable<T>::Take(long n) const {
    return Observable<T>([src = *this, n](Observer<T> o) -> Disposable {
        // TakeSink emits before it tests its count, so a count of 0 would still let one value
        // through. Completing here also leaves the source unsubscribed.
        if (n <= 0) {
            o.OnCompleted();
            return {};
        }
        return detail::Attach<detail::TakeSink<T>>(src, std::move(o), n);
    });
}

template <class T>
Observable<T> Observable<T>::Skip(long n) const {
    return Observable<T>(
        [src = *this, n](Observer<T> o) { return detail::Attach<detail::SkipSink<T>>(src, std::move(o), n); });
}

template <class T>
Observable<T> Observable<T>::First() const {
    return Observable<T>([src = *this](Observer<T> o) { return detail::Attach<detail::FirstSink<T>>(src, std::move(o)); });
}

template <class T>
Observable<T> Observable<T>::Last() const {
    return Observable<T>([src = *this](Observer<T> o) { return detail::Attach<detail::LastSink<T>>(src, std::move(o)); });
}

template <class T>
Observable<T> Observable<T>::DistinctUntilChanged() const {
    return Observable<T>(
        [src = *this](Observer<T> o) { return detail::Attach<detail::DistinctSink<T>>(src, std::move(o)); });
}

template <class T>
template <class F>
auto Observable<T>::SelectMany(F f) const -> std::invoke_result_t<F&, const T&> {
    using R = std::invoke_result_t<F&, const T&>;
    static_assert(detail::IsObservable<R>::value, "SelectMany's function returns an Observable");
    using U = typename R::ValueType;
    return R([src = *this, f = std::move(f)](Observer<U> o) {
        return detail::Attach<detail::SelectManySink<T, U, F>>(src, std::move(o), f);
    });
}

template <class T>
Observable<T> Observable<T>::Concat(Observable<T> next) const {
    // Shared because ConcatSink still reads the list when a later source's turn comes, long after
    // this subscribe call has returned. It is const, so subscriptions can use it together.
    auto all = std::make_shared<const std::vector<Observable<T>>>(std::vector<Observable<T>>{*this, std::move(next)});
    return Observable<T>([all](Observer<T> o) {
        auto s = std::make_shared<detail::ConcatSink<T>>(std::move(o), all);
        s->Next();
        return Disposable::Watching(s);
    });
}

template <class T>
Observable<T> Observable<T>::Merge(Observable<T> other) const {
    // A plain vector is enough here, as MergeSink reads it only during Start.
    std::vector<Observable<T>> all{*this, std::move(other)};
    return Observable<T>([all](Observer<T> o) {
        auto s = std::make_shared<detail::MergeSink<T>>(std::move(o));
        s->Start(all);
        return Disposable::Watching(s);
    });
}

template <class T>
Observable<T> Observable<T>::ThrottleFirst(double seconds, TimeKind kind) const {
    return Observable<T>([src = *this, seconds, kind](Observer<T> o) {
        return detail::Attach<detail::ThrottleSink<T>>(src, std::move(o), seconds, kind);
    });
}

template <class T>
Observable<T> Observable<T>::Delay(double seconds, TimeKind kind) const {
    return Observable<T>([src = *this, seconds, kind](Observer<T> o) {
        return detail::Attach<detail::DelaySink<T>>(src, std::move(o), seconds, kind);
    });
}

template <class T>
Observable<T> Observable<T>::Timeout(double seconds, TimeKind kind) const {
    return Observable<T>([src = *this, seconds, kind](Observer<T> o) {
        auto s = std::make_shared<detail::TimeoutSink<T>>(std::move(o), seconds, kind);
        s->Start(src);
        return Disposable::Watching(s);
    });
}

template <class T>
template <class F>
Observable<T> Observable<T>::DoOnNext(F f) const {
    return Observable<T>([src = *this, f = std::move(f)](Observer<T> o) {
        return detail::Attach<detail::DoNextSink<T, F>>(src, std::move(o), f);
    });
}

template <class T>
template <class F>
Observable<T> Observable<T>::DoOnSubscribe(F f) const {
    return Observable<T>([src = *this, f = std::move(f)](Observer<T> o) -> Disposable {
        try {
            // Runs before the source is subscribed; if it throws, the subscriber gets the error
            // and the source is left alone. It is called through a const capture, so a mutable
            // lambda does not compile here.
            f();
        } catch (...) {
            o.OnError(std::current_exception());
            return {};
        }
        return src.Subscribe(std::move(o));
    });
}

// Defines one member operator per hook. The kind is a template argument, so each name gets its own
// HookSink type.
#define PELOMIR_RX_HOOK(Name, KindValue)                                                            \
    template <class T>                                                                              \
    template <class F>                                                                              \
    Observable<T> Observable<T>::Name(F f) const {                                                  \
        return Observable<T>([src = *this, f = std::move(f)](Observer<T> o) {                       \
            return detail::Attach<detail::HookSink<T, F, detail::KindValue>>(src, std::move(o), f); \
        });                                                                                         \
    }
PELOMIR_RX_HOOK(DoOnCancel, HOOK_CANCEL)
PELOMIR_RX_HOOK(DoOnCompleted, HOOK_COMPLETED)
PELOMIR_RX_HOOK(DoOnError, HOOK_ERROR)
PELOMIR_RX_HOOK(Finally, HOOK_FINALLY)
#undef PELOMIR_RX_HOOK

template <class T>
template <class F>
Observable<T> Observable<T>::Catch(F f) const {
    return Observable<T>([src = *this, f = std::move(f)](Observer<T> o) {
        return detail::Attach<detail::CatchSink<T, F>>(src, std::move(o), f);
    });
}

template <class T>
Observable<T> Observable<T>::Retry(int times) const {
    return Observable<T>([src = *this, times](Observer<T> o) {
        auto s = std::make_shared<detail::RetrySink<T>>(std::move(o), src, times);
        s->Start();
        return Disposable::Watching(s);
    });
}

template <class T>
Observable<Unit> Observable<T>::AsUnit() const {
    // Keeps the timing, errors and completion of the stream and drops the values.
    return Select([](const T&) { return Unit{}; });
}

template <class T>
template <class U>
Observable<T> Observable<T>::TakeUntil(Observable<U> other) const {
    return Observable<T>([src = *this, other = std::move(other)](Observer<T> o) {
        auto s = std::make_shared<detail::TakeUntilSink<T, U>>(std::move(o));
        s->Start(src, other);
        return Disposable::Watching(s);
    });
}

template <class T>
Observable<T> Observable<T>::TakeUntilDestroyed(Component& component) const {
    // Looked up again at each subscription, so the stream may outlive the component: subscribing
    // after its destruction completes at once without touching the source.
    Ref<Component> ref(&component);
    return Observable<T>([src = *this, ref](Observer<T> o) -> Disposable {
        auto s = std::make_shared<detail::UntilDestroyedSink<T>>(std::move(o));
        Component* c = ref.Get();
        if (!c) {
            s->Destroyed();
            return {};
        }
        // The component's end is a producer too: it holds the sink (a shell once done).
        c->OnDestroyed([s] { s->Destroyed(); });
        s->SetUpstream(src.Subscribe(Observer<T>(s)));
        return Disposable::Watching(s);
    });
}

template <class T>
Observable<T> Observable<T>::ToMainThread() const {
    return ToMainThread(detail::MainQueue());
}

template <class T>
Observable<T> Observable<T>::ToMainThread(DispatchQueue& queue) const {
    DispatchQueue* q = &queue;
    return Observable<T>([src = *this, q](Observer<T> o) {
        auto s = std::make_shared<detail::ToMainSink<T>>(std::move(o), q);
        // Must come before Subscribe: a source that emits at once would find self_ empty and its
        // signals would be lost.
        s->SetSelf(s);
        s->SetUpstream(src.Subscribe(Observer<T>(s)));
        return Disposable::Watching(s);
    });
}

}  // namespace pelomir::platform::rx
