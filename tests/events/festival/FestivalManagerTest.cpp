/*
 * Runs the festival's rules against the park fixture's small game: unlocking and saving of levels,
 * the one-time reward, the fitting of stored lists and the opening countdown. StartWith seeds the
 * save data, links the managers and carries the game past its splash screen; the tests then clear
 * or enter levels and read the manager's state, the store and the messages they watch. In the
 * level lists 0 is locked, 1 is open and 2 is cleared. The fitting and countdown text cases call
 * the manager's functions directly, without a running game.
 */
#include "events/festival/FestivalManager.h"

#include <gtest/gtest.h>

#include "messages/ShowGetKeyPanelMsg.h"
#include "messages/ShowNoticeMessage.h"
#include "park/ParkFixture.h"
#include "platform/time/Time.h"

namespace pelomir {
namespace {

using States = std::vector<int32_t>;
using F = FestivalManager;

// The park fixture's game (ten main levels, three festival levels) with the real
// festival linked instead of the fixture's stand-in.
struct FestivalGame : testing::ParkGame {
    // Stored lists must be in place before the managers are linked and the game starts. An empty
    // argument writes nothing, which gives a first run without saved data. The wait goes 0.2 s
    // beyond the splash time, and a few frames follow.
    void StartWith(const States& festival = {}, const States& levels = {}) {
        SaveHandler::Initialize();
        if (!festival.empty()) SaveHandler::SetSystemData(F::SAVE_SF_LEVELDATA, festival, true);
        if (!levels.empty()) SaveHandler::SetSystemData(GameManager::LEVEL_DATA_TITLE, levels, true);
        HangupManager_New::Link();
        F::Link();
        GameManager::SetGameSetting(setting);
        GameManager::onGameStart();
        w.StepSeconds(GameManager::SPLASH_SECONDS + 0.2);
        w.Step(5);
    }
    // Counts the analytics events by their exact title, so the reward test can tell one report
    // from two.
    size_t RewardEvents() const {
        size_t n = 0;
        for (const auto& e : analytics->Events()) n += e.title == "春节关卡通关";
        return n;
    }
};

TEST(FestivalManager, ClearsOpenTheNextLevelAndFillTheChestOnce) {
    FestivalGame g;
    g.StartWith();
    ASSERT_EQ(F::FestivalLevelData(), (States{1, 0, 0}));
    States mainLine = GameManager::CurrentLevelClearState();

    // The first clear turns {1, 0, 0} into {2, 1, 0}: level 0 is cleared, level 1 opens, and the
    // chest moves by one. The new list is already in the store when it is read here.
    g.ClearFestivalLevel(0);
    EXPECT_EQ(F::FestivalLevelData(), (States{2, 1, 0}));
    EXPECT_EQ(GameManager::TreasureCounter(), 1);
    EXPECT_EQ(SaveHandler::GetSystemData<States>(F::SAVE_SF_LEVELDATA, {}), (States{2, 1, 0}));

    // Again: no chest progress; and never a main-line unlock, though the festival index
    // is also a main-line index.
    g.ClearFestivalLevel(0);
    EXPECT_EQ(GameManager::TreasureCounter(), 1);
    EXPECT_EQ(F::FestivalLevelData(), (States{2, 1, 0}));
    EXPECT_EQ(GameManager::CurrentLevelClearState(), mainLine);

    // A main-line first clear with the same index leaves the festival alone.
    g.ClearLevel(0);
    EXPECT_EQ(F::FestivalLevelData(), (States{2, 1, 0}));
}

TEST(FestivalManager, ALockedLevelIsRefusedWithANotice) {
    FestivalGame g;
    g.StartWith();
    auto& notices = g.Watch<ShowNoticeMessage>();
    // At a first start the list is {1, 0, 0}, so level 2 is locked. The attempt gives one notice
    // and the current festival level stays negative, meaning that none was entered.
    GameManager::EnterFestivalLevel(2);
    g.w.StepSeconds(0.5);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].Message, "notice 0");
    EXPECT_LT(GameManager::CurrentFestivalLevel(), 0);
}

TEST(FestivalManager, TheAllClearRewardIsOfferedOnce) {
    FestivalGame g;
    // One clear short of the end, so that the reward can be asked for both before and after the
    // last level.
    g.StartWith({2, 2, 1});
    auto& offers = g.Watch<ShowGetKeyPanelMsg>();
    F::GetAllLevelClearReward();
    EXPECT_TRUE(offers.empty()) << "not all cleared yet";

    g.ClearFestivalLevel(2);
    ASSERT_TRUE(F::AllLevelClear());
    F::GetAllLevelClearReward();
    F::GetAllLevelClearReward();
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].BaseKeyCount, 2);
    EXPECT_EQ(g.RewardEvents(), 1u);
    // The fallback is true, so reading false proves that the taken reward was written to the
    // store.
    EXPECT_FALSE(SaveHandler::GetSystemData<bool>(F::SAVE_SF_GETREWARD, true));
}

