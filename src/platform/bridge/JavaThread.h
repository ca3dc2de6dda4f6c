#pragma once
// A thread of the Java side (the Android UI thread, an SDK callback thread): runs posted
// actions one after another. An action that throws is logged; the thread goes on.
// A browser page has no threads here: the actions run on the main thread, in order, in
// the frame after they were posted (or at Flush).
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace pelomir::platform {

class JavaThread {
public:
    explicit JavaThread(std::string name);
    ~JavaThread();  // Close()
    JavaThread(const JavaThread&) = delete;
    JavaThread& operator=(const JavaThread&) = delete;

    // Any thread. Dropped after Close().
    void Post(std::function<void()> action);
    // Blocks until every action posted before the call has run (tests, shut-down).
    void Flush();
    // Drops what is pending, lets the running action finish and joins.
    void Close();
#ifdef __EMSCRIPTEN__
    bool OnThisThread() const { return draining_; }
#else
    bool OnThisThread() const { return std::this_thread::get_id() == thread_.get_id(); }
#endif
    const std::string& Name() const { return name_; }

private:
#ifdef __EMSCRIPTEN__
    void Drain();
#else
    void Run(std::stop_token stop);
#endif

    std::string name_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    bool busy_ = false;
    bool closed_ = false;
#ifdef __EMSCRIPTEN__
    bool draining_ = false;
    bool scheduled_ = false;
    // A drain posted to the main queue checks that this object still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
#else
    std::jthread thread_;
#endif
};

}  // namespace pelomir::platform
