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

#include "platform/core/ReentrantList.h"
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
        ListKey key = list_.Add(o.Ptr());
        return Disposable::Owning(std::make_shared<Registration>(this->weak_from_this(), key));
    }

    // After the end the list is empty, so this sends nothing.
    void Emit(const T& v) {
        list_.Walk([&v](Ptr& o) { o->OnNext(v); });
        if (zombie_ && !list_.Walking()) [[unlikely]]
            DropZombie();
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
    void Remove(ListKey key) { list_.Remove(key); }
    // The owning subject is going away; if it is mid-delivery, finish that first.
    void Orphan(std::shared_ptr<SubjectCore> self) {
        if (list_.Walking()) zombie_ = std::move(self);
    }
    size_t Count() const { return list_.Size(); }
    bool IsDone() const { return done_; }
    bool HasError() const { return error_ != nullptr; }
    std::exception_ptr ErrorValue() const { return error_; }

private:
    struct Registration final : Disposer {
        std::weak_ptr<SubjectCore> core;
        ListKey key;
        Registration(std::weak_ptr<SubjectCore> c, ListKey k) : core(std::move(c)), key(k) {}
        void Dispose() noexcept override {
            if (!key) return;
            if (auto c = core.lock()) c->Remove(key);
            key = {};
        }
    };
    // Everyone present gets the end; the subscribers are released once no delivery
    // is on the stack any more.
    template <class F>
    void Terminate(F&& f) {
        {
            typename ReentrantList<Ptr>::Hold hold(list_);
            list_.Walk([&f](Ptr& o) { f(*o); });
            list_.Clear();
        }
        if (zombie_ && !list_.Walking()) DropZombie();
    }
    // This core's subject died during a delivery that has now ended.
    void DropZombie() {
        auto last = std::move(zombie_);  // may free this: nothing after it
    }

    ReentrantList<Ptr> list_;
    std::shared_ptr<SubjectCore> zombie_;
    std::exception_ptr error_;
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
