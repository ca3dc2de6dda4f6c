/*
 * Runs posted actions one at a time in posting order, with one implementation per platform. In the
 * browser build Post schedules a Drain on the main queue, and Flush drains on the spot. Elsewhere
 * a jthread loops in Run, sleeping on wake_ until Post adds work and signalling idle_ for Flush;
 * mutex_ guards queue_, busy_ and closed_. Both builds run actions through RunGuarded, so an
 * exception does not end the loop.
 */
#include "platform/bridge/JavaThread.h"

#include <exception>

#include "platform/log/Log.h"
#ifdef __EMSCRIPTEN__
#include "platform/threading/DispatchQueue.h"
#endif

namespace pelomir::platform {

namespace {
void RunGuarded(const std::string& name, const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        LogError("bridge", "{}: action threw: {}", name, e.what());
    } catch (...) {
        LogError("bridge", "{}: action threw", name);
    }
}
}  // namespace

#ifdef __EMSCRIPTEN__

JavaThread::JavaThread(std::string name) : name_(std::move(name)) {}

JavaThread::~JavaThread() { Close(); }

void JavaThread::Post(std::function<void()> action) {
    if (closed_) return;
    queue_.push_back(std::move(action));
    // One drain empties the whole queue, so three posts in a row schedule it once; an action
    // posted while draining is picked up by the running loop.
    if (scheduled_ || draining_) return;
    scheduled_ = true;
    MainThread::Post([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) Drain();
    });
}

void JavaThread::Drain() {
    scheduled_ = false;
    if (draining_) return;
    draining_ = true;
    while (!closed_ && !queue_.empty()) {
        auto action = std::move(queue_.front());
        queue_.pop_front();
        RunGuarded(name_, action);
    }
    draining_ = false;
}

void JavaThread::Flush() {
    if (!draining_) Drain();
}

void JavaThread::Close() {
    closed_ = true;
    queue_.clear();
}

#else

JavaThread::JavaThread(std::string name) : name_(std::move(name)) {
    thread_ = std::jthread([this](std::stop_token st) { Run(st); });
}

JavaThread::~JavaThread() { Close(); }

void JavaThread::Post(std::function<void()> action) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        queue_.push_back(std::move(action));
    }
    wake_.notify_one();
}

void JavaThread::Flush() {
    // An action may post more work to its own thread; wait for all of it.
    if (OnThisThread()) return;
    std::unique_lock lock(mutex_);
    // The running action has already left queue_, so busy_ is needed to keep Flush from returning
    // in the middle of it.
    idle_.wait(lock, [&] { return closed_ || (queue_.empty() && !busy_); });
}

void JavaThread::Close() {
    // Outlives the lock below, so destructors of captured state run without mutex_ held and may
    // call Post.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(queue_);
    }
    if (thread_.joinable()) {
        thread_.request_stop();
        wake_.notify_all();
        // A thread cannot join itself; when an action calls Close, Run returns after that action
        // ends.
        if (!OnThisThread()) thread_.join();
    }
    idle_.notify_all();
}

void JavaThread::Run(std::stop_token stop) {
    while (true) {
        std::function<void()> action;
        {
            std::unique_lock lock(mutex_);
            busy_ = false;
            if (queue_.empty()) idle_.notify_all();
            wake_.wait(lock, stop, [&] { return !queue_.empty(); });
            if (stop.stop_requested() || closed_) return;
            action = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        RunGuarded(name_, action);
    }
}

#endif

}  // namespace pelomir::platform
