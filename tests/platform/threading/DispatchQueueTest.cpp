/*
 * Actions posted from several threads are held in a queue until a world step or an explicit Drain
 * runs them on the calling thread. Workers are joined before pending work is counted, so the
 * totals are exact. The last test keeps a worker posting while services are added to the same
 * context.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>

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
    // Four workers post 100 empty actions and one more each: 4 * 101 = 404.
    EXPECT_EQ(q.Pending(), 404u);
    q.Post([&] { seen.push_back(1); });
    q.Post([&] {
        seen.push_back(2);
        q.Post([&] { seen.push_back(3); });  // runs next frame
    });
    w.Step();
    // An action posted during a drain waits for the next one, so an action that reposts itself
    // cannot keep a frame from ending.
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
    // The throwing action counts as run, and the one behind it still gets its turn.
    EXPECT_EQ(q.Drain(), 2u);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(w.Log().Contains("worker result broke", LogLevel::Error));
    q.Post([&] { ++ran; });
    q.Close();
    q.Post([&] { ++ran; });
    // Close also discards what was already waiting: the action posted just before it never runs.
    EXPECT_EQ(q.Drain(), 0u);
    EXPECT_EQ(ran, 1);
}

namespace {
template <int N>
struct Kind {
    int n = N;
};
// Each N makes a distinct type, so the fold expression adds as many separate services as there are
// numbers.
template <int... N>
void EmplaceKinds(Context& ctx, std::integer_sequence<int, N...>) {
    (ctx.Emplace<Kind<N>>(), ...);
}
}  // namespace

TEST(DispatchQueue, WorkersPostWhileTheMainThreadCreatesServices) {
    TestWorld w;
    MainThread::Queue();
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    std::thread worker([&] {
        while (!stop.load()) {
            MainThread::Post([] {});
            posted.fetch_add(1);
        }
    });
    while (posted.load() == 0) std::this_thread::yield();
    EmplaceKinds(w.GetContext(), std::make_integer_sequence<int, 200>{});  // the table must not move under the worker
    stop = true;
    worker.join();
    EXPECT_EQ(w.GetContext().Find<Kind<199>>()->n, 199);
    w.Step();
    EXPECT_EQ(MainThread::Queue().Pending(), 0u);
}
