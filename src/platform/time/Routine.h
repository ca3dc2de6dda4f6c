#pragma once
// Routines: C++20 coroutines owned by a component. They stop when the component is
// disabled or destroyed. Inside a routine:
//   co_await Wait(seconds);          // scaled game time
//   co_await WaitRealtime(seconds);  // real (or manual) clock
//   co_await NextFrame();
//   co_await WaitUntil([&] { return done; });
//   co_await OtherRoutine();         // runs it to completion first
// Every wait, even of 0 seconds, resumes on a later frame.
#include "platform/compat/Coroutine.h"
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/ReentrantList.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {

class Component;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind { None, Frame, Seconds, Realtime, Until };

    struct promise_type {
        promise_type* root = this;
        Handle leaf;                   // on the root: the innermost suspended routine
        std::coroutine_handle<> continuation;
        std::exception_ptr error;
        WaitKind wait = WaitKind::None;
        uint64_t waitFrame = 0;
        double resumeAt = 0;
        std::function<bool()> until;
        bool done = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                auto& p = h.promise();
                p.done = true;
                if (p.continuation) return p.continuation;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    ~Routine() { Reset(); }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;

    bool Valid() const { return static_cast<bool>(h_); }
    bool Done() const { return !h_ || h_.promise().done; }
    Handle Root() const { return h_; }
    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

    // Awaiting a routine runs it as a child; its error is rethrown here.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() { return !child || child.promise().done; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) {
            auto& pp = parent.promise();
            child.promise().root = pp.root;
            child.promise().continuation = parent;
            pp.root->leaf = child;
            return child;
        }
        void await_resume() {
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{h_}; }

private:
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Suspends the calling routine with a wait condition recorded on its root.
struct WaitAwaiter {
    Routine::WaitKind kind;
    double seconds = 0;
    std::function<bool()> until;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

inline WaitAwaiter Wait(double seconds) { return {Routine::WaitKind::Seconds, seconds, {}}; }
inline WaitAwaiter WaitRealtime(double seconds) { return {Routine::WaitKind::Realtime, seconds, {}}; }
inline WaitAwaiter NextFrame() { return {Routine::WaitKind::Frame, 0, {}}; }
inline WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {Routine::WaitKind::Until, 0, std::move(predicate)};
}

using RoutineId = uint64_t;

// Runs the routines of every component, once per frame in the Routines phase.
class RoutineRunner {
public:
    static RoutineRunner& Current();
    RoutineRunner() = default;
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    // Runs the routine at once up to its first wait. Returns 0 (and runs nothing)
    // when the owner is not active and enabled.
    RoutineId Start(Component& owner, Routine routine);
    // A routine that belongs to no component: it runs until it ends or is stopped
    // (streams that must outlive their subscriber's enabled state).
    RoutineId StartDetached(Routine routine);
    void Stop(RoutineId id);
    void StopAll(Component& owner);
    bool IsRunning(RoutineId id) const;
    size_t Count() const { return entries_.Size(); }

    void Run();

private:
    struct Entry {
        Routine routine;
        Ref<Component> owner;
        uint32_t epoch = 0;
        bool detached = false;
        bool stopped = false;
        RoutineId id = 0;
    };
    RoutineId Launch(Entry e);
    bool Ready(Routine::promise_type& p) const;
    // Resumes one step; returns false when the routine finished, failed or was stopped.
    bool Resume(Entry& e);
    void Kill(Entry& e);

    // A routine is stopped as a tombstone while any step runs, so a routine that stops
    // itself (or its caller) keeps its frame until the step has returned.
    ReentrantList<Entry> entries_;
    std::vector<Handle> watched_;  // components whose destruction we listen for
};

// Shorthands for a component's own routines.
RoutineId StartRoutine(Component& owner, Routine routine);
void StopRoutine(RoutineId id);
void StopAllRoutines(Component& owner);

}  // namespace pelomir::platform
