/*
 * Checks how the device facts are kept in a file, how file reads and writes cope with odd paths,
 * and in which order a context shuts down. The file tests work on real files in temporary folders:
 * they load once to create device.json, put something unusable in its place, and load again to see
 * it moved aside and replaced.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/device/DeviceInfo.h"
#include "support/TempDir.h"
#include "testing/TestWorld.h"

#include <sys/stat.h>

#include <functional>

using namespace pelomir::platform;

TEST(DeviceInfo, IdIsMadeOnceAndPersistsAndDamageIsKeptAside) {
    pelomir::testing::TestWorld w;
    auto dir = std::filesystem::temp_directory_path() / ("pelomir-dev-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    DeviceInfo a;
    ASSERT_TRUE(a.LoadOrCreate(dir).ok());
    // A second object on the same folder can only get the same id from the file.
    DeviceInfo b;
    ASSERT_TRUE(b.LoadOrCreate(dir).ok());
    EXPECT_EQ(a.UniqueId(), b.UniqueId());
    EXPECT_FALSE(a.UniqueId().empty());

    // Opening the stream truncates the good file, and the temporary closes at the end of the
    // statement, so the next load finds just this text.
    std::ofstream(dir / "device.json") << "{ not json";
    DeviceInfo c;
    ASSERT_TRUE(c.LoadOrCreate(dir).ok());
    EXPECT_NE(c.UniqueId(), a.UniqueId());
    EXPECT_TRUE(std::filesystem::exists(dir / "device.json.damaged"));
    EXPECT_TRUE(w.Log().Contains("damaged", LogLevel::Error));

    c.SetUtcNowMs(1000);
    c.AdvanceUtcMs(500);
    // The clock was set to 1000 and moved on by 500, so the result does not depend on the
    // machine's time.
    EXPECT_EQ(c.UtcNowMs(), 1500);
    std::filesystem::remove_all(dir);
}

// Odd things in the player's folder: refused at once (a FIFO would block the open),
// the device facts start afresh and the odd file is kept aside; writes leave no temp.
TEST(DeviceInfo, OddFilesAreRefusedWithoutBlockingAndFailedWritesLeaveNoTemp) {
    pelomir::testing::TestWorld w;
    pelomir::testing::TempDir dir;
    struct Odd {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directories(p / "x"); }},
        {"a sparse 8 GiB file", [](const std::filesystem::path& p) {
             std::ofstream(p) << "{";
             // Sets the length to 8,589,934,592 bytes without writing them, so the case costs
             // little disk space where sparse files are supported.
             std::filesystem::resize_file(p, 8ull << 30);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = dir / "device.json";
        c.make(path);
        // Has to come before LoadOrCreate, which moves the odd file away and puts a regular one in
        // its place.
        EXPECT_FALSE(ReadFile(path).ok());
        DeviceInfo d;
        EXPECT_TRUE(d.LoadOrCreate(dir.Path()).ok());
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
        EXPECT_TRUE(std::filesystem::exists(dir / "device.json.damaged"));
        // In the folder case the item kept aside is a folder with contents, which plain remove
        // would refuse. Both names must be free for the next case.
        std::filesystem::remove_all(dir / "device.json.damaged");
        std::filesystem::remove(path);
    }
    std::filesystem::create_directories(dir / "taken" / "x");  // the rename onto it fails
    EXPECT_FALSE(WriteFileAtomic(dir / "taken", "{}").ok());
    EXPECT_FALSE(std::filesystem::exists(dir / "taken.tmp"));
}

TEST(Context, ShutdownHooksRunFirstThenServicesDieInReverse) {
    // Declared outside the block so that it outlives the context, whose destruction still writes
    // to it.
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
        // Being declared after ctx, the scope ends before the context itself is destroyed.
        ContextScope scope(ctx);
        ctx.Emplace<A>(&order);
        ctx.Emplace<B>(&order);
        ctx.AddShutdownHook([&] { order.push_back("hook1"); });
        ctx.AddShutdownHook([&] { order.push_back("hook2"); });
        EXPECT_EQ(&Context::Current(), &ctx);
    }
    // Hooks also run in reverse order of being added, and both finish before the first service is
    // destroyed.
    EXPECT_EQ(order, (std::vector<std::string>{"hook2", "hook1", "~B", "~A"}));
    EXPECT_EQ(Context::CurrentOrNull(), nullptr);
}
