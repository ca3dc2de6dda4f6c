/*
 * Collects redemption attempts from calling threads and writes them in batches on background
 * threads. Submit queues an attempt with its callback; each writer loops in Run, moves items out
 * under the mutex, calls its own store with the mutex released, then runs the callbacks. The same
 * mutex guards the queue, the stop flag and the figures. Stop lets the writers empty the queue
 * before it joins them and frees their stores.
 */
#include "server/RedeemQueue.h"

#include <chrono>

#include "platform/log/Log.h"

namespace pelomir::server {

Result<void> RedeemQueue::Start(const StoreFactory& open, int writers, size_t maxBatch) {
    // A limit of 0 would make Run take nothing and spin on a queue that never shrinks.
    maxBatch_ = maxBatch < 1 ? 1 : maxBatch;
    for (int i = 0; i < std::max(1, writers); ++i) {
        auto store = open();
        if (!store) return store.failure();
        stores_.push_back(std::move(*store));
    }
    // Threads start only once every store is open, so a failed open returns with none running. The
    // raw pointers stay valid because Stop clears stores_ after the join.
    for (auto& s : stores_) writers_.emplace_back([this, st = s.get()] { Run(*st); });
    return {};
}

void RedeemQueue::Submit(RedeemAttempt attempt, Done done) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            pending_.push_back({std::move(attempt), std::move(done)});
            wake_.notify_one();
            return;
        }
    }
    // Runs on the submitting thread, after the mutex is released, so the callback may call the
    // queue again without deadlock.
    done(Fail("server is stopping"));
}

void RedeemQueue::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : writers_) t.join();
    writers_.clear();
    stores_.clear();
}

uint64_t RedeemQueue::Batches() const {
    std::lock_guard lock(mutex_);
    return batches_;
}

std::vector<double> RedeemQueue::CommitTimesMs() const {
    std::lock_guard lock(mutex_);
    return commitMs_;
}

uint64_t RedeemQueue::Committed() const {
    std::lock_guard lock(mutex_);
    return committed_;
}

void RedeemQueue::Run(CodeStore& store) {
    std::vector<Item> batch;
    std::vector<RedeemAttempt> attempts;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
            if (pending_.empty()) return;  // stopping, and everything was written
            // Whatever queued while the last commit ran goes into this one.
            size_t n = std::min(maxBatch_, pending_.size());
            // With 700 waiting and a limit of 512, this pass takes 512 and leaves 188.
            for (size_t i = 0; i < n; ++i) {
                batch.push_back(std::move(pending_.front()));
                pending_.pop_front();
            }
        }
        attempts.clear();
        for (auto& item : batch) attempts.push_back(item.attempt);
        auto began = std::chrono::steady_clock::now();
        auto results = store.RedeemBatch(attempts);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        {
            std::lock_guard lock(mutex_);
            ++batches_;
            if (commitMs_.size() < 100000) commitMs_.push_back(ms);
            if (results) committed_ += batch.size();
        }
        if (!results) platform::LogError("server", "redemption batch of {} failed: {}", batch.size(), results.error());
        for (size_t i = 0; i < batch.size(); ++i) {
            if (results)
                batch[i].done((*results)[i]);
            else
                batch[i].done(results.failure());
        }
        batch.clear();
    }
}

}  // namespace pelomir::server
