/*
 * Holds the parts of the subscription handles that touch components, stored functions and the log.
 * Handles are moved into whatever will end them: a component's destroy callback, a composite or a
 * serial slot. Disposal can run code that calls back into the same object, so state is detached or
 * updated before anything is disposed.
 */
#include "platform/rx/Disposable.h"

#include <exception>

#include "platform/core/Component.h"
#include "platform/log/Log.h"
#include "platform/rx/Observable.h"
#include "platform/core/Describe.h"

namespace pelomir::platform::rx {

namespace {
class ActionDisposer final : public Disposer {
public:
    explicit ActionDisposer(std::function<void()> a) : action_(std::move(a)) {}
    void Dispose() noexcept override {
        if (!action_) return;
        // Emptied before the call, so a Dispose from inside the action does nothing, and the
        // captures are freed on return.
        auto a = std::move(action_);
        action_ = nullptr;
        try {
            a();
        } catch (...) {
            detail::ReportHandlerError(std::current_exception());
        }
    }

private:
    std::function<void()> action_;
};
}  // namespace

Disposable Disposable::From(std::function<void()> action) {
    return Owning(std::make_shared<ActionDisposer>(std::move(action)));
}

void Disposable::AddTo(Component& component) {
    if (IsEmpty()) return;
    // Disposable is move-only; the shared_ptr keeps the lambda copyable.
    auto held = std::make_shared<Disposable>(std::move(*this));
    component.OnDestroyed([held] { held->Dispose(); });
}

void Disposable::AddTo(CompositeDisposable& composite) { composite.Add(std::move(*this)); }

CompositeDisposable& CompositeDisposable::operator=(CompositeDisposable&& o) noexcept {
    if (this != &o) {
        // Ends the old contents first; the flag this sets is then replaced by the one from o.
        Dispose();
        items_ = std::move(o.items_);
        disposed_ = o.disposed_;
    }
    return *this;
}

// Pruning happens only at multiples of 16: with 32 entries of which 20 have ended, 12 stay and the
// new one makes 13.
void CompositeDisposable::Add(Disposable d) {
    if (disposed_) {
        d.Dispose();
        return;
    }
    // Drop entries whose streams have ended, so a long-lived composite stays small.
    if (items_.size() >= 16 && items_.size() % 16 == 0) std::erase_if(items_, [](const Disposable& x) { return x.IsEmpty(); });
    items_.push_back(std::move(d));
}

void CompositeDisposable::Clear() noexcept {
    // Moved out so that an Add during disposal does not change the vector being walked.
    auto items = std::move(items_);
    items_.clear();
    for (auto& d : items) d.Dispose();
}

void CompositeDisposable::Dispose() noexcept {
    // Set before Clear, so anything added during disposal is disposed at once.
    disposed_ = true;
    Clear();
}

void CompositeDisposable::AddTo(Component& component) {
    auto held = std::make_shared<CompositeDisposable>(std::move(*this));
    component.OnDestroyed([held] { held->Dispose(); });
}

void SerialDisposable::Set(Disposable d) {
    if (disposed_) {
        d.Dispose();
        return;
    }
    // The new value is in place before the old one's disposal can run other code.
    Disposable old = std::move(current_);
    current_ = std::move(d);
    old.Dispose();
}

void SerialDisposable::Dispose() noexcept {
    disposed_ = true;
    current_.Dispose();
}

namespace detail {

// Swallows failures of the logging itself, since an exception leaving a noexcept function would
// terminate the program.
void ReportUnhandledError(std::exception_ptr e) noexcept {
    try {
        LogError("rx", "stream error with no handler: {}", Describe(e));
    } catch (...) {
    }
}

void ReportHandlerError(std::exception_ptr e) noexcept {
    try {
        LogError("rx", "stream handler threw: {}", Describe(e));
    } catch (...) {
    }
}

}  // namespace detail
}  // namespace pelomir::platform::rx
