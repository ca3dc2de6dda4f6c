#pragma once
// Subscriptions and their lifetimes. A Disposable is move-only and disposes what it
// holds when it is destroyed, unless Release()d first. Main thread only.
#include <functional>
#include <memory>
#include <vector>

namespace pelomir::platform {
class Component;
}

namespace pelomir::platform::rx {

// Something that can be stopped. Dispose() is idempotent.
class Disposer {
public:
    virtual ~Disposer() = default;
    virtual void Dispose() noexcept = 0;
};

class CompositeDisposable;

class [[nodiscard]] Disposable {
public:
    Disposable() noexcept = default;
    // Owns the disposer: nothing else keeps it.
    static Disposable Owning(std::shared_ptr<Disposer> d) noexcept {
        Disposable r;
        r.strong_ = std::move(d);
        return r;
    }
    // Watches a disposer that its producer owns (a subscription chain). Holding the
    // handle never keeps the chain alive, so a finished stream frees itself.
    static Disposable Watching(const std::shared_ptr<Disposer>& d) noexcept {
        Disposable r;
        r.weak_ = d;
        return r;
    }
    // Runs `action` once, on the first Dispose().
    static Disposable From(std::function<void()> action);

    Disposable(Disposable&& o) noexcept : strong_(std::move(o.strong_)), weak_(std::move(o.weak_)) {}
    Disposable& operator=(Disposable&& o) noexcept {
        if (this != &o) {
            Dispose();
            strong_ = std::move(o.strong_);
            weak_ = std::move(o.weak_);
        }
        return *this;
    }
    Disposable(const Disposable&) = delete;
    Disposable& operator=(const Disposable&) = delete;
    ~Disposable() { Dispose(); }

    void Dispose() noexcept {
        if (strong_) {
            auto s = std::move(strong_);
            s->Dispose();
        } else if (!weak_.expired()) {
            auto s = weak_.lock();
            weak_.reset();
            if (s) s->Dispose();
        }
    }
    // Lets go without disposing: the subscription runs until its stream ends.
    void Release() noexcept {
        strong_.reset();
        weak_.reset();
    }
    bool IsEmpty() const noexcept { return !strong_ && weak_.expired(); }

    // Disposes when the component is destroyed (or at once if it already was).
    void AddTo(Component& component);
    void AddTo(CompositeDisposable& composite);

private:
    std::shared_ptr<Disposer> strong_;
    std::weak_ptr<Disposer> weak_;
};

// Many disposables disposed together. Adding to a disposed composite disposes at once.
class CompositeDisposable {
public:
    CompositeDisposable() = default;
    CompositeDisposable(CompositeDisposable&&) noexcept = default;
    CompositeDisposable& operator=(CompositeDisposable&& o) noexcept;
    CompositeDisposable(const CompositeDisposable&) = delete;
    CompositeDisposable& operator=(const CompositeDisposable&) = delete;
    ~CompositeDisposable() { Dispose(); }

    void Add(Disposable d);
    // Disposes everything held and stays usable.
    void Clear() noexcept;
    // Disposes everything held; later additions are disposed at once.
    void Dispose() noexcept;
    bool IsDisposed() const { return disposed_; }
    size_t Count() const { return items_.size(); }
    void AddTo(Component& component);

private:
    std::vector<Disposable> items_;
    bool disposed_ = false;
};

// Holds one disposable; setting a new one disposes the previous.
class SerialDisposable {
public:
    SerialDisposable() = default;
    SerialDisposable(SerialDisposable&&) noexcept = default;
    SerialDisposable& operator=(SerialDisposable&&) noexcept = default;
    ~SerialDisposable() { Dispose(); }

    void Set(Disposable d);
    void Dispose() noexcept;
    bool IsDisposed() const { return disposed_; }

private:
    Disposable current_;
    bool disposed_ = false;
};

}  // namespace pelomir::platform::rx
