/*
 * Runs posted tasks one at a time in posting order, in two builds with the same interface. In the
 * threaded build Post stores a task in tasks_ under mutex_ and wakes Run, which takes it out, runs
 * it without the lock and then signals idle_. In the Emscripten build Post queues RunNext on the
 * main thread, which runs one task and queues itself again while more are left. In both, stopping_
 * is set once by Stop and not cleared, so a stopped worker cannot be started again.
 */
#include "platform/threading/Worker.h"

#include <exception>

#include "platform/core/Context.h"
#include "platform/log/Log.h"
#include "platform/threading/DispatchQueue.h"

namespace pelomir::platform {

namespace {
// An exception that leaves a thread's function ends the program, so it is logged here and the next
// task still runs.
void RunGuarded(const std::function<void()>& task) {
    try {
        task();
    } catch (const std::exception& e) {
        LogError("threading", "worker task threw: {}", e.what());
    } catch (...) {
        LogError("threading", "worker task threw");
    }
}
}  // namespace

Worker::Worker(Context& context) {
    // Results go through the main-thread queue, which must exist before any task runs.
    MainThread::Queue();
#ifndef __EMSCRIPTEN__
    // Started in the body because thread_ is declared before mutex_, wake_ and tasks_: from the
    // initialiser list, Run could use them before they are constructed.
    thread_ = std::thread([this] { Run(); });
#endif
    context.AddShutdownHook([this] { Stop(); });
}

Worker::~Worker() { Stop(); }

Worker& Worker::Current() {
    Context& ctx = Context::Current();
    if (auto* w = ctx.Find<Worker>()) return *w;
    return ctx.Emplace<Worker>(ctx);
}

#ifdef __EMSCRIPTEN__

void Worker::Post(std::function<void()> task) {
    if (stopping_) return;
    tasks_.push_back(std::move(task));
    // scheduled_ keeps at most one RunNext waiting, however many tasks are posted.
    if (scheduled_) return;
    scheduled_ = true;
    MainThread::Post([this] { RunNext(); });
}

void Worker::RunNext() {
    scheduled_ = false;
    if (stopping_ || tasks_.empty()) return;
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    busy_ = true;
    RunGuarded(task);
    busy_ = false;
    if (!tasks_.empty() && !stopping_) {
        scheduled_ = true;
        MainThread::Post([this] { RunNext(); });
    }
}

// A RunNext still queued finds stopping_ set; the main-thread queue, closed by a later
// teardown hook, drops it before the worker is destroyed.
void Worker::Stop() {
    stopping_ = true;
    tasks_.clear();
}

void Worker::WaitIdle() {
    while (!stopping_ && !tasks_.empty()) {
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        RunGuarded(task);
    }
}

#else

void Worker::Post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void Worker::Stop() {
    {
        std::lock_guard lock(mutex_);
        // A Stop called from a task sets stopping_ but cannot join its own thread; testing
        // joinable() as well lets a later Stop still join it.
        if (stopping_ && !thread_.joinable()) return;
        stopping_ = true;
        tasks_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    idle_.notify_all();
}

void Worker::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return (tasks_.empty() && !busy_) || stopping_; });
}

void Worker::Run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (stopping_) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
            // Set under the same lock as the pop, so WaitIdle cannot see an empty queue while the
            // task taken from it has yet to run.
            busy_ = true;
        }
        RunGuarded(task);
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        idle_.notify_all();
    }
}

#endif

}  // namespace pelomir::platform
