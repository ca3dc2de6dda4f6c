// The festival as the player meets it: the real content and catalogue, the game's
// start-up and screen changes, the software renderer and the pointer event system.
// With PELOMIR_FESTIVAL_SCREENS set to a folder, the test also writes screenshots.
#include <gtest/gtest.h>

#include "engine/InGameEventsHandler.h"
#include "events/festival/FestivalManager.h"
#include "events/festival/FestivalPanels.h"
#include "game/GameManager.h"
#include "messages/ShowGetKeyPanelMsg.h"
#include "messages/ShowNoticeMessage.h"
#include "park/HangupCourse.h"
#include "park/HangupManager_New.h"
#include "platform/rx/MessageBroker.h"
#include "platform/ui/Text.h"
#include "save/SaveHandler.h"
#include "support/RealGame.h"

namespace pelomir {
namespace {

using namespace platform;
using F = FestivalManager;
using States = std::vector<int32_t>;

// Starts the real game from a prepared save and records the notices and key offers that it sends,
// so a test can act through taps and screen changes and then look at the interface and these two
// lists.
class RealFestival : public testing::RealGame {
public:
    // The argument is the number of main-line levels already cleared. With 7, indices 0 to 6 are
    // stored as 2, index 7 as 1 and the rest as 0. The save is written before the managers are
    // linked and the game starts, and the subscriptions are also made first, so messages sent
    // during start-up are recorded too.
    explicit RealFestival(int32_t cleared) : RealGame("PELOMIR_FESTIVAL_SCREENS") {
        size_t count = 64;
        States levels(count, 0);
        for (size_t i = 0; i < count; ++i) levels[i] = static_cast<int32_t>(i) < cleared ? 2 : static_cast<int32_t>(i) == cleared ? 1 : 0;
        SaveHandler::SetSystemData(GameManager::LEVEL_DATA_TITLE, levels, true);
        SaveHandler::SetSystemData(HangupManager_New::SAVE_HANGUP_ELEMENTDATA, States(count, 2), true);
        SaveHandler::SetSystemData(HangupCourse::SAVE_HANGUP_PLAYCOURSE, false, true);
        auto& broker = rx::MessageBroker::Current();
        subs.push_back(broker.Messages<ShowNoticeMessage>().Subscribe([this](const ShowNoticeMessage& m) { notices.push_back(m.Message); }));
        subs.push_back(broker.Messages<ShowGetKeyPanelMsg>().Subscribe([this](const ShowGetKeyPanelMsg& m) { offers.push_back(m.BaseKeyCount); }));
        HangupManager_New::Link();
        F::Link();
        GameManager::onGameStart();
        w.StepSeconds(GameManager::SPLASH_SECONDS + 0.5, 0.5f);
        Settle();
    }
    // Gives null while the list's canvas is not there, which is how the tests tell that the list
    // did not open.
    SceneObject* List() const {
        SceneObject* canvas = UiObject("FestivalListCanvas");
        return canvas ? canvas->FindChild("FestivalList") : nullptr;
    }
    SceneObject* Notice() const {
        SceneObject* canvas = UiObject("FestivalNoticeCanvas");
        return canvas ? canvas->FindChild("FestivalNotice") : nullptr;
    }
    // Which faces tile i shows: "locked", "open" or "passed".
    std::string Face(size_t i) {
        // Tiles are named from 1 while the index counts from 0, so tile 0 is Grid1. The first
        // active face in the order Locked, Open, Passed is returned.
        auto& tile = At(List(), "Grids/Grid" + std::to_string(i + 1));
        for (const char* f : {"Locked", "Open", "Passed"})
            if (tile.FindChild(f)->ActiveSelf()) return f;
        return "none";
    }

