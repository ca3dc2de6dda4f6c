/*
 * Loads server settings from the shipped JSON file, lays a player's file over them member by
 * member, and checks that bad members are refused with an error naming the culprit.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "MyServerClient/ServerSettings.h"
#include "support/LocalKeycodeServer.h"

using namespace pelomir;

TEST(ServerSettings, ShippedFileGivesTheDefaultsAndThePlayersFileOverridesMembers) {
    const char* content = std::getenv("PELOMIR_CONTENT_DIR");
    // The environment variable wins over the compiled-in folder.
    std::filesystem::path shipped = std::filesystem::path(content ? content : PELOMIR_TEST_CONTENT_DIR) / "settings/server.json";
    auto s = ServerSettings::Load(shipped, "");
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(s->port, 11111);
    EXPECT_EQ(s->connectWaitMs, 5000);
    EXPECT_EQ(s->requestWaitMs, 5000);
    EXPECT_EQ(s->responseTimeoutMs, 10000);
    EXPECT_EQ(s->sendTimeoutMs, 4000);

    pelomir::testing::TempDir dir;
    auto user = dir.Path() / "server.json";
    std::ofstream(user) << R"({"address": "keys.example.org", "responseTimeoutMs": 2500})";
    // The player's file sets two members, so the port must still be the shipped 11111.
    auto mine = ServerSettings::Load(shipped, user);
    ASSERT_TRUE(mine.ok()) << mine.error();
    EXPECT_EQ(mine->address, "keys.example.org");
    EXPECT_EQ(mine->responseTimeoutMs, 2500);
    EXPECT_EQ(mine->port, 11111);

    struct Case {
        const char* json;
        const char* error;
    } bad[] = {
        {R"({"port": 0})", "/port"},       {R"({"port": 70000})", "/port"},
        {R"({"adress": "x"})", "/adress"}, {R"({"connectWaitMs": "5"})", "/connectWaitMs"},
        {R"({"address": ""})", "/address"}, {R"([1])", "not a JSON object"},
        {R"({"format": "pelomir-remote/1"})", "/format"},
    };
    // A fresh object per case keeps one refused document from colouring the next. Unknown names
    // such as adress are refused too, and 70000 fails because a TCP port ends at 65535.
    for (auto& c : bad) {
        ServerSettings x;
        auto r = x.Apply(c.json, "server.json");
        ASSERT_FALSE(r.ok()) << c.json;
        EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    }
}
