/*
 * Checks the titles and parameters of the game's analytics events and their way from
 * GameAnalysis::SendEvent to the installed service. The fixture installs a capturing service, so a
 * test sends events and then reads back what arrived. The last test installs a service that writes
 * JSON lines and reads its file instead. The installed service is shared global state, so it must
 * be set before the first event is sent.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "game/GameAnalysis.h"
#include "support/TempDir.h"
#include "platform/device/DeviceInfo.h"
#include "testing/TestWorld.h"

using namespace pelomir;
using platform::AnalyticsEvent;

namespace {

// The test keeps its own share of the capture, so it can still read it after another service, or
// none, has been installed.
struct GameAnalysisTest : ::testing::Test {
    pelomir::testing::TestWorld world;
    std::shared_ptr<platform::AnalyticsCapture> capture = std::make_shared<platform::AnalyticsCapture>();
    GameAnalysisTest() { platform::Analytics::Install(capture); }
};

// The table fixes how numbers become text. Main levels are padded to three digits, so 7 gives 007.
// Festival levels are shifted by one and padded to two, so 0 gives 01 and 9 gives 10. Park extra
// levels are padded but not shifted. The sign of a key change picks get_key or use_key, and a
// negative count keeps its minus.
TEST_F(GameAnalysisTest, CatalogueTitlesAndKeys) {
    const struct {
        AnalyticsEvent built;
        AnalyticsEvent expected;
    } table[] = {
        {GameEvents::LevelClear(7, "10-30"), {"完成关卡", {{"关卡", "007"}, {"用时", "10-30"}}}},
        {GameEvents::LevelClear(123, "300+"), {"完成关卡", {{"关卡", "123"}, {"用时", "300+"}}}},
        {GameEvents::FestivalLevelClear(0, "0-10"), {"完成春节关卡", {{"关卡", "01"}, {"用时", "0-10"}}}},
        {GameEvents::ParkExtraLevelClear(3, 1, "30-60"), {"完成公园隐藏关卡", {{"关卡", "03-01"}, {"用时", "30-60"}}}},
        {GameEvents::FestivalLevelEnter(9), {"进入春节关卡", {{"关卡", "10"}}}},
        {GameEvents::ParkExtraLevelEnter(0, 12), {"进入公园隐藏关卡", {{"关卡", "00-12"}}}},
        {GameEvents::SignInPressed(0), {"点击签到", {{"天数", "0"}}}},
        {GameEvents::KeyCountChange("签到", 2), {"get_key", {{"location", "签到"}, {"count", "2"}}}},
        {GameEvents::KeyCountChange("x", -3), {"use_key", {{"location", "x"}, {"count", "-3"}}}},
        {GameEvents::FestivalAllLevelsReward(), {"春节关卡通关", {}}},
        {GameEvents::TrunkExtraLevelsCleared(0), {"第1层特殊关卡通关", {}}},
        {GameEvents::TrunkExtraLevelsCleared(11), {"第12层特殊关卡通关", {}}},
        {GameEvents::Button(GameEvents::PARK_OUTFITS_BUTTON), {"公园界面_装扮按钮", {}}},
        {GameEvents::Button(GameEvents::PARK_SIGNIN_BUTTON), {"公园界面_签到按钮", {}}},
        {GameEvents::Button(GameEvents::PARK_IQ_BUTTON), {"公园界面_IQ按钮", {}}},
        {GameEvents::Button(GameEvents::PARK_FESTIVAL_BUTTON), {"公园界面_春节关卡按钮", {}}},
        {GameEvents::Button(GameEvents::GAME_RETURN_BUTTON), {"游戏界面_返回按钮", {}}},
        {GameEvents::Button(GameEvents::GAME_RESET_BUTTON), {"游戏界面_重置按钮", {}}},
        {GameEvents::Button(GameEvents::GAME_HINT_BUTTON), {"游戏界面_提示按钮", {}}},
        {GameEvents::Button(GameEvents::GAME_SKIP_BUTTON), {"游戏界面_跳过按钮", {}}},
        {GameEvents::Button(GameEvents::GAME_TITLE_BUTTON), {"游戏界面_称号按钮", {}}},
        {GameEvents::Button(GameEvents::GAME_PLUS_BUTTON), {"游戏界面_加号按钮", {}}},
        {GameEvents::Button(GameEvents::LEVEL_SELECT_SIGNIN_BUTTON), {"选关界面_签到按钮", {}}},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.built, row.expected) << row.expected.title;
        GameAnalysis::SendEvent(row.built);
    }
    // Each went through the service as built, in order; no-parameter events as an empty map.
    auto sent = capture->Events();
    // Fatal, because the loop below indexes the table by the number of events sent.
    ASSERT_EQ(sent.size(), std::size(table));
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], table[i].expected);
}

// A bucket includes its lower bound and excludes its upper one: 9.99 is still 0-10, while 10 is
// already 10-30. From 300 on there is no upper bound.
TEST_F(GameAnalysisTest, EnterTimeBuckets) {
    const std::pair<double, const char*> table[] = {
        {0, "0-10"}, {9.99, "0-10"}, {10, "10-30"}, {29.9, "10-30"}, {30, "30-60"},
        {60, "60-120"}, {119, "60-120"}, {120, "120-300"}, {299.5, "120-300"}, {300, "300+"}, {1e6, "300+"},
    };
    for (auto [t, text] : table) EXPECT_EQ(GameEvents::EnterTimeText(t), text) << t;
}

// Reporting never aborts the game: a key given twice is logged and its last value sent;
// a change of nothing sends nothing.
TEST_F(GameAnalysisTest, MistakesInAnEventNeverThrow) {
    // The level is given as 001 and then 002; one entry must remain, holding 002, and the time is
    // untouched.
    EXPECT_NO_THROW(GameAnalysis::SendEvent("完成关卡", {{"关卡", "001"}, {"用时", "0-10"}, {"关卡", "002"}}));
    ASSERT_EQ(capture->Events().size(), 1u);
    EXPECT_EQ(capture->Events()[0].params, (GameAnalysis::Pairs{{"关卡", "002"}, {"用时", "0-10"}}));
    // The earlier event is still in the capture, so a count that stays at 1 shows that this one
    // was dropped.
    EXPECT_NO_THROW(GameAnalysis::SendEvent(GameEvents::KeyCountChange("x", 0)));
    EXPECT_EQ(capture->Events().size(), 1u);
}

// The capture is no longer installed but still held by the fixture, so its being empty shows that
// nothing reached it.
TEST_F(GameAnalysisTest, WithoutAServiceEventsAreDropped) {
    platform::Analytics::Install(nullptr);
    GameAnalysis::SendEvent(GameEvents::FestivalAllLevelsReward());
    EXPECT_TRUE(capture->Events().empty());
}

TEST(JsonLinesAnalytics, AppendsOneObjectPerEventInOrder) {
    pelomir::testing::TempDir dir;
    pelomir::testing::TestWorld world;
    // A fixed clock makes the t field predictable, so whole lines can be compared as text.
    platform::DeviceInfo::Current().SetUtcNowMs(1700000000000);
    auto sink = std::make_shared<platform::JsonLinesAnalytics>(dir / "analytics.jsonl");
    platform::Analytics::Install(sink);
    GameAnalysis::SendEvent(GameEvents::LevelClear(7, "0-10"));
    GameAnalysis::SendEvent(GameEvents::Button(GameEvents::GAME_HINT_BUTTON));
    // The sink is still alive here, so each line must be in the file by the time SendEvent
    // returns, not when the sink is closed.
    std::ifstream in(dir / "analytics.jsonl");
    std::string first, second, extra;
    ASSERT_TRUE(std::getline(in, first) && std::getline(in, second));
    // A third read must fail: two events give exactly two lines.
    EXPECT_FALSE(std::getline(in, extra));
    EXPECT_EQ(first, R"({"t":1700000000000,"event":"完成关卡","params":{"关卡":"007","用时":"0-10"}})");
    EXPECT_EQ(second, R"({"t":1700000000000,"event":"游戏界面_提示按钮","params":{}})");
}

}  // namespace
