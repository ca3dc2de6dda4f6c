#pragma once
// Hand-over from any thread to the main thread: Post() from anywhere; the main thread
// swaps the list out and runs it once per frame (Drain), each action in its own guard.
// Actions posted while draining run in the next frame.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pelomir::platform {

class DispatchQueue {
public:
    explicit DispatchQueue(std::string name) : name_(std::move(name)) {}
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    // Thread-safe. Dropped silently after Close().
    void Post(std::function<void()> action);
    // Main thread. Returns how many actions ran.
    size_t Drain();
    // Drops pending actions and refuses new ones (teardown).
    void Close();
    // Drops pending actions and keeps accepting new ones (a dispatcher that went away).
    size_t Clear();
    size_t Pending() const;

private:
    std::string name_;
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;
    bool closed_ = false;
};

// The context's main-thread queue, drained in the Dispatchers phase of the frame.
// Created explicitly at start-up (or by the first call on the main thread).
class MainThread {
public:
    static DispatchQueue& Queue();
    // Thread-safe shorthand for Queue().Post(...). The queue must exist already:
    // a worker never creates it.
    static void Post(std::function<void()> action);
};

}  // namespace pelomir::platform
