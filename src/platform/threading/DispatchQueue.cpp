/*
 * Collects callbacks under a mutex and runs them in batches on the draining thread. Post appends
 * to pending_, and Drain swaps that list with running_ and works through it without the lock. For
 * the main thread, a per-Context service connects Drain to the frame loop and closes the queue in
 * a shutdown hook.
 */
#include "platform/threading/DispatchQueue.h"

#include <exception>

#include "platform/core/Context.h"
#include "platform/log/Log.h"
#include "platform/time/FrameLoop.h"

namespace pelomir::platform {

void DispatchQueue::Post(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    pending_.push_back(std::move(action));
}

size_t DispatchQueue::Drain() {
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) return 0;
        // running_ is empty here, so pending_ receives an empty vector that keeps its capacity.
        // Running the actions after the lock is released lets them call Post, which would
        // otherwise deadlock on this non-recursive mutex.
        running_.swap(pending_);
    }
    size_t n = running_.size();
    for (auto& action : running_) {
        try {
            action();
        } catch (const std::exception& e) {
            LogError("threading", "{}: action threw: {}", name_, e.what());
        } catch (...) {
            LogError("threading", "{}: action threw", name_);
        }
    }
    running_.clear();
    return n;
}

void DispatchQueue::Close() {
    // Declared outside the locked block so that the actions are destroyed after the unlock; a
    // captured object's destructor may then use the queue.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(pending_);
    }
}

size_t DispatchQueue::Clear() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(pending_);
    }
    return dropped.size();
}

size_t DispatchQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

namespace {
struct MainThreadService {
    DispatchQueue queue{"main thread"};
    // Declared after queue, and so destroyed before it.
    Connection drain;
    explicit MainThreadService(Context& ctx) {
        drain = FrameLoop::Current().Add(Phase::Dispatchers, [this](const Tick&) { queue.Drain(); });
        // Workers are joined by later hooks; pending callbacks die here.
        ctx.AddShutdownHook([this] { queue.Close(); });
    }
};
}  // namespace

DispatchQueue& MainThread::Queue() {
    Context& ctx = Context::Current();
    if (auto* s = ctx.Find<MainThreadService>()) return s->queue;
    return ctx.Emplace<MainThreadService>(ctx).queue;
}

void MainThread::Post(std::function<void()> action) {
    Context& ctx = Context::Current();
    auto* s = ctx.Find<MainThreadService>();
    PELOMIR_ASSERT(s != nullptr, "MainThread::Queue() must be created on the main thread first");
    s->queue.Post(std::move(action));
}

}  // namespace pelomir::platform
