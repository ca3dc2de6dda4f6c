#include "park/HangupManager_New.h"

#include <gtest/gtest.h>

#include <cmath>

#include "messages/ShowGetKeyPanelMsg.h"
#include "messages/ShowNoticeMessage.h"
#include "park/HangupUI_New.h"
#include "park/ParkFixture.h"
#include "park/ParkMessages.h"

namespace pelomir {
namespace {

using testing::ParkCatalogue;
using testing::ParkGame;
using States = std::vector<int32_t>;
using H = HangupManager_New;

// Levels 0..n-1 cleared, level n open, the rest locked (ten levels).
States ClearedUpTo(int32_t n, size_t count = 10) {
    States s(count, 0);
    for (int32_t i = 0; i < n; ++i) s[static_cast<size_t>(i)] = 2;
    if (static_cast<size_t>(n) < count) s[static_cast<size_t>(n)] = 1;
    return s;
}

TEST(HangupManager, FirstStartBuildsTheTreeFromIQ) {
    ParkGame g;
    g.Start(ClearedUpTo(7));  // IQ 70 with thresholds 0, 30, 80, 150
    ASSERT_TRUE(H::IsReady());
    EXPECT_EQ(H::IQ(), 70);
    EXPECT_EQ(H::CurrentTreeLevel(), 1);
    EXPECT_EQ(H::trunkDataState(), (States{1, 1, 0, 0}));
    EXPECT_TRUE(H::CanGetGift());
    EXPECT_EQ(H::nextTreeLevel(), 2);
    EXPECT_EQ(H::IQToTreeLevelUp(), 10);
    EXPECT_FLOAT_EQ(H::PercentIQToLevelUp(), 0.8f);
    EXPECT_FLOAT_EQ(H::PercentDefeat(), std::pow(70.0f / 130.0f, 0.7f));
    EXPECT_EQ(H::CurTitile(), "title 1");
    EXPECT_EQ(H::CurPlayerHeadSprite(), "art/park/head_1");
    // Elements of cleared levels wait for their box; outfits of cleared levels are usable.
    EXPECT_EQ(H::elementState(), (States{1, 1, 1, 1, 1, 1, 1, 0, 0, 0}));
    EXPECT_TRUE(H::FindElementDressData("鸭子")->bElementUnlock);
    EXPECT_FALSE(H::FindElementDressData("花")->bElementUnlock);
    EXPECT_EQ(H::ExtraLevelDataState(), (std::vector<States>{{1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}}));
    EXPECT_TRUE(H::FirstIn());
}

TEST(HangupManager, AFreshPlayerStartsAtTheFirstTrunk) {
    ParkGame g;
    g.Start();
    EXPECT_EQ(H::IQ(), 0);
    EXPECT_EQ(H::CurrentTreeLevel(), 0);
    EXPECT_EQ(H::trunkDataState(), (States{1, 0, 0, 0}));
    EXPECT_EQ(H::elementState(), States(10, 0));
    EXPECT_FLOAT_EQ(H::PercentIQToLevelUp(), 0.0f);
    EXPECT_EQ(H::PercentDefeat(), 0.0f);
}

TEST(HangupManager, FirstClearsRaiseTheTreeOnceTheyReachAThreshold) {
    ParkGame g;
    g.Start(ClearedUpTo(7));
    auto& notices = g.Watch<ShowLevelUpNoticeMessage>();
    int ups = 0;
    auto sub = H::OnTreeLevelUp().Subscribe([&] { ++ups; });

    g.ClearLevel(7);  // IQ 80: tree level 2
    EXPECT_EQ(H::CurrentTreeLevel(), 2);
    EXPECT_EQ(H::trunkDataState(), (States{1, 1, 1, 0}));
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(SaveHandler::GetSystemData<int32_t>(H::SAVE_HANGUP_TREELEVEL, -1), 2);
    EXPECT_EQ(SaveHandler::GetSystemData<States>(H::SAVE_HANGUP_TRUNKDATA, {}), (States{1, 1, 1, 0}));

    g.ClearLevel(8);  // IQ 90: below the next threshold
    EXPECT_EQ(H::CurrentTreeLevel(), 2);
    EXPECT_EQ(notices.size(), 1u);

    // The notice's button sends the player to the park, scrolled to the new gift.
    ASSERT_TRUE(notices[0].ConfirmAction);
    notices[0].ConfirmAction();
    EXPECT_TRUE(H::IsMoveToTop());
}

TEST(HangupManager, OneClearPastTwoThresholdsRaisesTwoLevelsWithOneNotice) {
    ParkCatalogue c;
    c.levelIQ = {10, 10, 10, 10, 10, 10, 10, 100, 10, 10};
    ParkGame g(c);
    g.Start(ClearedUpTo(7));  // IQ 70
    auto& notices = g.Watch<ShowLevelUpNoticeMessage>();
    g.ClearLevel(7);  // IQ 170 passes 80 and 150
    EXPECT_EQ(H::CurrentTreeLevel(), 3);
    EXPECT_EQ(H::trunkDataState(), (States{1, 1, 1, 1}));
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(H::nextTreeLevel(), 3);  // last level: no next
    EXPECT_EQ(H::IQToTreeLevelUp(), 0);
    EXPECT_FLOAT_EQ(H::PercentIQToLevelUp(), 1.0f);
}

TEST(HangupManager, TheFirstLevelUnlocksItsElementButNeverRaisesTheTree) {
    ParkCatalogue c;
    c.levelIQ = {40, 10, 10, 10, 10, 10, 10, 10, 10, 10};
    ParkGame g(c);
    g.Start();
    auto& firstPark = g.Watch<ShowFirstGoParkNoticeMessage>();
    g.ClearLevel(0);  // IQ 40 passes 30
    EXPECT_EQ(H::ElementState(0), 1);
    EXPECT_EQ(H::CurrentTreeLevel(), 0);
    EXPECT_EQ(firstPark.size(), 1u);  // FirstIn: the first-park notice, not OnElementUnlock
}

TEST(HangupManager, ElementUnlockNoticesAndTheParkGate) {
    ParkGame g;
    g.Start(ClearedUpTo(2));
    auto& firstPark = g.Watch<ShowFirstGoParkNoticeMessage>();
    int unlocked = 0;
    auto sub = H::OnElementUnlock().Subscribe([&] { ++unlocked; });

    g.ClearLevel(2);  // the duck's level
    EXPECT_EQ(H::ElementState(2), 1);
    EXPECT_EQ(SaveHandler::GetSystemData<States>(H::SAVE_HANGUP_ELEMENTDATA, {})[2], 1);
    EXPECT_TRUE(H::FindElementDressData("鸭子")->bElementUnlock);
    EXPECT_TRUE(H::HaveNewDress());
    ASSERT_EQ(firstPark.size(), 1u);
    EXPECT_EQ(unlocked, 0);

    // Before the park's gate level is cleared the park refuses entry: the flag stays,
    // so the next start opens the level list rather than a closed park.
    auto& notices = g.Watch<ShowNoticeMessage>();
    firstPark[0].ConfirmAction();
    EXPECT_TRUE(H::FirstIn());
    EXPECT_EQ(notices.size(), 1u);

    for (int32_t n = 3; n <= 5; ++n) g.ClearLevel(n);
    g.ClearLevel(6);  // the gate, with an element: the notice again
    ASSERT_EQ(firstPark.size(), 2u);
    firstPark[1].ConfirmAction();
    EXPECT_FALSE(H::FirstIn());
    EXPECT_EQ(unlocked, 0);
}

TEST(HangupManager, LaterUnlocksNotifyTheFinishPanel) {
    ParkGame g;
    SaveHandler::Initialize();
    SaveHandler::SetSystemData(H::SAVE_HANGUP_FIRSTIN, false, true);
    g.Start(ClearedUpTo(2));
    int unlocked = 0;
    auto sub = H::OnElementUnlock().Subscribe([&] { ++unlocked; });
    g.ClearLevel(2);
    EXPECT_EQ(unlocked, 1);
    g.ClearLevel(2);  // a second clear is not a first clear
    EXPECT_EQ(unlocked, 1);
}

TEST(HangupManager, AFestivalClearUnlocksNothingInThePark) {
    ParkGame g;
    g.Start();  // main level 2 (the duck's) is still locked: its element is 0
    auto& firstPark = g.Watch<ShowFirstGoParkNoticeMessage>();
    g.ClearFestivalLevel(2);  // festival levels carry elements in this catalogue
    ASSERT_EQ(GameManager::CurrentFestivalLevel(), 2);
    EXPECT_EQ(H::elementState(), States(10, 0));
    EXPECT_FALSE(H::FindElementDressData("鸭子")->bElementUnlock);
    EXPECT_TRUE(firstPark.empty());
    EXPECT_EQ(H::CurrentTreeLevel(), 0);
}

TEST(HangupManager, TrunkGiftsAreCollectedOnce) {
    ParkGame g;
    g.Start(ClearedUpTo(7));
    auto& keys = g.Watch<ShowGetKeyPanelMsg>();
    auto& extra = g.Watch<ShowExtraLevelSelectMsg>();
    H::SetIsMoveToTop(true);

    H::GetTreeGift(H::trunkDatas()[0]);  // key gift
    EXPECT_FALSE(H::IsMoveToTop());
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].BaseKeyCount, 1);
    H::GetTreeGift(H::trunkDatas()[0]);  // already collected: no second key
    EXPECT_EQ(keys.size(), 1u);

