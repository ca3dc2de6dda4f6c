#pragma once
// Streams made of several streams: Merge, Concat, Zip, CombineLatest, WhenAll.
#include "platform/rx/Operators.h"

namespace pelomir::platform::rx {
namespace detail {

template <class T>
class ZipSink final : public MultiSink<T, std::vector<T>>, public std::enable_shared_from_this<ZipSink<T>> {
public:
    ZipSink(Observer<std::vector<T>> d, size_t n) : MultiSink<T, std::vector<T>>(std::move(d)), queues_(n), done_(n) {}
    void Start(const std::vector<Observable<T>>& sources) {
        this->SubscribeAll(*this, slots_, sources);
    }
    void InnerNext(size_t i, const T& v) {
        if (this->stopped_) return;
        queues_[i].push_back(v);
        for (auto& q : queues_)
            if (q.empty()) return;
        std::vector<T> row;
        row.reserve(queues_.size());
        for (auto& q : queues_) {
            row.push_back(std::move(q.front()));
            q.pop_front();
        }
        typename SinkBase::Busy b(*this);
        this->Emit(row);
        CheckDone();
    }
    void InnerError(size_t, std::exception_ptr e) { this->Fail(std::move(e)); }
    void InnerCompleted(size_t i) {
        done_[i] = true;
        CheckDone();
    }

private:
    // Complete once a finished source has nothing left to pair.
    void CheckDone() {
        for (size_t i = 0; i < queues_.size(); ++i)
            if (done_[i] && queues_[i].empty()) return this->Complete();
    }
    InnerSlots<T, ZipSink> slots_;
    std::vector<std::deque<T>> queues_;
    std::vector<bool> done_;
};

template <class A, class B, class R, class F>
class CombineLatestSink final : public MultiSink<A, R>, public std::enable_shared_from_this<CombineLatestSink<A, B, R, F>> {
public:
    CombineLatestSink(Observer<R> d, const F& f) : MultiSink<A, R>(std::move(d)), f_(f) {}
    void Start(const Observable<A>& a, const Observable<B>& b) {
        Disposable da = a.Subscribe(MakeInner<A>(this->shared_from_this(), 0));
        if (this->stopped_) return da.Dispose();
        this->inner_.push_back(std::move(da));
        Disposable db = b.Subscribe(MakeInner<B>(this->shared_from_this(), 1));
        if (this->stopped_) return db.Dispose();
        this->inner_.push_back(std::move(db));
    }
    void InnerNext(size_t, const A& v) requires(!std::is_same_v<A, B>) {
        a_ = v;
        Fire();
    }
    void InnerNext(size_t i, const B& v) {
        if constexpr (std::is_same_v<A, B>) {
            (i == 0 ? a_ : b_) = v;
        } else {
            b_ = v;
        }
        Fire();
    }
    void InnerError(size_t, std::exception_ptr e) { this->Fail(std::move(e)); }
    void InnerCompleted(size_t i) {
        if (++completed_ == 2 || (i == 0 && !a_) || (i == 1 && !b_)) this->Complete();
    }

private:
    void Fire() {
        if (this->stopped_ || !a_ || !b_) return;
        typename SinkBase::Busy b(*this);
        try {
            this->Emit((*f_)(*a_, *b_));
        } catch (...) {
            this->FailCurrent();
        }
    }
    void ReleaseState() noexcept override {
        MultiSink<A, R>::ReleaseState();
        f_.reset();
    }
    std::optional<F> f_;
    std::optional<A> a_;
    std::optional<B> b_;
    int completed_ = 0;
};

template <class T, class Out>
class WhenAllSink final : public MultiSink<T, Out>, public std::enable_shared_from_this<WhenAllSink<T, Out>> {
public:
    WhenAllSink(Observer<Out> d, size_t n) : MultiSink<T, Out>(std::move(d)), left_(n + 1) {
        if constexpr (!std::is_same_v<Out, Unit>) values_.resize(n);
    }
    void Start(const std::vector<Observable<T>>& sources) {
        this->SubscribeAll(*this, slots_, sources);
        InnerCompleted(SIZE_MAX);
    }
    void InnerNext(size_t i, const T& v) {
        if constexpr (!std::is_same_v<Out, Unit>) values_[i] = v;
    }
    void InnerError(size_t, std::exception_ptr e) { this->Fail(std::move(e)); }
    void InnerCompleted(size_t) {
        if (this->stopped_ || --left_ != 0) return;
        typename SinkBase::Busy b(*this);
        if constexpr (std::is_same_v<Out, Unit>)
            this->Emit(Unit{});
        else
            this->Emit(values_);
        this->Complete();
    }

private:
    InnerSlots<T, WhenAllSink> slots_;
    std::vector<T> values_;
    size_t left_;
};

}  // namespace detail

// Every value of every source; completes when all have completed; the first error ends it.
template <class T>
Observable<T> Merge(std::vector<Observable<T>> sources) {
    return Observable<T>([sources = std::move(sources)](Observer<T> o) {
        auto s = std::make_shared<detail::MergeSink<T>>(std::move(o));
        s->Start(sources);
        return Disposable::Watching(s);
    });
}

// Each source after the previous one completed.
template <class T>
Observable<T> Concat(std::vector<Observable<T>> list) {
    auto sources = std::make_shared<const std::vector<Observable<T>>>(std::move(list));
    return Observable<T>([sources](Observer<T> o) {
        auto s = std::make_shared<detail::ConcatSink<T>>(std::move(o), sources);
        s->Next();
        return Disposable::Watching(s);
    });
}

// The n-th values of all sources together; completes when a finished source has no
// value left to pair. Of no sources: completes at once.
template <class T>
Observable<std::vector<T>> Zip(std::vector<Observable<T>> sources) {
    return Observable<std::vector<T>>([sources = std::move(sources)](Observer<std::vector<T>> o) -> Disposable {
        if (sources.empty()) {
            o.OnCompleted();
            return {};
        }
        auto s = std::make_shared<detail::ZipSink<T>>(std::move(o), sources.size());
        s->Start(sources);
        return Disposable::Watching(s);
    });
}

template <class A, class B, class F>
auto Zip(Observable<A> a, Observable<B> b, F f) -> Observable<std::decay_t<std::invoke_result_t<F&, const A&, const B&>>> {
    using R = std::decay_t<std::invoke_result_t<F&, const A&, const B&>>;
    // Both sides as one type, so the pairing logic is shared with the vector form.
    using Either = std::pair<std::optional<A>, std::optional<B>>;
    auto left = a.Select([](const A& v) { return Either{v, std::nullopt}; });
    auto right = b.Select([](const B& v) { return Either{std::nullopt, v}; });
    return Zip(std::vector<Observable<Either>>{left, right}).Select([f = std::move(f)](const std::vector<Either>& row) {
        return R(f(*row[0].first, *row[1].second));
    });
}

// f(latest a, latest b) whenever either changes once both have a value; completes
// when both have completed (or one completed without ever having a value).
template <class A, class B, class F>
auto CombineLatest(Observable<A> a, Observable<B> b, F f)
    -> Observable<std::decay_t<std::invoke_result_t<F&, const A&, const B&>>> {
    using R = std::decay_t<std::invoke_result_t<F&, const A&, const B&>>;
    return Observable<R>([a = std::move(a), b = std::move(b), f = std::move(f)](Observer<R> o) {
        auto s = std::make_shared<detail::CombineLatestSink<A, B, R, F>>(std::move(o), f);
        s->Start(a, b);
        return Disposable::Watching(s);
    });
}

// When every source has completed: their last values (a default value for a source
// that sent none), then completion. Of no sources: an empty list at once.
template <class T>
Observable<std::vector<T>> WhenAll(std::vector<Observable<T>> sources) {
    return Observable<std::vector<T>>([sources = std::move(sources)](Observer<std::vector<T>> o) {
        auto s = std::make_shared<detail::WhenAllSink<T, std::vector<T>>>(std::move(o), sources.size());
        s->Start(sources);
        return Disposable::Watching(s);
    });
}

// When every source has completed: one unit, then completion. Of none: at once.
inline Observable<Unit> WhenAll(std::vector<Observable<Unit>> sources) {
    return Observable<Unit>([sources = std::move(sources)](Observer<Unit> o) {
        auto s = std::make_shared<detail::WhenAllSink<Unit, Unit>>(std::move(o), sources.size());
        s->Start(sources);
        return Disposable::Watching(s);
    });
}

}  // namespace pelomir::platform::rx
