#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/device/DeviceInfo.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;

TEST(DeviceInfo, IdIsMadeOnceAndPersistsAndDamageIsKeptAside) {
    pelomir::testing::TestWorld w;
    auto dir = std::filesystem::temp_directory_path() / ("pelomir-dev-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    DeviceInfo a;
    ASSERT_TRUE(a.LoadOrCreate(dir).ok());
    DeviceInfo b;
    ASSERT_TRUE(b.LoadOrCreate(dir).ok());
    EXPECT_EQ(a.UniqueId(), b.UniqueId());
    EXPECT_FALSE(a.UniqueId().empty());

    std::ofstream(dir / "device.json") << "{ not json";
    DeviceInfo c;
    ASSERT_TRUE(c.LoadOrCreate(dir).ok());
    EXPECT_NE(c.UniqueId(), a.UniqueId());
    EXPECT_TRUE(std::filesystem::exists(dir / "device.json.damaged"));
    EXPECT_TRUE(w.Log().Contains("damaged", LogLevel::Error));

    c.SetUtcNowMs(1000);
    c.AdvanceUtcMs(500);
    EXPECT_EQ(c.UtcNowMs(), 1500);
    std::filesystem::remove_all(dir);
}

TEST(Context, ShutdownHooksRunFirstThenServicesDieInReverse) {
    std::vector<std::string> order;
    struct A {
        explicit A(std::vector<std::string>* log) : o(log) {}
        std::vector<std::string>* o;
        ~A() { o->push_back("~A"); }
    };
    struct B {
        explicit B(std::vector<std::string>* log) : o(log) {}
        std::vector<std::string>* o;
        ~B() { o->push_back("~B"); }
    };
    {
        Context ctx;
        ContextScope scope(ctx);
        ctx.Emplace<A>(&order);
        ctx.Emplace<B>(&order);
        ctx.AddShutdownHook([&] { order.push_back("hook1"); });
        ctx.AddShutdownHook([&] { order.push_back("hook2"); });
        EXPECT_EQ(&Context::Current(), &ctx);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"hook2", "hook1", "~B", "~A"}));
    EXPECT_EQ(Context::CurrentOrNull(), nullptr);
}
