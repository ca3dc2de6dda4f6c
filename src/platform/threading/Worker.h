#pragma once
// A background thread for the game's slow, self-contained jobs (reading and parsing
// files, reading the clock). Tasks run one after the other, in the order posted; a
// task hands its result to the main thread with MainThread::Post. The worker starts on
// first use and is joined at the Context's teardown (tasks not yet started are dropped).
// The browser build has no threads: there the tasks run on the main thread, in order,
// from the main-thread queue (one task per drain, so a frame is not held up by a backlog).
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pelomir::platform {

class Context;

class Worker {
public:
    explicit Worker(Context& context);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // The context's worker; created on the main thread (first call).
    static Worker& Current();

    // Thread-safe. Dropped after Stop().
    void Post(std::function<void()> task);
    // Drops queued tasks, waits for the running one, joins the thread (idempotent).
    void Stop();
    // Blocks until every task posted so far has run (tests, benchmarks).
    void WaitIdle();

private:
#ifdef __EMSCRIPTEN__
    void RunNext();
    bool scheduled_ = false;
#else
    void Run();
    std::thread thread_;
#endif
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    bool busy_ = false;
};

}  // namespace pelomir::platform
