/*
 * Integer preferences are written to a JSON file, reopened through fresh instances and damaged on
 * purpose to see which generation loads. Using a separate object for each reopening shows that
 * values came from disk and not from memory. The last test reaches the store through the current
 * context, which takes its folder from DataFolder.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/Context.h"
#include "platform/log/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/PlayerPrefs.h"
#include "support/TempDir.h"

using namespace pelomir::platform;
using namespace pelomir::platform::storage;
using pelomir::testing::TempDir;

namespace {

TEST(PlayerPrefs, ValuesSurviveAReopenAndDamageFallsBackToTheBackup) {
    TempDir dir;
    LogCapture log;
    auto file = dir / "prefs.json";
    {
        PlayerPrefs p(file);
        EXPECT_EQ(p.Open().used, Generation::None);
        EXPECT_EQ(p.GetInt("7"), 0);
        EXPECT_EQ(p.GetInt("7", -1), -1);
        ASSERT_TRUE(p.SetInt("7", 1).ok());
        // Each SetInt writes its own generation: the first file holds just "7", and this call
        // turns it into the backup, so later damage costs "8" but not "7".
        ASSERT_TRUE(p.SetInt("8", -5).ok());
    }
    PlayerPrefs p(file);
    EXPECT_EQ(p.Open().used, Generation::Current);
    EXPECT_EQ(p.GetInt("7"), 1);
    EXPECT_EQ(p.GetInt("8"), -5);

    // The temporary stream closes at the end of the statement, so the cut-off text is in the file
    // before Open reads it.
    std::ofstream(file) << "{\"7\": 1, \"8\":";  // torn by hand
    PlayerPrefs q(file);
    ReadOutcome r = q.Open();
    EXPECT_EQ(r.used, Generation::Backup);
    EXPECT_EQ(q.GetInt("7"), 1);  // the backup holds the generation before "8"
    EXPECT_FALSE(q.HasKey("8"));
    ASSERT_EQ(r.keptAside.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(r.keptAside[0]));
    EXPECT_TRUE(log.Contains(r.keptAside[0].string(), LogLevel::Error));

    ASSERT_TRUE(q.DeleteKey("7").ok());
    PlayerPrefs again(file);
    again.Open();
    EXPECT_FALSE(again.HasKey("7"));
}

TEST(PlayerPrefs, ParseAcceptsOnlyObjectsOf32BitIntegers) {
    EXPECT_TRUE(PlayerPrefs::Parse(R"({"a": 1, "b": -2147483648, "c": 2147483647})").ok());
    // 2147483648 and -2147483649 lie one outside the 32-bit range and must be refused, not
    // wrapped.
    for (const char* bad : {"[]", "3", R"({"a": 1.5})", R"({"a": "1"})", R"({"a": 2147483648})",
                            R"({"a": -2147483649})", R"({"a": null})", "{"})
        EXPECT_FALSE(PlayerPrefs::Parse(bad).ok()) << bad;
}

TEST(PlayerPrefs, CurrentLivesInTheDataFolderOfTheContext) {
    TempDir dir;
    Context ctx;
    ContextScope scope(ctx);
    DataFolder::Set(dir.Path());
    ASSERT_TRUE(PlayerPrefs::Current().SetInt("12", 1).ok());
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.json"));
}

}  // namespace