TEST(FestivalManager, AnEmptyFestivalRewardsNothing) {
    FestivalGame g;
    auto gs = g.MakeSetting();
    gs->FestivalLevelInfos.clear();
    // The changed setting has to replace the fixture's before StartWith, which hands it to the
    // game manager.
    g.setting = gs;
    g.StartWith();
    auto& offers = g.Watch<ShowGetKeyPanelMsg>();
    // An empty list counts as all cleared, so this condition alone does not earn the reward.
    EXPECT_TRUE(F::AllLevelClear());
    F::GetAllLevelClearReward();
    EXPECT_TRUE(offers.empty());
}

TEST(FestivalManager, StoredListsAreFittedToTheCatalogue) {
    struct Case {
        States stored;
        States fitted;
    } cases[] = {
        {{}, {1, 0, 0}},               // nothing stored but an empty list
        {{2, 1, 0, 0, 0}, {2, 1, 0}},  // the catalogue shrank: cut
        {{2}, {2, 1, 0}},              // it grew after a clear: the next level opens
        {{2, 2}, {2, 2, 1}},
        {{1}, {1, 0, 0}},              // it grew: padded with locked levels
        {{2, 2, 2, 2}, {2, 2, 2}},
    };
    // Cutting keeps the leading states. When the list grows, added levels are locked, except that
    // one following a cleared level opens: {2} becomes {2, 1, 0}, while {1} becomes {1, 0, 0}.
    for (const auto& c : cases) EXPECT_EQ(F::FitLevelData(c.stored, 3), c.fitted) << ::testing::PrintToString(c.stored);

    // At start-up too.
    FestivalGame g;
    g.StartWith({2, 2, 2, 2, 2});
    EXPECT_EQ(F::FestivalLevelData(), (States{2, 2, 2}));
    EXPECT_TRUE(F::AllLevelClear());
}

TEST(FestivalManager, CountdownTextsAreWholeSeconds) {
    struct Case {
        float remain;
        const char *h, *m, *s;
    } cases[] = {
        {300.0f, "00", "05", "00"},
        {200.0f, "00", "03", "20"},
        {150.0f, "00", "02", "30"},  // not "03" for two and a half minutes
        {59.6f, "00", "01", "00"},   // not "00:01:60"
        {5.5f, "00", "00", "06"},    // a half goes up
        {0.4f, "00", "00", "00"},
        {0.0f, "00", "00", "00"},
        {3599.5f, "01", "00", "00"},
        {-3.0f, "00", "00", "00"},
    };
    // Rounding to whole seconds comes before the split into hours, minutes and seconds, so a carry
    // reaches the higher fields: 3599.5 counts as 3600 and reads 01:00:00. Negative time reads as
    // zero.
    for (const auto& c : cases) {
        auto t = F::CountdownTexts(c.remain);
        EXPECT_EQ(t.h + ":" + t.m + ":" + t.s, std::string(c.h) + ":" + c.m + ":" + c.s) << c.remain;
    }
}

TEST(FestivalManager, TheCountdownRunsFromTheStartOfTheRun) {
    FestivalGame g;
    g.StartWith();
    // Start-up has already used some time, so this steps just the rest up to 100 s. The 3:20 then
    // left means 200 s, which puts the opening at 300 s after the start.
    g.w.StepSeconds(100.0 - platform::Time::Current().RealtimeSinceStartup());
    auto t = F::CountdownTexts(F::RemainSecondToOpenFestivalLevl());
    EXPECT_EQ(t.h + t.m + t.s, "000320");
    EXPECT_FALSE(F::ReadyToOpen());
    // This passes the 300 s mark by about a second; the remaining time stops at exactly zero.
    g.w.StepSeconds(201);
    EXPECT_EQ(F::RemainSecondToOpenFestivalLevl(), 0.0f);
    EXPECT_TRUE(F::ReadyToOpen());
}

TEST(FestivalManager, TheFirstVisitNoticeShowsOnce) {
    FestivalGame g;
    g.StartWith();
    auto& shown = g.Watch<ShowSpringFestivalOpenMsg>();
    // With the first argument true the notice is limited to one showing, so the second call adds
    // no message. The second argument arrives in the message as bShowOpen.
    F::ShowTimerPanel(true, false);
    F::ShowTimerPanel(true, false);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].bShowOpen);
    EXPECT_FALSE(F::bFirstShowTimerPanel());
    // The park's form always shows, on the open face.
    F::ShowTimerPanel(false, true);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].bShowOpen);
}

}  // namespace
}  // namespace pelomir
