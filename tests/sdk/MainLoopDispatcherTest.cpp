/*
 * Checks that tasks posted from any thread are queued and run by the dispatcher on the main thread
 * when the world steps. Each test makes its own dispatcher, except the one that checks what
 * happens without it. Since nothing runs until Step, the tests can look at the state before and
 * after a frame.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/input/Input.h"
#include "sdk/MainLoopDispatcher.h"
#include "testing/TestWorld.h"

namespace pelomir {
namespace {

struct DispatcherTest : ::testing::Test {
    testing::TestWorld world;
    std::thread::id mainId = std::this_thread::get_id();
};

TEST_F(DispatcherTest, WorkerTasksRunInOrderOnTheMainThreadInTheNextFrame) {
    MainLoopDispatcher::CreateAtStartup();
    std::vector<int> order;
    // Starts true and is cleared for good by the first task that runs on a thread other than the
    // main one.
    std::atomic<bool> offMain{true};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            MainLoopDispatcher::PostTask([&, i] {
                if (std::this_thread::get_id() != mainId) offMain = false;
                order.push_back(i);
            });
    });
    // Joining first means all 100 posts are in the queue before the frame. The vector needs no
    // lock, because the tasks touch it from Step on this thread.
    worker.join();
    EXPECT_TRUE(order.empty());
    world.Step();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_TRUE(offMain.load());
}

TEST_F(DispatcherTest, ATaskPostedWhileRunningWaitsAndAThrowStopsOnlyItself) {
    MainLoopDispatcher::CreateAtStartup();
    std::vector<std::string> ran;
    MainLoopDispatcher::PostTask([&] {
        ran.push_back("a");
        MainLoopDispatcher::PostTask([&] { ran.push_back("later"); });
    });
    MainLoopDispatcher::PostTask([] { throw std::runtime_error("task failed"); });
    MainLoopDispatcher::PostTask([&] { ran.push_back("b"); });
    // The queue holds a, the throwing task and b, and a adds one more while running. This frame
    // gives a and b; the added task waits for the second Step, so a task that reposts itself
    // cannot hold up a frame.
    world.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(world.Log().Contains("task failed", platform::LogLevel::Error));
    world.Step();
    EXPECT_EQ(ran.back(), "later");
}

TEST_F(DispatcherTest, PostingNeverCreatesTheDispatcher) {
    bool ran = false;
    MainLoopDispatcher::PostTask([&] { ran = true; });
    // The task is dropped with a logged error, not kept for a dispatcher made later.
    world.Step();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(MainLoopDispatcher::Exists());
    EXPECT_TRUE(world.Log().Contains("no dispatcher", platform::LogLevel::Error));
}

TEST_F(DispatcherTest, OneDispatcherSurvivesSceneLoadsAndASecondRemovesItself) {
    auto& first = MainLoopDispatcher::CreateAtStartup();
    EXPECT_EQ(&MainLoopDispatcher::Instance(), &first);
    world.GetWorld().RegisterScene(1, "next", [](platform::World&) {});
    world.GetWorld().LoadScene(1);
    world.Step();
    // A Ref can still be asked about its target after destruction, where a plain reference would
    // dangle.
    platform::Ref<MainLoopDispatcher> extra = &world.Create("Extra").AddComponent<MainLoopDispatcher>();
    world.Step();
    EXPECT_TRUE(extra.IsDestroyed());
    bool ran = false;
    MainLoopDispatcher::PostTask([&] { ran = true; });
    world.Step();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(MainLoopDispatcher::Exists());
}

TEST_F(DispatcherTest, FocusChangesArePublished) {
    MainLoopDispatcher::CreateAtStartup();
    std::vector<bool> seen;
    auto& listener = world.Create("Listener").AddComponent<platform::Component>();
    MainLoopDispatcher::OnAppFocusChange().Subscribe([&](bool f) { seen.push_back(f); }).AddTo(listener);
    platform::Input::Current().SetFocus(false);
    platform::Input::Current().SetFocus(true);
    // Both changes happen before a single frame, and both must arrive in order, not just the final
    // state.
    world.Step();
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace pelomir
