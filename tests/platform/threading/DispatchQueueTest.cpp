#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/threading/DispatchQueue.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;
using pelomir::testing::TestWorld;

TEST(DispatchQueue, WorkersPostAndTheMainThreadRunsInOrderNextFrame) {
    TestWorld w;
    DispatchQueue& q = MainThread::Queue();
    std::vector<int> seen;  // main thread only
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < 100; ++i) MainThread::Post([] {});
            MainThread::Post([t] { (void)t; });
        });
    for (auto& th : workers) th.join();
    EXPECT_EQ(q.Pending(), 404u);
    q.Post([&] { seen.push_back(1); });
    q.Post([&] {
        seen.push_back(2);
        q.Post([&] { seen.push_back(3); });  // runs next frame
    });
    w.Step();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    w.Step();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(DispatchQueue, ThrowingActionIsGuardedAndClosedQueueDropsPosts) {
    TestWorld w;
    DispatchQueue q("test");
    int ran = 0;
    q.Post([] { throw std::runtime_error("worker result broke"); });
    q.Post([&] { ++ran; });
    EXPECT_EQ(q.Drain(), 2u);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(w.Log().Contains("worker result broke", LogLevel::Error));
    q.Post([&] { ++ran; });
    q.Close();
    q.Post([&] { ++ran; });
    EXPECT_EQ(q.Drain(), 0u);
    EXPECT_EQ(ran, 1);
}
