// The level selection on a synthetic catalogue: pages of ten, the page of the current
// level, what each cell shows, the video badge, a tap's pick, the start panel once per
// run, the first start's panels one at a time and the one-answer special-level notice.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "IngameFixture.h"
#include "engine/InGameEventsHandler.h"
#include "engine/NodeController.h"
#include "events/signin/AttendanceController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "ui/PanelQueue.h"
#include "ui/selection/LevelSelection.h"

namespace pelomir::testing {
namespace {

using namespace platform;

struct SelectionWorld : IngameWorld {
    // A catalogue of n levels (every seventh with a park element): levels before
    // `current` cleared, `current` open.
    void Catalogue(int n, int current, std::vector<bool> specialOpened = {}) {
        auto setting = std::make_shared<GameSetting>();
        for (int i = 0; i < n; ++i) {
            auto info = std::make_shared<LevelInfo>();
            info->HasElement = i % 7 == 3;
            setting->LevelInfos.push_back(info);
        }
        GameManager::SetGameSetting(setting);
        std::vector<int32_t> states(static_cast<size_t>(n), GameManager::LOCKED);
        for (int i = 0; i < current && i < n; ++i) states[static_cast<size_t>(i)] = GameManager::CLEARED;
        if (current >= 0 && current < n) states[static_cast<size_t>(current)] = GameManager::UNLOCKED;
        SaveHandler::SetSystemData(GameManager::LEVEL_DATA_TITLE, states, true);
        SaveHandler::SetSystemData(GameManager::SP_LEVEL_DATA_TITLE, specialOpened, true);
        GameManager::LoadProfile();
        // The level being played, as entering it saves it.
        SaveHandler::SetSystemData<int32_t>(GameManager::LAST_LEVEL_TITLE, current, true);
    }
    SceneObject* screen = nullptr;
    void OpenScreen() {
        auto made = Instantiate("templates/ui/level_selection");
        ASSERT_TRUE(made.ok()) << made.error();
        screen = *made;
        world->StepSeconds(0.6);
    }
    LevelScrollView& Scroll() { return *screen->Find("Pages")->GetComponent<LevelScrollView>(); }
    ScrollView& Scroller() { return *screen->Find("Pages")->GetComponent<ScrollView>(); }
    // The page view showing page `index`, scrolled to at once.
    LevelCellGroupController& Page(int index) {
        Scroller().ScrollTo(index, 0);
        world->Step();
        SceneObject* cell = Scroller().CellFor(index);
        EXPECT_NE(cell, nullptr) << "page " << index;
        return *cell->GetComponent<LevelCellGroupController>();
    }
    static int ShownCells(LevelCellGroupController& page) {
        int n = 0;
        for (auto& c : page.LevelCellControllers) n += c.Get() && c->Owner().ActiveSelf();
        return n;
    }
};

TEST(LevelCells, PagesOfTenAndThePageOfALevel) {
    struct Case {
        int levels;
        size_t pages;
        size_t lastPageCells;
    };
    for (const Case& c : {Case{95, 10, 5}, Case{120, 12, 10}, Case{7, 1, 7}, Case{0, 0, 0}}) {
        std::vector<int32_t> states(static_cast<size_t>(c.levels), 1);
        auto pages = GroupLevelCells(BuildLevelCells(states, {}));
        ASSERT_EQ(pages.size(), c.pages) << c.levels;
        if (c.pages) {
            EXPECT_EQ(pages.back().Cells.size(), c.lastPageCells) << c.levels;
            EXPECT_EQ(pages.back().Cells.front().Level, static_cast<int32_t>(10 * (c.pages - 1) + 1));
        }
    }
    EXPECT_EQ(PageOfLevel(37), 3);
    EXPECT_EQ(PageOfLevel(9), 0);
    EXPECT_EQ(PageOfLevel(10), 1);
    EXPECT_EQ(PageOfLevel(-1), 0);
}

TEST(LevelCells, WhatACellIs) {
    // 0 locked, 1 open, 2 cleared: an open level with a later one open was skipped.
    auto cells = BuildLevelCells({2, 1, 1, 0, 2, 1, 1, 1, 1, 1}, {false, true, false, false, true});
    EXPECT_TRUE(cells[0].IsClear);
    EXPECT_TRUE(cells[1].IsSkipped);
    EXPECT_TRUE(cells[1].HasElement);
    EXPECT_FALSE(cells[2].IsSkipped);  // the level after it is locked
    EXPECT_FALSE(cells[3].IsUnlock);
    EXPECT_FALSE(cells[4].IsSkipped);  // cleared, not skipped
    EXPECT_TRUE(cells[9].IsSpecial);
    EXPECT_FALSE(cells[9].IsSkipped);  // the last level has nothing after it
}

TEST_F(SelectionWorld, OpensOnThePageOfTheCurrentLevelAndCountsClears) {
    for (int n : {95, 120}) {
        SCOPED_TRACE(n);
        Catalogue(n, 37);
        OpenScreen();
        EXPECT_EQ(Scroll().Items().size(), static_cast<size_t>((n + 9) / 10));
        EXPECT_EQ(Scroll().Context().SelectedIndex, 3);
        EXPECT_NEAR(Scroller().Position(), 3 * Scroller().CellExtent, 1.0f);
        EXPECT_EQ(screen->Find("Top/CounterBox/Counter")->GetComponent<Text>()->Value, "37/" + std::to_string(n));
        LevelCellGroupController& last = Page(static_cast<int>(Scroll().Items().size()) - 1);
        EXPECT_EQ(ShownCells(last), n % 10 ? n % 10 : 10);
        EXPECT_TRUE(last.BottomDecorate->ActiveSelf());
        EXPECT_FALSE(last.Line->ActiveSelf());
        LevelCellGroupController& first = Page(0);
        EXPECT_EQ(ShownCells(first), 10);
        EXPECT_FALSE(first.BottomDecorate->ActiveSelf());
        EXPECT_TRUE(first.Line->ActiveSelf());
        screen->Destroy();
        world->Step();
    }
}

TEST_F(SelectionWorld, AFirstLevelOpensOnTheFirstPage) {
    Catalogue(30, 0);
    OpenScreen();
    EXPECT_EQ(Scroll().Context().SelectedIndex, 0);
    EXPECT_NEAR(Scroller().Position(), 0.0f, 0.5f);
}

TEST_F(SelectionWorld, CellsLookLikeTheirState) {
    Catalogue(30, 12);
    SaveHandler::SetSystemData<std::vector<int32_t>>(
        GameManager::LEVEL_DATA_TITLE,
        {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true);
    GameManager::LoadProfile();
    OpenScreen();
    LevelCellGroupController& page = Page(1);  // levels 11..20
    struct Look {
        int cell;
        bool locked, open, cleared, skipped, special, element;
    };
    // Level 11 cleared with an element (hidden once cleared), 12 skipped, 13 open,
    // 14 locked, 18 locked with an element, 20 special and locked.
    for (const Look& l : {Look{0, false, false, true, false, false, false}, Look{1, false, true, false, true, false, false},
                          Look{2, false, true, false, false, false, false}, Look{3, true, false, false, false, false, false},
                          Look{7, true, false, false, false, false, true}, Look{9, true, false, false, false, true, false}}) {
        LevelCellController& c = *page.LevelCellControllers[static_cast<size_t>(l.cell)];
        SCOPED_TRACE(c.LevelText->Value);
        EXPECT_EQ(c.LevelText->Value, std::to_string(11 + l.cell));
        EXPECT_EQ(c.Locking->ActiveSelf(), l.locked);
        EXPECT_EQ(c.Unlocked->ActiveSelf(), l.open);
        EXPECT_EQ(c.Cleared->ActiveSelf(), l.cleared);
        EXPECT_EQ(c.Skipped->ActiveSelf(), l.skipped);
        EXPECT_EQ(c.Special->ActiveSelf(), l.special);
        EXPECT_EQ(c.HasElement->ActiveSelf(), l.element);
    }
}

TEST_F(SelectionWorld, TheVideoBadgeMarksOnlyASpecialLevelStillToOpen) {
    Catalogue(95, 5, {true});  // level 10 opened by video; 20 and 30 not
    OpenScreen();
    EXPECT_FALSE(Page(0).AdIcon->ActiveSelf());
    EXPECT_TRUE(Page(1).AdIcon->ActiveSelf());
    EXPECT_TRUE(Page(2).AdIcon->ActiveSelf());
    EXPECT_FALSE(Page(9).AdIcon->ActiveSelf()) << "the short last page has no special level";
}

TEST_F(SelectionWorld, PagesCycleTheirDecorationsAndAPageWithoutAnyStillFills) {
    Catalogue(40, 5);
    OpenScreen();
    for (int p = 0; p < 4; ++p) {
        LevelCellGroupController& page = Page(p);
        int shown = 0, which = -1;
        for (size_t d = 0; d < page.Decorates.size(); ++d)
            if (page.Decorates[d]->ActiveSelf()) ++shown, which = static_cast<int>(d);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(which, p % static_cast<int>(page.Decorates.size()));
    }
    LevelCellGroupController& page = Page(1);
    page.Decorates.clear();
    page.UpdateContent(Scroll().Items()[1]);
    EXPECT_EQ(ShownCells(page), 10);
}

TEST_F(SelectionWorld, ATapPicksItsLevelOnceACellIsSet) {
    Catalogue(30, 4);
    OpenScreen();
    std::vector<int32_t> picked;
    auto sub = LevelSelectionEventsHandler::OnLevelSelected().AsObservable().Subscribe([&](int32_t i) { picked.push_back(i); });
    LevelCellGroupController& page = Page(0);
    page.LevelCellControllers[4]->Owner().GetComponent<Button>()->Press();
    page.LevelCellControllers[7]->Owner().GetComponent<Button>()->Press();  // locked: the game refuses
    EXPECT_EQ(picked, (std::vector<int32_t>{4, 7}));
    SceneObject& bare = world->Create("Bare");
    bare.AddComponent<Button>();
    bare.AddComponent<LevelCellController>();
    world->Step();
    bare.GetComponent<Button>()->Press();
    EXPECT_EQ(picked.size(), 2u) << "a cell with no level set picks nothing";
}

TEST_F(SelectionWorld, TheStartPanelShowsOncePerRun) {
    StartGamePanelScript::FirstOpen() = true;
    Catalogue(30, 4);
    auto first = Instantiate("templates/ui/start_panel");
    ASSERT_TRUE(first.ok()) << first.error();
    world->Step();
    EXPECT_TRUE((*first)->ActiveSelf());
    (*first)->Destroy();
    auto second = Instantiate("templates/ui/start_panel");
    ASSERT_TRUE(second.ok()) << second.error();
    world->Step();
    EXPECT_FALSE((*second)->ActiveSelf());
}

TEST_F(SelectionWorld, TheFirstStartsPanelsComeOneAtATimeAndNoneIsLost) {
    StartGamePanelScript::FirstOpen() = true;
    AttendanceController::SetAutoShow(true);
    Catalogue(30, 0);
    GameManager::TryGetTime();  // a sign-in is due once the clock is known
    for (int i = 0; i < 50 && !GameManager::ClockReady(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Settle(1);
    }
    ASSERT_TRUE(GameManager::CanSignup());
    // The selection screen's own templates, in the catalogue's order.
    std::vector<Ref<SceneObject>> made;
    auto open = [&] {
        made.clear();
        for (const char* key : {"templates/ui/level_selection", "templates/ui/start_panel", "templates/festival/festival_notice",
                                "templates/ui/signin_panel"}) {
            auto m = Instantiate(key);
            ASSERT_TRUE(m.ok()) << m.error();
            made.emplace_back(*m);
        }
        world->Step();
    };
    auto panel = [&](size_t i) -> SceneObject& { return i == 2 ? *made[2]->FindChild("FestivalNotice") : *made[i]; };
    auto up = [&] {
        std::string s;
        for (size_t i : {1, 2, 3})
            if (panel(i).ActiveSelf()) s += (s.empty() ? "" : "+") + panel(i).Name();
        return s;
    };
    auto press = [&](size_t i, const char* path) { panel(i).Find(path)->GetComponent<Button>()->Press(); };

    open();
    EXPECT_EQ(up(), "FestivalNotice");
    press(2, "Card/Close");  // closed without going to the festival
    world->StepSeconds(0.1);
    EXPECT_EQ(up(), "FestivalNotice") << "closing";
    world->StepSeconds(0.6);
    EXPECT_EQ(up(), "SignIn");
    // The screen is left while the sign-in is up: the start panel, not seen yet, comes
    // on the next visit; the notice (once ever) and the sign-in (once per run) do not.
    for (auto& m : made) m->Destroy();
    world->Step(2);
    open();
    EXPECT_EQ(up(), "StartPanel");
    EXPECT_EQ(GameManager::SignupCount(), 0);
    // Everything seen: a third visit in the same run shows nothing by itself.
    for (auto& m : made) m->Destroy();
    world->Step(2);
    open();
    world->StepSeconds(0.5);
    EXPECT_EQ(up(), "");
    EXPECT_EQ(PanelQueue::WaitingCount(), 0u);
}

TEST_F(SelectionWorld, TheSpecialNoticeTakesOneAnswerPerShowing) {
    Catalogue(30, 8);  // the level after the current one is special and not opened
    auto made = Instantiate("templates/ui/sp_level_notice");
    ASSERT_TRUE(made.ok()) << made.error();
    SceneObject* panel = *made;
    world->Step();
    EXPECT_FALSE(panel->ActiveSelf());
    auto announce = [] {
        rx::MessageBroker::Current().Publish(NodeController::NodeSignal{GameManager::SHOW_ENTER_SP_LEVEL_NOTICE_NCID, true,
                                                                    NodeController::NodeSignal::Type::Complete});
    };
    announce();
    world->StepSeconds(0.4);  // opened
    auto& notice = *panel->GetComponent<SPLevelNoticePanelController>();
    EXPECT_TRUE(notice.Showing());
    notice.Yes->Press();
    notice.No->Press();  // the other answer while it closes: nothing
    notice.Yes->Press();
    world->StepSeconds(0.5);
    Settle(6);
    EXPECT_FALSE(panel->ActiveSelf());
    ASSERT_NE(sdk->Overlay(), nullptr) << "yes opens the special level behind a video";
    EXPECT_EQ(SaveHandler::GetSystemData<int32_t>(GameManager::LAST_LEVEL_TITLE, -1), 8) << "no skip past it as well";
    EXPECT_TRUE(sdk->CancelOverlay());
    Settle();
    announce();  // shown again: answerable again
    world->StepSeconds(0.4);
    EXPECT_TRUE(notice.Showing());
}

}  // namespace
}  // namespace pelomir::testing
