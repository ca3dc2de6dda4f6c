#include "platform/threading/Worker.h"

#include <exception>

#include "platform/core/Context.h"
#include "platform/log/Log.h"
#include "platform/threading/DispatchQueue.h"

namespace pelomir::platform {

Worker::Worker(Context& context) {
    // Results go through the main-thread queue, which must exist before any task runs.
    MainThread::Queue();
    thread_ = std::thread([this] { Run(); });
    context.AddShutdownHook([this] { Stop(); });
}

Worker::~Worker() { Stop(); }

Worker& Worker::Current() {
    Context& ctx = Context::Current();
    if (auto* w = ctx.Find<Worker>()) return *w;
    return ctx.Emplace<Worker>(ctx);
}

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
            busy_ = true;
        }
        try {
            task();
        } catch (const std::exception& e) {
            LogError("threading", "worker task threw: {}", e.what());
        } catch (...) {
            LogError("threading", "worker task threw");
        }
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        idle_.notify_all();
    }
}

}  // namespace pelomir::platform
