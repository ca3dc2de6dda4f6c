/*
 * Streams fed from worker threads are checked for where and when ToMainThread hands their values
 * on. Joining the workers before the first check means everything has been produced, so whatever
 * has not arrived is still waiting in a queue. A world step delivers from the main thread's queue,
 * while a queue passed in by the caller waits for its own Drain.
 */
#include <gtest/gtest.h>

#include <thread>

#include "StreamLog.h"
#include "platform/rx/Rx.h"
#include "platform/threading/DispatchQueue.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;
using namespace pelomir::platform::rx;
using pelomir::testing::StreamLog;
using pelomir::testing::TestWorld;

namespace {
// A stream whose values are produced on a worker thread.
Observable<int> OnWorker(int count, std::vector<std::thread>& threads) {
    // The thread goes into the caller's vector by reference, so that vector must outlive the
    // stream's use and be joined before it is destroyed.
    return Create<int>([count, &threads](Observer<int> o) {
        threads.emplace_back([o, count] {
            for (int i = 0; i < count; ++i) o.OnNext(i);
            o.OnCompleted();
        });
    });
}
}  // namespace

TEST(ToMainThread, WorkerValuesArriveOnTheMainThreadInOrder) {
    TestWorld w;
    MainThread::Queue();
    std::vector<std::thread> threads;
    const auto mainId = std::this_thread::get_id();
    int count = 0;
    bool offThread = false, done = false;
    auto d = OnWorker(200, threads).ToMainThread().Subscribe(
        [&](int v) {
            offThread |= std::this_thread::get_id() != mainId;
            EXPECT_EQ(v, count);
            ++count;
        },
        [&] { done = true; });
    for (auto& t : threads) t.join();
    EXPECT_EQ(count, 0);  // nothing before the main thread's dispatch phase
    w.Step();
    EXPECT_EQ(count, 200);
    EXPECT_TRUE(done);
    EXPECT_FALSE(offThread);
}

TEST(ToMainThread, DisposedBeforeDeliveryDropsPendingValues) {
    TestWorld w;
    MainThread::Queue();
    std::vector<std::thread> threads;
    StreamLog log;
    auto d = log.Watch(OnWorker(50, threads).ToMainThread());
    for (auto& t : threads) t.join();
    // The worker has already finished here, so Dispose has to silence values that were handed over
    // earlier, not just stop new ones.
    d.Dispose();
    w.Step();
    EXPECT_EQ(log.Text(), "");
}

TEST(ToMainThread, ThroughAModulesOwnDispatcher) {
    TestWorld w;
    DispatchQueue queue("socket client");
    std::vector<std::thread> threads;
    StreamLog log;
    auto d = log.Watch(OnWorker(2, threads).ToMainThread(queue));
    for (auto& t : threads) t.join();
    w.Step();
    EXPECT_EQ(log.Text(), "");
    queue.Drain();
    EXPECT_EQ(log.Text(), "0 1 C");
}
