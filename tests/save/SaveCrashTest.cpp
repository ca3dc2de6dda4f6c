// A writer process is killed with SIGKILL at random moments while it flushes profiles;
// after every kill the store must load the last or the previous complete generation,
// with system data and the slot in step, and never find a damaged file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "platform/core/Context.h"
#include "platform/log/Log.h"
#include "save/SaveFixture.h"

using namespace pelomir;

namespace {

constexpr int PROFILE_KEYS = 40;
constexpr int ROUNDS = 200;

void WriteGeneration(int32_t gen) {
    for (int k = 0; k < PROFILE_KEYS; ++k) SaveHandler::SetSystemData<int32_t>("p" + std::to_string(k), gen);
    SaveHandler::SetSystemData<int32_t>("gen", gen);
    SaveHandler::SetTempData<int32_t>("gen", gen);
    SaveHandler::ApplyChangesToDatabase();
}

// Runs in the child: flush generation after generation, reporting each one done.
[[noreturn]] void Writer(const std::filesystem::path& folder, int reportFd) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    platform::SetLogLevel(platform::LogLevel::Off);
    platform::Context context;
    platform::ContextScope scope(context);
    platform::storage::DataFolder::Set(folder);
    SaveHandler::Initialize();
    SaveHandler::LoadTempData(1);
    int32_t gen = SaveHandler::GetSystemData<int32_t>("gen", 0);
    for (int i = 0; i < 100000; ++i) {
        WriteGeneration(++gen);
        if (write(reportFd, &gen, sizeof gen) != sizeof gen) break;
    }
    _exit(0);
}

using SaveCrash = pelomir::testing::SaveFixture;

TEST_F(SaveCrash, KilledWriterLeavesTheLastOrThePreviousGeneration) {
    const uint32_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    SaveHandler::Initialize();
    SaveHandler::LoadTempData(1);
    WriteGeneration(1);
    int32_t committed = 1;
    int advanced = 0;
    int64_t periodUs = 5000;  // refined from the writer's own pace
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Writer(dir.Path(), fds[1]);
        }
        close(fds[1]);
        // Kill at a random point of a write cycle, whatever the disk's speed: let the
        // writer finish 0-2 generations, then wait a random part of one more.
        int32_t reported = committed, g = 0;
        const int wholeGenerations = static_cast<int>(rng() % 3);
        auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < wholeGenerations; ++k) {
            if (read(fds[0], &g, sizeof g) != sizeof g) break;
            reported = g;
            auto t1 = std::chrono::steady_clock::now();
            if (k > 0) periodUs = (3 * periodUs + std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0).count()) / 4;
            t0 = t1;
        }
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<int64_t>(0, periodUs)(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own";
        while (read(fds[0], &g, sizeof g) == sizeof g) reported = g;
        close(fds[0]);

        Restart();
        SaveHandler::LoadTempData(1);
        const int32_t gen = SaveHandler::GetSystemData<int32_t>("gen", -1);
        EXPECT_TRUE(gen == reported || gen == reported + 1) << "loaded " << gen << ", last reported " << reported;
        EXPECT_EQ(SaveHandler::GetTempData<int32_t>("gen", -1), gen);
        for (int k = 0; k < PROFILE_KEYS; ++k)
            ASSERT_EQ(SaveHandler::GetSystemData<int32_t>("p" + std::to_string(k), -1), gen) << k;
        ASSERT_EQ(FilesNamed("save.dat.damaged-") + FilesNamed("save.dat.bak.damaged-"), 0u);
        EXPECT_FALSE(world->Log().Contains("", platform::LogLevel::Error));
        advanced += gen > committed;
        committed = std::max(committed, gen);
        if (::testing::Test::HasFailure()) break;
    }
    // The kills must have landed both between and during writes for this to mean much.
    EXPECT_GT(advanced, ROUNDS / 4);
    RecordProperty("generations", committed);
}

}  // namespace
