#pragma once
// Hot streams: Subject, AsyncSubject (replays its one result), BehaviorSubject and
// ObservableValue (replay the current value), and the list of subscribers behind them.
//
// Delivery rules (also those of the message broker):
//   * values go to the subscribers present when the delivery began, in subscription order;
//   * a subscriber disposed during a delivery is not called afterwards;
//   * a subscriber added during a delivery is first called on the next one;
//   * a value sent from inside a delivery is delivered at once (nested), in order.
#include <cstddef>
#include <optional>

#include "platform/rx/Observable.h"

namespace pelomir::platform::rx {
namespace detail {

template <class T>
class SubjectCore : public std::enable_shared_from_this<SubjectCore<T>> {
public:
    using Ptr = std::shared_ptr<ObserverImpl<T>>;

    Disposable Add(Observer<T> o) {
        if (done_) {
            if (error_)
                o.OnError(error_);
            else
                o.OnCompleted();
            return {};
        }
        ObserverImpl<T>* raw = o.Ptr().get();
        list_.push_back(o.Ptr());
        return Disposable::Owning(std::make_shared<Registration>(this->weak_from_this(), raw));
    }

    // After the end the list is empty, so this sends nothing.
    void Emit(const T& v) {
        ++emitting_;
        const size_t n = list_.size();
        for (size_t i = 0; i < n; ++i)
            if (ObserverImpl<T>* o = list_[i].get()) [[likely]]
                o->OnNext(v);
        if (--emitting_ == 0 && cleanup_) [[unlikely]]
            Cleanup();
    }
    void Error(std::exception_ptr e) {
        if (done_) return;
        done_ = true;
        error_ = e;
        Terminate([&](ObserverImpl<T>& o) { o.OnError(e); });
    }
    void Complete() {
        if (done_) return;
        done_ = true;
        Terminate([](ObserverImpl<T>& o) { o.OnCompleted(); });
    }
    void Remove(ObserverImpl<T>* raw) {
        for (size_t i = 0; i < list_.size(); ++i) {
            if (list_[i].get() != raw) continue;
            if (emitting_) {
                // Still on the stack: keep it alive until the delivery ends.
                graveyard_.push_back(std::move(list_[i]));
                cleanup_ = true;
            } else {
                list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return;
        }
    }
    // The owning subject is going away; if it is mid-delivery, finish that first.
    void Orphan(std::shared_ptr<SubjectCore> self) {
        if (emitting_) {
            zombie_ = std::move(self);
            cleanup_ = true;
        }
    }
    size_t Count() const {
        size_t c = 0;
        for (auto& p : list_) c += p != nullptr;
        return c;
    }
    bool IsDone() const { return done_; }
    bool HasError() const { return error_ != nullptr; }
    std::exception_ptr ErrorValue() const { return error_; }

private:
    struct Registration final : Disposer {
        std::weak_ptr<SubjectCore> core;
        ObserverImpl<T>* raw;
        Registration(std::weak_ptr<SubjectCore> c, ObserverImpl<T>* r) : core(std::move(c)), raw(r) {}
        void Dispose() noexcept override {
            if (!raw) return;
            if (auto c = core.lock()) c->Remove(raw);
            raw = nullptr;
        }
    };
    template <class F>
    void Terminate(F&& f) {
        ++emitting_;
        auto all = std::move(list_);
        list_.clear();
        for (auto& o : all)
            if (o) f(*o);
        EndEmit();
    }
    void EndEmit() {
        if (--emitting_ == 0 && cleanup_) Cleanup();
    }
    // After the outermost delivery: drop removed subscribers, and this core itself if
    // its subject died meanwhile.
    void Cleanup() {
        cleanup_ = false;
        std::erase(list_, nullptr);
        auto dead = std::move(graveyard_);
        graveyard_.clear();
        if (zombie_) {
            auto last = std::move(zombie_);  // may free this: nothing after it
        }
    }

    std::vector<Ptr> list_;
    std::vector<Ptr> graveyard_;
    std::shared_ptr<SubjectCore> zombie_;
    std::exception_ptr error_;
    int emitting_ = 0;
    bool cleanup_ = false;
    bool done_ = false;
};

}  // namespace detail

template <class T>
class Subject {
public:
    Subject() : core_(std::make_shared<detail::SubjectCore<T>>()) {
        stream_ = Observable<T>([c = core_](Observer<T> o) { return c->Add(std::move(o)); });
    }
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    ~Subject() { core_->Orphan(core_); }

