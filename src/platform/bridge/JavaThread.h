#pragma once
// A thread of the Java side (the Android UI thread, an SDK callback thread): runs posted
// actions one after another. An action that throws is logged; the thread goes on.
#include <condition_variable>
#include <deque>
#include <functional>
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
    bool OnThisThread() const { return std::this_thread::get_id() == thread_.get_id(); }
    const std::string& Name() const { return name_; }

private:
    void Run(std::stop_token stop);

    std::string name_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    bool busy_ = false;
    bool closed_ = false;
    std::jthread thread_;
};

}  // namespace pelomir::platform