    H::GetTreeGift(H::trunkDatas()[1]);  // extra levels: every time, they stay reachable
    H::GetTreeGift(H::trunkDatas()[1]);
    ASSERT_EQ(extra.size(), 2u);
    EXPECT_EQ(extra[0].ExtraTrunkIndex, 0);
    H::GetTreeGift(H::trunkDatas()[2]);  // not grown yet
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_EQ(H::trunkDataState(), (States{2, 2, 0, 0}));
    EXPECT_FALSE(H::CanGetGift());
    EXPECT_EQ(SaveHandler::GetSystemData<States>(H::SAVE_HANGUP_TRUNKDATA, {}), (States{2, 2, 0, 0}));
}

TEST(HangupManager, ExtraLevelClears) {
    ParkGame g;
    g.Start(ClearedUpTo(10));
    auto& keys = g.Watch<ShowGetKeyPanelMsg>();
    int32_t treasure = GameManager::TreasureCounter();

    g.ClearExtraLevel(0, 0);  // opens the next
    EXPECT_EQ(H::ExtraLevelDataState()[0], (States{2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(GameManager::TreasureCounter(), treasure + 1);
    // A level whose successor is open already: cleared, nothing opened.
    g.ClearExtraLevel(0, 0);
    EXPECT_EQ(H::ExtraLevelDataState()[0], (States{2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(GameManager::TreasureCounter(), treasure + 1);

    for (int32_t i = 1; i < 5; ++i) g.ClearExtraLevel(0, i);
    EXPECT_TRUE(keys.empty());
    g.analytics->Clear();
    g.ClearExtraLevel(0, 5);  // the last, first time: treasure, event and two keys
    EXPECT_EQ(H::ExtraLevelDataState()[0], States(6, 2));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].BaseKeyCount, 2);
    bool event = false;
    for (const auto& e : g.analytics->Events()) event |= e.title == "第1层特殊关卡通关";
    EXPECT_TRUE(event);
    int32_t after = GameManager::TreasureCounter();
    g.ClearExtraLevel(0, 5);  // again: nothing
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_EQ(GameManager::TreasureCounter(), after);
    EXPECT_EQ(SaveHandler::GetSystemData<std::vector<States>>(H::SAVE_HANGUP_EXTRALEVELDATA, {})[0], States(6, 2));
    EXPECT_EQ(H::ExtraLevelDataState()[1], (States{1, 0, 0, 0, 0, 0}));
}

TEST(HangupManager, OutfitsOwnedWornAndNew) {
    ParkGame g;
    g.Start(ClearedUpTo(7));
    int redraws = 0;
    auto& updates = g.Watch<UpdateDressMsg>();
    auto worn = [](const char* e) {
        std::vector<bool> w;
        for (auto& d : H::FindElementDressData(e)->listDressData) w.push_back(d.bUsing);
        return w;
    };
    H::UnlockDress("鸭子", 1);
    const auto& duck = H::FindElementDressData("鸭子")->listDressData;
    EXPECT_TRUE(duck[1].bUnlock);
    EXPECT_TRUE(duck[1].bNew);
    EXPECT_EQ(worn("鸭子"), (std::vector<bool>{true, false, false}));  // owned, not put on
    H::UseDress("鸭子", 1);
    EXPECT_EQ(worn("鸭子"), (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(duck[1].bNew);
    H::UseDress("鸭子", 2);
    EXPECT_EQ(worn("鸭子"), (std::vector<bool>{false, false, true}));
    redraws = static_cast<int>(updates.size());
    EXPECT_EQ(redraws, 3);
    H::UseDress("鸭子", 7);   // no such outfit: nothing changes
    H::UseDress("河马", 0);   // no such element
    EXPECT_EQ(updates.size(), 3u);
    auto stored = SaveHandler::GetSystemData<ElementDressMap>(H::SAVE_HANGUP_DRESSDATA, {});
    EXPECT_EQ(stored.at("鸭子"), *H::FindElementDressData("鸭子"));
}

TEST(HangupManager, AGrownCatalogueKeepsTheStoredParkAndAddsTheNew) {
    testing::TempDir keep;
    // First run: eight levels, three tree levels; the duck wears outfit 2.
    {
        ParkCatalogue c;
        c.levelIQ = {10, 10, 10, 10, 10, 10, 10, 10};
        c.thresholds = {0, 30, 80};
        c.extraTrunks = 1;
        ParkGame g(c);
        platform::storage::DataFolder::Set(keep.Path());
        g.Start(ClearedUpTo(7, 8));
        H::OpenElement(2);
        H::UseDress("鸭子", 2);
        g.ClearExtraLevel(0, 0);
        EXPECT_EQ(H::CurrentTreeLevel(), 1);
    }
    // Second run: twelve levels, five tree levels.
    ParkCatalogue c;
    c.levelIQ = std::vector<int32_t>(12, 10);
    c.thresholds = {0, 30, 80, 150, 300};
    ParkGame g(c);
    platform::storage::DataFolder::Set(keep.Path());
    g.Start();
    EXPECT_EQ(H::CurrentTreeLevel(), 1);
    EXPECT_EQ(H::trunkDataState(), (States{1, 1, 0, 0, 0}));
    ASSERT_EQ(H::elementState().size(), 12u);
    EXPECT_EQ(H::ElementState(2), 2);
    EXPECT_EQ(H::ElementState(11), 0);
    ASSERT_EQ(H::ExtraLevelDataState().size(), 2u);
    EXPECT_EQ(H::ExtraLevelDataState()[0], (States{2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(H::ExtraLevelDataState()[1], (States{1, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(H::FindElementDressData("鸭子")->listDressData[2].bUsing);
    // The tree catches up at the next first clear.
    g.ClearLevel(7);
    EXPECT_EQ(H::CurrentTreeLevel(), 2);
}

TEST(HangupManager, AFailedScreenshotIsANoticeAndSendsNothing) {
    ParkGame g;
    g.Start(ClearedUpTo(7));
    auto& notices = g.Watch<ShowNoticeMessage>();
    auto& o = g.w.Create("Bar");
    auto& bar = o.AddComponent<HangupUI_New>();
    int sent = 0;
    bool completed = false;
    auto sub = bar.CaptureScreenShot().Subscribe([&](const std::filesystem::path&) { ++sent; }, [&] { completed = true; });
    g.w.Step(3);  // nothing is drawn in this world
    EXPECT_EQ(sent, 0);
    EXPECT_TRUE(completed);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].Message, HangupUI_New::NOTICE_CAPTURE_FAILED);
    EXPECT_FALSE(std::filesystem::exists(HangupUI_New::CapturePath()));
}

}  // namespace
}  // namespace pelomir