    void OnNext(const T& v) { core_->Emit(v); }
    void OnError(std::exception_ptr e) { core_->Error(std::move(e)); }
    void OnCompleted() { core_->Complete(); }
    const Observable<T>& AsObservable() const { return stream_; }
    // This subject as the receiving end of another stream.
    Observer<T> AsObserver() const;
    bool HasObservers() const { return core_->Count() > 0; }
    size_t ObserverCount() const { return core_->Count(); }
    bool IsCompleted() const { return core_->IsDone(); }

private:
    std::shared_ptr<detail::SubjectCore<T>> core_;
    Observable<T> stream_;
};

namespace detail {
template <class T>
class CoreObserver final : public ObserverImpl<T> {
public:
    explicit CoreObserver(std::shared_ptr<SubjectCore<T>> c) : c_(std::move(c)) {}
    void OnNext(const T& v) override { c_->Emit(v); }
    void OnError(std::exception_ptr e) override { c_->Error(std::move(e)); }
    void OnCompleted() override { c_->Complete(); }

private:
    std::shared_ptr<SubjectCore<T>> c_;
};
}  // namespace detail

template <class T>
Observer<T> Subject<T>::AsObserver() const {
    return Observer<T>(std::make_shared<detail::CoreObserver<T>>(core_));
}

// A single-result stream: keeps the last value; at completion sends it and completes.
// Late subscribers get the value and the completion (or the error) at once.
template <class T>
class AsyncSubject {
public:
    AsyncSubject() : state_(std::make_shared<State>()) {
        stream_ = Observable<T>([s = state_](Observer<T> o) -> Disposable {
            if (s->core->IsDone() && !s->core->HasError()) {
                if (s->value) o.OnNext(*s->value);
                o.OnCompleted();
                return {};
            }
            return s->core->Add(std::move(o));
        });
    }
    AsyncSubject(const AsyncSubject&) = delete;
    AsyncSubject& operator=(const AsyncSubject&) = delete;
    ~AsyncSubject() { state_->core->Orphan(state_->core); }

    void OnNext(const T& v) {
        if (!state_->core->IsDone()) state_->value = v;
    }
    void OnError(std::exception_ptr e) { state_->core->Error(std::move(e)); }
    void OnCompleted() {
        auto& c = *state_->core;
        if (c.IsDone()) return;
        if (state_->value) c.Emit(*state_->value);
        c.Complete();
    }
    const Observable<T>& AsObservable() const { return stream_; }
    bool IsCompleted() const { return state_->core->IsDone(); }
    bool HasValue() const { return state_->value.has_value(); }
    // The result once completed (empty before).
    std::optional<T> Value() const { return IsCompleted() ? state_->value : std::nullopt; }

private:
    struct State {
        std::shared_ptr<detail::SubjectCore<T>> core = std::make_shared<detail::SubjectCore<T>>();
        std::optional<T> value;
    };
    std::shared_ptr<State> state_;
    Observable<T> stream_;
};

namespace detail {
template <class T>
struct ValueState {
    std::shared_ptr<SubjectCore<T>> core = std::make_shared<SubjectCore<T>>();
    T value;
    explicit ValueState(T v) : value(std::move(v)) {}
    Observable<T> Stream(const std::shared_ptr<ValueState>& self) const {
        return Observable<T>([s = self](Observer<T> o) -> Disposable {
            Disposable d = s->core->Add(o);
            if (!s->core->IsDone()) o.OnNext(s->value);
            return d;
        });
    }
};
}  // namespace detail

// A subject with a current value, sent first to every new subscriber.
template <class T>
class BehaviorSubject {
public:
    explicit BehaviorSubject(T initial) : state_(std::make_shared<detail::ValueState<T>>(std::move(initial))) {
        stream_ = state_->Stream(state_);
    }
    BehaviorSubject(const BehaviorSubject&) = delete;
    BehaviorSubject& operator=(const BehaviorSubject&) = delete;
    ~BehaviorSubject() { state_->core->Orphan(state_->core); }

