#pragma once
// Group commit: redemptions from every connection are collected and written in one
// transaction per batch by a few writer threads, each with its own store. A reply is
// only sent after the batch holding its redemption has committed.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/CodeStore.h"

namespace pelomir::server {

class RedeemQueue {
public:
    using Done = std::function<void(Result<RedeemResult>)>;
    using StoreFactory = std::function<Result<std::unique_ptr<CodeStore>>()>;

    RedeemQueue() = default;
    ~RedeemQueue() { Stop(); }
    RedeemQueue(const RedeemQueue&) = delete;
    RedeemQueue& operator=(const RedeemQueue&) = delete;

    // Opens one store per writer.
    Result<void> Start(const StoreFactory& open, int writers, size_t maxBatch);
    // Any thread; `done` runs on a writer thread.
    void Submit(RedeemAttempt attempt, Done done);
    // Finishes what was submitted, then joins the writers.
    void Stop();

    uint64_t Batches() const;
    uint64_t Committed() const;
    // Milliseconds each of the last commits took (at most 100000 kept), for figures.
    std::vector<double> CommitTimesMs() const;

private:
    struct Item {
        RedeemAttempt attempt;
        Done done;
    };
    void Run(CodeStore& store);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> pending_;
    bool stopping_ = false;
    size_t maxBatch_ = 512;
    uint64_t batches_ = 0, committed_ = 0;
    std::vector<double> commitMs_;
    std::vector<std::unique_ptr<CodeStore>> stores_;
    std::vector<std::thread> writers_;
};

}  // namespace pelomir::server