    std::vector<rx::Disposable> subs;
    std::vector<std::string> notices;
    std::vector<int32_t> offers;
};

TEST(FestivalScene, TheListIsClosedBeforeTheSeventhLevel) {
    // Indices 0 to 5 are cleared and index 6, the seventh level, is merely open. That is one clear
    // too few: a notice comes instead of the list.
    RealFestival g(6);
    GameManager::EnterFestivalLevelSelectScene();
    g.Settle();
    EXPECT_EQ(g.List(), nullptr);
    ASSERT_EQ(g.notices.size(), 1u);
}

TEST(FestivalScene, PlayedFromTheListToTheAllClearReward) {
    RealFestival g(7);
    GameManager::EnterFestivalLevelSelectScene();
    g.Settle();
    ASSERT_TRUE(g.List());
    size_t count = GameManager::FestivalLevelInfos().size();
    // Eight festival levels are needed for the main-line check at the end, which relies on
    // festival index 7 being cleared.
    ASSERT_GE(count, 8u);
    EXPECT_EQ(g.Face(0), "Open");
    for (size_t i = 1; i < count; ++i) EXPECT_EQ(g.Face(i), "Locked") << i;
    EXPECT_EQ(RealFestival::At(g.List(), "Grids/Grid3/Number").GetComponent<Text>()->GetText(), "3");
    g.Shot("list_first_visit");

    // One round taps a tile, enters its level, reports it cleared and returns to the list. The
    // order matters: the next tile opens through the clear, so without it the following tap would
    // meet a locked level.
    for (size_t i = 0; i < count; ++i) {
        ASSERT_TRUE(g.List()) << i;
        g.Tap(RealFestival::At(g.List(), "Grids/Grid" + std::to_string(i + 1)));
        g.Settle();
        ASSERT_EQ(GameManager::CurrentFestivalLevel(), static_cast<int32_t>(i)) << ::testing::PrintToString(g.notices) << F::LevelState(static_cast<int32_t>(i));
        if (i == 2) g.Shot("level_in_game");
        InGameEventsHandler::OnLevelClear().OnNext({});
        g.Settle();
        InGameEventsHandler::OnReturnButtonClick_Main().OnNext({});
        g.Settle();
        if (i == 3) {
            EXPECT_EQ(g.Face(3), "Passed");
            EXPECT_EQ(g.Face(4), "Open");
            g.Shot("list_halfway");
        }
    }
    ASSERT_TRUE(g.List());
    EXPECT_TRUE(F::AllLevelClear());
    // The test does not ask for the reward itself; the offer of two keys has come by the time the
    // list is back after the last clear.
    EXPECT_EQ(g.offers, (std::vector<int32_t>{2}));
    g.Settle();
    g.Shot("list_all_clear");
    // Back again: no second offer.
    GameManager::EnterFestivalLevelSelectScene();
    g.Settle();
    EXPECT_EQ(g.offers.size(), 1u);
    // Main-line progress is untouched by the festival.
    EXPECT_EQ(GameManager::GetLevelState(8), GameManager::LOCKED);
}

TEST(FestivalScene, TheNoticeCountsDownAndLeadsToTheList) {
    RealFestival g(7);
    GameManager::EnterHangupScene();
    g.Settle();
    ASSERT_TRUE(g.Notice());
    // The notice is already built in the park but stays inactive until it is asked for.
    EXPECT_FALSE(g.Notice()->ActiveSelf());
    F::ShowTimerPanel(false, false);
    g.Settle(0.5);
    ASSERT_TRUE(g.Notice()->ActiveSelf());
    auto digits = [&](const char* d) {
        return RealFestival::At(g.Notice(), std::string("Card/Timer/Clock/") + d + "/Value").GetComponent<Text>()->GetText();
    };
    // No frame runs between this and the reading of the digits, so the clock on the card and the
    // manager are compared at the same moment.
    auto t = F::CountdownTexts(F::RemainSecondToOpenFestivalLevl());
    EXPECT_EQ(digits("H") + digits("M") + digits("S"), t.h + t.m + t.s);
    // The countdown starts at 300 s, so a minute field of 04 means that start-up and settling took
    // less than about a minute.
    EXPECT_EQ(digits("M"), "04");
    g.Shot("notice_countdown");
    // The button leads to the list although the countdown is still running; seven cleared levels
    // are enough for that.
    g.Tap(RealFestival::At(g.Notice(), "Card/Go"));
    g.Settle();
    EXPECT_TRUE(g.List());
}

}  // namespace
}  // namespace pelomir