    const T& Value() const { return state_->value; }
    void OnNext(const T& v) {
        if (state_->core->IsDone()) return;
        state_->value = v;
        const T sent = v;
        state_->core->Emit(sent);
    }
    void OnError(std::exception_ptr e) { state_->core->Error(std::move(e)); }
    void OnCompleted() { state_->core->Complete(); }
    const Observable<T>& AsObservable() const { return stream_; }

private:
    std::shared_ptr<detail::ValueState<T>> state_;
    Observable<T> stream_;
};

// Read-only view of an ObservableValue.
template <class T>
class ReadOnlyObservableValue {
public:
    ReadOnlyObservableValue() = default;
    const T& Value() const { return state_->value; }
    // The current value first, then every change.
    Observable<T> AsObservable() const { return state_->Stream(state_); }

private:
    template <class U>
    friend class ObservableValue;
    explicit ReadOnlyObservableValue(std::shared_ptr<detail::ValueState<T>> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::ValueState<T>> state_;
};

// A value whose changes are a stream: setting an equal value sends nothing.
template <class T>
class ObservableValue {
public:
    explicit ObservableValue(T initial = T{}) : state_(std::make_shared<detail::ValueState<T>>(std::move(initial))) {
        stream_ = state_->Stream(state_);
    }
    ObservableValue(const ObservableValue&) = delete;
    ObservableValue& operator=(const ObservableValue&) = delete;
    ~ObservableValue() { state_->core->Orphan(state_->core); }

    const T& Value() const { return state_->value; }
    void SetValue(const T& v) {
        if (state_->value == v) return;
        SetValueAndNotify(v);
    }
    ObservableValue& operator=(const T& v) {
        SetValue(v);
        return *this;
    }
    // Sends the value even when it did not change.
    // A subscriber may set the value again while this one is delivered: send a copy.
    void SetValueAndNotify(const T& v) {
        state_->value = v;
        const T sent = v;
        state_->core->Emit(sent);
    }
    // The current value first, then every change.
    const Observable<T>& AsObservable() const { return stream_; }
    ReadOnlyObservableValue<T> ReadOnly() const { return ReadOnlyObservableValue<T>(state_); }

private:
    std::shared_ptr<detail::ValueState<T>> state_;
    Observable<T> stream_;
};

// ---- Share: one upstream subscription for many subscribers ----
namespace detail {
template <class T>
class ShareState : public std::enable_shared_from_this<ShareState<T>> {
public:
    explicit ShareState(Observable<T> src) : src_(std::move(src)) {}
    Disposable Subscribe(Observer<T> o) {
        if (!core_ || core_->IsDone()) {
            core_ = std::make_shared<SubjectCore<T>>();
            connected_ = false;
        }
        auto core = core_;
        Disposable reg = core->Add(std::move(o));
        ++refs_;
        if (!connected_) {
            connected_ = true;
            connection_ = src_.Subscribe(Observer<T>(std::make_shared<CoreObserver<T>>(core)));
        }
        return Disposable::Owning(std::make_shared<Ref>(this->shared_from_this(), std::move(reg)));
    }

private:
    struct Ref final : Disposer {
        std::shared_ptr<ShareState> s;
        Disposable reg;
        Ref(std::shared_ptr<ShareState> st, Disposable r) : s(std::move(st)), reg(std::move(r)) {}
        void Dispose() noexcept override {
            if (!s) return;
            reg.Dispose();
            auto st = std::move(s);
            if (--st->refs_ == 0) {
                st->connected_ = false;
                st->connection_.Dispose();
                st->core_.reset();
            }
        }
    };
    Observable<T> src_;
    std::shared_ptr<SubjectCore<T>> core_;
    Disposable connection_;
    int refs_ = 0;
    bool connected_ = false;
};
}  // namespace detail

template <class T>
Observable<T> Observable<T>::Share() const {
    auto st = std::make_shared<detail::ShareState<T>>(*this);
    return Observable<T>([st](Observer<T> o) { return st->Subscribe(std::move(o)); });
}

}  // namespace pelomir::platform::rx
