// The park as the player meets it: the real content, the game's start-up and screen
// changes, the software renderer and the pointer event system, so taps land on what is
// drawn. With PELOMIR_PARK_SCREENS set to a folder, the tests also write screenshots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/InGameEventsHandler.h"
#include "game/GameManager.h"
#include "game/MainSceneController.h"
#include "messages/ShowGetKeyPanelMsg.h"
#include "messages/ShowNoticeMessage.h"
#include "park/HangupCourse.h"
#include "park/HangupManager_New.h"
#include "park/HangupScene.h"
#include "park/HangupUI_New.h"
#include "park/ParkMessages.h"
#include "park/ParkPanels.h"
#include "park/ParkScrollRect.h"
#include "platform/input/Input.h"
#include "platform/rx/MessageBroker.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "save/SaveHandler.h"
#include "support/RealGame.h"

namespace pelomir {
namespace {

using namespace platform;
using H = HangupManager_New;
using States = std::vector<int32_t>;

// Prepares a save in which the park is reachable, then lets the test start the game on it. Saved
// values have to be written between construction and Start, because the game reads them while
// starting.
class RealPark : public testing::RealGame {
public:
    // `cleared` first main levels cleared (the content's twelve give IQ 58).
    explicit RealPark(int32_t cleared, bool firstVisit = false, bool course = false) : RealGame("PELOMIR_PARK_SCREENS") {
        // The video outfit test closes its advert 0.3 seconds after the tap and expects that to
        // succeed, which leaves no room for a countdown.
        auto cfg = sdk->Config();
        cfg.countdownSeconds = 0;
        sdk->SetConfig(cfg);
        States levels(12, 0);
        // Cleared levels are 2, the one after them is open at 1, the rest are locked at 0. With 7
        // cleared, indexes 0 to 6 are 2 and index 7 is 1; with 12 cleared no level is left at 1.
        for (int32_t i = 0; i < 12; ++i) levels[static_cast<size_t>(i)] = i < cleared ? 2 : i == cleared ? 1 : 0;
        SaveHandler::SetSystemData(GameManager::LEVEL_DATA_TITLE, levels, true);
        // By default the first visit is over and the tour already played, so a test lands in the
        // park with neither in its way.
        SaveHandler::SetSystemData(H::SAVE_HANGUP_FIRSTIN, firstVisit, true);
        SaveHandler::SetSystemData(HangupCourse::SAVE_HANGUP_PLAYCOURSE, course, true);
        notices = broker().Messages<ShowNoticeMessage>().Subscribe([this](const ShowNoticeMessage& m) { shown.push_back(m.Message); });
        H::Link();
    }
    static rx::MessageBroker& broker() { return rx::MessageBroker::Current(); }

    // Starts the game; the first screen is the park once the player has visited it.
    void Start() {
        GameManager::onGameStart();
        w.StepSeconds(GameManager::SPLASH_SECONDS + 0.5, 0.5f);
        Settle();
    }
    void EnterPark() {
        GameManager::EnterHangupScene();
        Settle();
    }
    // Every element out of its box already (no box panel over the park).
    static void ElementsShown() {
        // State 2 means out of the box, 1 means waiting in it. Call this before Start, and note
        // that it says nothing about whether an element's level is cleared.
        SaveHandler::SetSystemData(H::SAVE_HANGUP_ELEMENTDATA, States(12, 2), true);
    }
    // Null whenever the park is not on screen, which the tests use to tell the park from a level
    // or the level list. Look it up again after a screen change instead of keeping the pointer.
    SceneObject* Scene() const {
        auto* m = MainSceneController::Instance();
        return m && m->GameCanvas ? m->GameCanvas->FindChild("ParkScene") : nullptr;
    }
    SceneObject* Ui() const { return UiObject("ParkUi"); }

    rx::Disposable notices;
    std::vector<std::string> shown;
};

// Returns the trunks in child order, which is tree level order from the ground up. The crown,
// TreeTop, hangs under the same root and is filtered out because it has no Trunk component.
std::vector<SceneObject*> Trunks(SceneObject* scene) {
    std::vector<SceneObject*> out;
    for (auto* c : RealPark::At(scene, "Viewport/Content/TrunkRoot").Children())
        if (c->GetComponent<Trunk>()) out.push_back(c);
    return out;
}

TEST(ParkScene, TheTreeGrowsTrunkByTrunkWithIQ) {
    struct Case {
        int32_t cleared;
        int32_t storedLevel;  // -1: computed at the first start
        int32_t treeLevel;
    };
    // Seven cleared levels give IQ 28, enough for tree level 1. The first case stores level 0 and
    // expects it to stay there: a stored level is kept at start, and IQ alone does not raise it.
    // The other two have no stored level, so it is computed from IQ.
    const Case cases[] = {{7, 0, 0}, {7, -1, 1}, {12, -1, 3}};
    for (const auto& c : cases) {
        RealPark g(c.cleared);
        RealPark::ElementsShown();
        if (c.storedLevel >= 0) {
            SaveHandler::SetSystemData(H::SAVE_HANGUP_TREELEVEL, c.storedLevel, true);
            // One entry is enough, since stored trunk states are padded to the catalogue's length,
            // with 0 for trunks above the stored tree level.
            SaveHandler::SetSystemData(H::SAVE_HANGUP_TRUNKDATA, States{1}, true);
        }
        g.Start();
        ASSERT_TRUE(g.Scene()) << "the park is the first screen once visited";
        EXPECT_EQ(H::CurrentTreeLevel(), c.treeLevel);
        auto trunks = Trunks(g.Scene());
        // Tree levels count from 0, so level 3 draws four trunks.
        ASSERT_EQ(trunks.size(), static_cast<size_t>(c.treeLevel + 1));
        float base = trunks[0]->GetTransform().LocalPosition().y;
        for (size_t i = 0; i < trunks.size(); ++i) {
            // Trunks stack 330 units apart, which puts trunk 3 at 990 above the first.
            EXPECT_NEAR(trunks[i]->GetTransform().LocalPosition().y - base, 330.0f * static_cast<float>(i), 0.01f) << i;
            EXPECT_EQ(trunks[i]->GetComponent<Trunk>()->trunkData.TreeLevel, static_cast<int32_t>(i));
        }
        float crown = RealPark::At(g.Scene(), "Viewport/Content/TrunkRoot/TreeTop").GetTransform().LocalPosition().y;
        EXPECT_NEAR(crown - trunks.back()->GetTransform().LocalPosition().y, 619.0f, 0.01f);
        auto* content = RealPark::At(g.Scene(), "Viewport/Content").GetComponent<RectTransform>();
        // The scrollable height grows with the tree: 2100 at level 0 and 2100 + 3 * 600 = 3900 at
        // level 3.
        EXPECT_NEAR(content->SizeDelta.y, 2100.0f + 600.0f * static_cast<float>(c.treeLevel), 0.01f);
        EXPECT_EQ(RealPark::At(g.Scene(), "Viewport/Content/IQSign/IQ").GetComponent<Text>()->GetText(),
                  "IQ:" + std::to_string(H::IQ()));
        if (c.treeLevel == 3) {
            // Bubbles rise from the pond now and then and fade away.
            auto& pond = RealPark::At(g.Scene(), "Viewport/Content/Ground/Bubbles");
            g.Settle(1.2);
            // Bubbles are read from index 1 on, so more than one child is needed before there is
            // one to look at; the newest is last.
            ASSERT_GT(pond.ChildCount(), 1u);
            auto* bubble = &pond.Child(pond.ChildCount() - 1);
            EXPECT_TRUE(bubble->ActiveSelf());
            g.Shot("park_tree");
            // A Ref turns false when its object is destroyed, where a plain pointer would be left
            // dangling after the wait.
            Ref<SceneObject> first(&pond.Child(1));
            g.Settle(5.0);
            EXPECT_FALSE(first) << "a bubble destroys itself once faded";
        }
    }
}

// Runs the same save with and without the move-to-top flag, so the scroll can be put down to the
// flag and not to the waiting gift.
TEST(ParkScene, AfterALevelUpTheParkOpensAtTheNewGift) {
    for (bool moveToTop : {false, true}) {
        RealPark g(12);
        RealPark::ElementsShown();
        // Only the topmost trunk still has a gift to collect; IQ 58 makes tree level 3, whose
        // trunk is the fourth entry.
        SaveHandler::SetSystemData(H::SAVE_HANGUP_TRUNKDATA, States{2, 2, 2, 1}, true);
        // The flag is static and would carry over from an earlier game, so both passes set it
        // explicitly before the park opens.
        H::SetIsMoveToTop(moveToTop);
        g.Start();
        g.Settle(0.6);
        auto* scroll = RealPark::At(g.Scene(), "Viewport").GetComponent<ParkScrollRect>();
        auto top = Trunks(g.Scene()).back();
        // Vertical distance between the trunk and the viewport in world space; 0 means the trunk
        // is centred.
        float fromCentre = top->GetTransform().Position().y - scroll->GetTransform().Position().y;
        if (moveToTop) {
            EXPECT_GT(scroll->VerticalNormalizedPosition(), 0.3f);
            EXPECT_NEAR(fromCentre, 0.0f, 1.0f) << "the waiting gift's trunk is centred";
            // Dragging has to work again once the automatic scroll has ended.
            EXPECT_TRUE(scroll->InputEnabled);
        } else {
            // Compared exactly, because without the flag nothing moves the park away from its
            // lower end.
            EXPECT_EQ(scroll->VerticalNormalizedPosition(), 0.0f);
        }
    }
}

// From a level to the park: the notices shown over the level lead there.
SceneObject* InLevel(const char* name) {
    auto* m = MainSceneController::Instance();
    return m && m->UiCanvas ? m->UiCanvas->FindChild(name) : nullptr;
}

// Follows one clear from the level to the park: the clear adds IQ, the tree rises from 1 to 2, the
// notice opens over the level and its button changes the screen.
TEST(ParkScene, AFirstClearThatGrowsTheTreeLeadsToThePark) {
    RealPark g(7);  // IQ 28: one threshold short of tree level 2
    RealPark::ElementsShown();
    g.Start();
    GameManager::EnterLevelScene(7);
    g.Settle(1.0);
    ASSERT_FALSE(g.Scene());
    auto* notice = InLevel("LevelUpNoticeCanvas");
    ASSERT_TRUE(notice);
    // The panel is built together with the level and stays hidden until a clear raises the tree.
    EXPECT_FALSE(RealPark::At(notice, "LevelUpNotice").ActiveSelf());
    InGameEventsHandler::OnLevelClear().OnNext({});
    g.Settle(0.5);
    EXPECT_EQ(H::CurrentTreeLevel(), 2);
    auto& panel = RealPark::At(notice, "LevelUpNotice");
    ASSERT_TRUE(panel.ActiveSelf());
    EXPECT_TRUE(LevelUpNoticePanel::active());
    EXPECT_EQ(RealPark::At(&panel, "Card/TitleText").GetComponent<Text>()->GetText(), H::CurTitile());
    EXPECT_FALSE(g.sdk->Native()) << "the finish panel's advert would cover the notice's button";
    g.Shot("park_levelup_notice");
    g.Tap(&panel, "Card/GoPark");
    g.Settle(1.5);
    ASSERT_TRUE(g.Scene()) << "the notice's button opens the park";
    // Tree level 2 means trunks 0, 1 and 2, so the new one is already drawn on arrival.
    EXPECT_EQ(Trunks(g.Scene()).size(), 3u);
}

// Covers the player who has never been in the park. Clearing index 8 unlocks the rabbit, and the
// notice's button both opens the park and ends the first visit.
TEST(ParkScene, TheFirstElementInvitesToTheParkOnceItIsOpen) {
    RealPark g(8, true);  // the gate is cleared, the rabbit's level (9) is next
    g.Start();
    ASSERT_FALSE(g.Scene()) << "before the first visit the game opens on the level list";
    GameManager::EnterLevelScene(8);
    g.Settle(1.0);
    InGameEventsHandler::OnLevelClear().OnNext({});
    g.Settle(0.5);
    auto* canvas = InLevel("ParkNoticeCanvas");
    ASSERT_TRUE(canvas);
    auto& panel = RealPark::At(canvas, "InGameParkNotice");
    ASSERT_TRUE(panel.ActiveSelf());
    // The card holds three alternative parts. An unlocked element shows Unlock and must leave the
    // other two hidden.
    EXPECT_TRUE(RealPark::At(&panel, "Card/Unlock").ActiveSelf());
    EXPECT_FALSE(RealPark::At(&panel, "Card/Grow").ActiveSelf());
    EXPECT_FALSE(RealPark::At(&panel, "Card/Go").ActiveSelf());
    EXPECT_FALSE(g.sdk->Native()) << "the finish panel's advert would cover the notice's button";
    g.Shot("park_first_notice");
    g.Tap(&panel, "Card/GoFirst");
    g.Settle(1.5);
    // The flag drops only when the park really lets the player in, which the gate level, cleared
    // before this start, allows.
    EXPECT_FALSE(H::FirstIn());
    ASSERT_TRUE(g.Scene());
    // Every element due waits in its box, the rabbit's among them.
    EXPECT_EQ(H::ElementState(8), 1);
    EXPECT_TRUE(RealPark::At(g.Ui(), "ElementOpenPanel").ActiveSelf());
}

// One dialog object serves all the elements, so a tap on the cat has to release the duck as well
// as move the bubble.
TEST(ParkScene, TappedElementsSpeakOneAtATime) {
    RealPark g(12);
    RealPark::ElementsShown();
    g.Start();
    auto* root = &RealPark::At(g.Scene(), "Viewport/Content/ElementRoot");
    auto& dialog = RealPark::At(g.Scene(), "Viewport/Content/TapDialog");
    // Element numbers follow the order of the outfit settings, not level numbers: 0 is the duck
    // and 1 the cat.
    auto* duckIdle = RealPark::At(root, "Element_0/Dress0").GetComponent<tween::TweenAnimation>();
    auto* catIdle = RealPark::At(root, "Element_1/Dress0").GetComponent<tween::TweenAnimation>();
    EXPECT_FALSE(dialog.ActiveSelf());
    g.Tap(root, "Element_0/Dress0");
    g.Settle(0.3);
    ASSERT_TRUE(dialog.ActiveSelf());
    auto said = RealPark::At(&dialog, "Text").GetComponent<Text>()->GetText();
    const auto& lines = RealPark::At(root, "Element_0").GetComponent<HangupElement>()->TapDialogTexts;
    // Either of the duck's two lines may come up, so the test accepts both.
    EXPECT_TRUE(said == lines[0].Text() || said == lines[1].Text()) << said;
    EXPECT_FALSE(duckIdle->IsPlaying());  // the duck holds still while it speaks
    // Another element takes the bubble over: the duck moves again, the cat holds still.
    g.Tap(root, "Element_1/Dress0");
    g.Settle(0.3);
    // The duck resumes at the takeover, 0.3 seconds after the cat's tap, without waiting for the
    // bubble to close.
    EXPECT_TRUE(duckIdle->IsPlaying());
    EXPECT_FALSE(catIdle->IsPlaying());
    EXPECT_TRUE(dialog.ActiveSelf());
    // Brings the time since the cat's tap to 2.5 seconds, by which the bubble must have closed and
    // the cat must move again.
    g.Settle(2.2);
    EXPECT_FALSE(dialog.ActiveSelf());
    EXPECT_TRUE(catIdle->IsPlaying());
}

// Walks one key trunk and one extra-level trunk from waiting (1) to collected (2) and checks which
// button and flag each state shows.
TEST(ParkScene, TrunkGiftsAndTheirButtons) {
    RealPark g(12);
    RealPark::ElementsShown();
    g.Start();
    auto trunks = Trunks(g.Scene());
    ASSERT_EQ(trunks.size(), 4u);
    // Looks at the whole parent chain, since a button that is active itself is still invisible
    // under an inactive parent. This local `shown` is unrelated to g.shown, which holds notice
    // texts.
    auto shown = [](SceneObject* t, const char* p) { return RealPark::At(t, p).ActiveInHierarchy(); };
    // Level 0 gives keys, level 1 opens extra trunk 0; both wait.
    EXPECT_TRUE(shown(trunks[0], "Branch/TrunkLeft/KeyGift"));
    EXPECT_FALSE(shown(trunks[0], "Branch/TrunkLeft/ExtraGift"));
    EXPECT_TRUE(shown(trunks[0], "Branch/BtnKey"));
    EXPECT_TRUE(shown(trunks[1], "Branch/TrunkLeft/ExtraGift"));
    EXPECT_TRUE(shown(trunks[1], "Branch/NewFlag1"));
    EXPECT_FALSE(shown(trunks[1], "Branch/BtnExtraLevel"));

    std::vector<ShowGetKeyPanelMsg> keys;
    auto k = RealPark::broker().Messages<ShowGetKeyPanelMsg>().Subscribe([&](const ShowGetKeyPanelMsg& m) { keys.push_back(m); });
    g.Tap(trunks[0], "Branch/BtnKey");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].BaseKeyCount, 1);
    // A collected key trunk shows no button; a collected extra trunk keeps its button.
    EXPECT_FALSE(shown(trunks[0], "Branch/BtnKey"));
    EXPECT_FALSE(shown(trunks[0], "Branch/NewFlag2"));

    // Taps land on what is drawn, so the second trunk's button has to be scrolled into view before
    // it can be hit.
    g.Scene()->GetComponent<HangupScene_new>()->ScrollToObject(&RealPark::At(trunks[1], "Branch"), {});
    g.Settle(0.6);
    g.Tap(trunks[1], "Branch/BtnExtraLevelNew");
    g.Settle(0.4);
    auto& panel = RealPark::At(g.Ui(), "ExtraLevelSelectPanel");
    EXPECT_TRUE(panel.ActiveSelf());
    // The extra levels stay reachable after the gift is taken: BtnExtraLevelNew gives way to
    // BtnExtraLevel.
    EXPECT_TRUE(shown(trunks[1], "Branch/BtnExtraLevel"));
    EXPECT_FALSE(shown(trunks[1], "Branch/NewFlag1"));
    // A new extra trunk starts as 1, 0, 0, 0, 0, 0: the first level is open but none is cleared,
    // so no cell may show its passed mark.
    for (int k2 = 1; k2 <= 6; ++k2) {
        std::string p = "Card/Level" + std::to_string(k2) + "/Passed";
        EXPECT_FALSE(RealPark::At(&panel, p.c_str()).ActiveSelf()) << k2;
    }
    g.Shot("park_extra_levels");
    g.Tap(&panel, "Card/Level2");  // locked: the level-locked notice, no switch
    ASSERT_EQ(g.shown.size(), 1u);
    EXPECT_EQ(g.shown[0], GameManager::MessageAssets()[0]->MLT.Text());
    EXPECT_FALSE(GameManager::CurrentExtraLevel());
    // The two opened gifts are 2, the two other grown trunks still wait at 1, and the six trunks
    // above tree level 3 are 0.
    EXPECT_EQ(H::trunkDataState(), (States{2, 2, 1, 1, 0, 0, 0, 0, 0, 0}));
}

TEST(ParkScene, ExtraLevelsArePlayedFromTheirTrunkAndOpenOneAnother) {
    RealPark g(12);
    RealPark::ElementsShown();
    SaveHandler::SetSystemData(H::SAVE_HANGUP_TRUNKDATA, States{2, 2, 1, 1}, true);
    g.Start();
    auto trunks = Trunks(g.Scene());
    // A collected extra-level trunk keeps its button.
    ASSERT_TRUE(RealPark::At(trunks[1], "Branch/BtnExtraLevel").ActiveInHierarchy());
    g.Scene()->GetComponent<HangupScene_new>()->ScrollToObject(&RealPark::At(trunks[1], "Branch"), {});
    g.Settle(0.6);
    g.Tap(trunks[1], "Branch/BtnExtraLevel");
    g.Settle(0.4);
    g.Tap(g.Ui(), "ExtraLevelSelectPanel/Card/Level1");
    g.Settle(1.5);
    auto at = GameManager::CurrentExtraLevel();
    ASSERT_TRUE(at);
    // Cards and template names count from 1 while the pair counts from 0, so Level1 of the first
    // trunk is (0, 0) and its template is Extra_1_1.
    EXPECT_EQ(*at, std::make_pair(0, 0));
    auto* main = MainSceneController::Instance();
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->GameCanvas->FindChild("Extra_1_1")) << "the level's template is up";
    // Its clear opens the next one; going on enters it.
    InGameEventsHandler::OnLevelClear().OnNext({});
    g.w.Step();
    EXPECT_EQ(H::ExtraLevelDataState()[0], (States{2, 1, 0, 0, 0, 0}));
    InGameEventsHandler::OnEnterNextLevel().OnNext({});
    g.Settle(1.5);
    // `at` is a copy taken before the switch and has to be read again. The controller is fetched
    // anew below for the same reason.
    at = GameManager::CurrentExtraLevel();
    ASSERT_TRUE(at);
    EXPECT_EQ(*at, std::make_pair(0, 1));
    EXPECT_TRUE(MainSceneController::Instance()->GameCanvas->FindChild("Extra_1_2"));
}

// Checks the ranking card against figures worked out here from the save and the loaded catalogue.
TEST(ParkScene, RankingShowsTheLocalFigures) {
    RealPark g(12);
    RealPark::ElementsShown();
    g.Start();
    g.Tap(g.Ui(), "MainPanel/Top/BtnRanking");
    g.Settle(0.4);
    auto* card = &RealPark::At(g.Ui(), "RankingPanel/Card");
    auto text = [&](const char* p) { return RealPark::At(card, p).GetComponent<Text>()->GetText(); };
    EXPECT_EQ(text("IQ"), "IQ:58");
    EXPECT_EQ(text("TitleText"), H::CurTitile());
    // Beaten share: (IQ / all the catalogue's IQ)^0.7, three decimals.
    int32_t total = 0;
    // Summed from the loaded setting, so the expected share follows the content when levels are
    // added or their IQ changes.
    for (const auto& l : GameManager::Setting()->LevelInfos) total += l->IQ;
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.3f%%", std::pow(58.0 / total, 0.7) * 100.0);
    EXPECT_EQ(text("Percent"), percent);
    EXPECT_EQ(text("Progress"), "12/" + std::to_string(GameManager::TotalLevelCount()));
    // The card counts tree levels from 1, so tree level 3 reads Lv.4, while the head picture below
    // keeps the index 3.
    EXPECT_EQ(text("Level"), "Lv.4");
    // The next tree level needs IQ 80, and 80 - 58 leaves 22.
    EXPECT_EQ(text("ToNextValue"), "22 IQ");
    EXPECT_EQ(RealPark::At(card, "Head/Pic").GetComponent<Image>()->Sprite, "art/park/head_3");
    g.Shot("park_ranking");
}

// Plays through the queue of two boxes and checks that the tour holds back until the last one is
// closed.
TEST(ParkScene, NewElementsWaitInTheirBoxesThenTheTourStarts) {
    RealPark g(12, false, true);
    // The duck's and the cat's elements wait; the others are out already.
    SaveHandler::SetSystemData(H::SAVE_HANGUP_ELEMENTDATA, States{0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0, 2}, true);
    g.Start();
    auto* elements = &RealPark::At(g.Scene(), "Viewport/Content/ElementRoot");
    // An element still in its box is missing from the park, so it cannot be seen or tapped before
    // it is opened.
    EXPECT_FALSE(RealPark::At(elements, "Element_0").ActiveSelf());
    EXPECT_FALSE(RealPark::At(elements, "Element_1").ActiveSelf());
    EXPECT_TRUE(RealPark::At(elements, "Element_2").ActiveSelf());
    auto& box = RealPark::At(g.Ui(), "ElementOpenPanel");
    ASSERT_TRUE(box.ActiveSelf());
    EXPECT_FALSE(RealPark::At(&box, "Stage/Ok").ActiveSelf());
    g.Shot("park_box_closed");
    g.Tap(&box, "Stage/Box");
    g.Settle(0.6);
    EXPECT_EQ(H::ElementState(2), 2);  // opened and saved first, in queue order
    // The save changes when the box is opened, before Ok is pressed, so quitting at this point
    // does not put the duck back in its box.
    EXPECT_EQ(SaveHandler::GetSystemData<States>(H::SAVE_HANGUP_ELEMENTDATA, {})[2], 2);
    EXPECT_TRUE(RealPark::At(&box, "Stage/Ok").ActiveSelf());
    g.Shot("park_box_open");
    g.Tap(&box, "Stage/Ok");
    g.Settle(0.6);
    // The duck appears in the park only after Ok; the panel then stays up for the cat.
    EXPECT_TRUE(RealPark::At(elements, "Element_0").ActiveSelf());
    auto& course = RealPark::At(g.Ui(), "Course");
    EXPECT_FALSE(course.ActiveSelf());  // one box still waits
    g.Tap(&box, "Stage/Box");
    g.Settle(0.6);
    g.Tap(&box, "Stage/Ok");
    g.Settle(0.6);
    EXPECT_EQ(H::ElementState(5), 2);
    EXPECT_TRUE(RealPark::At(elements, "Element_1").ActiveSelf());
    EXPECT_FALSE(box.ActiveSelf());
    ASSERT_TRUE(course.ActiveSelf());
    EXPECT_TRUE(RealPark::At(&course, "Steps/Step0").ActiveSelf());
    g.Shot("park_tour_start");
}

// Steps 0 to 4 move on when their button is tapped and step 5 ends the tour. A stored flag then
// keeps it from being shown again.
TEST(ParkScene, TheGuidedTourDressesTheDuckAndIsPlayedOnce) {
    RealPark g(12, false, true);
    RealPark::ElementsShown();
    g.Start();
    auto& course = RealPark::At(g.Ui(), "Course");
    RealPark::broker().Publish(ShowCourseStepMsg{-1});  // never a negative step
    RealPark::broker().Publish(ShowCourseStepMsg{99});  // nor one past the last
    EXPECT_FALSE(course.ActiveSelf());
    RealPark::broker().Publish(ShowCourseStepMsg{0});
    g.Settle(0.4);
    auto* duck = &RealPark::At(g.Scene(), "Viewport/Content/ElementRoot/Element_0");
    // Five taps leave step 5 on screen. The checks inside the loop look at what the button of the
    // step just tapped has done.
    for (int step = 0; step < 5; ++step) {
        std::string p = "Steps/Step" + std::to_string(step) + "/Card/Go";
        g.Tap(&course, p.c_str());
        g.Settle(0.4);
        if (step == 2) {
            // The duck owns and wears its second outfit, in the park too.
            EXPECT_TRUE(H::FindElementDressData("鸭子")->listDressData[1].bUsing);
            EXPECT_TRUE(RealPark::At(duck, "Dress1").ActiveSelf());
            EXPECT_FALSE(RealPark::At(duck, "Dress0").ActiveSelf());
        }
        // The button of step 3 opens the outfit panel, and that of step 4 closes it again.
        if (step == 3) {
            EXPECT_TRUE(RealPark::At(g.Ui(), "DressPanel").ActiveSelf());
            g.Shot("park_tour_outfits");
        }
    }
    EXPECT_FALSE(RealPark::At(g.Ui(), "DressPanel").ActiveSelf());
    EXPECT_TRUE(RealPark::At(&course, "Steps/Step5").ActiveSelf());
    // The last step stores the flag before its button is pressed.
    EXPECT_FALSE(SaveHandler::GetSystemData<bool>(HangupCourse::SAVE_HANGUP_PLAYCOURSE, true));
    g.Tap(&course, "Steps/Step5/Card/Go");
    EXPECT_FALSE(course.ActiveSelf());
    RealPark::broker().Publish(ShowCourseStepMsg{0});
    EXPECT_FALSE(course.ActiveSelf());
}

// Takes the duck's second outfit through its marks: Video before it is won, New once owned, Using
// once worn.
TEST(ParkScene, OutfitPanelMarksAndVideoOutfits) {
    RealPark g(12);
    RealPark::ElementsShown();
    SaveHandler::SetSystemData(H::SAVE_HAVENEWDRESS, true, true);
    g.Start();
    EXPECT_TRUE(RealPark::At(g.Ui(), "MainPanel/Bottom/BtnGoDress/NewDress").ActiveSelf());
    g.Tap(g.Ui(), "MainPanel/Bottom/BtnGoDress");
    g.Settle(0.4);
    // Opening the panel is what clears the new-outfit flag, along with the mark on the button; no
    // outfit has to be tapped.
    EXPECT_FALSE(H::HaveNewDress());
    EXPECT_FALSE(RealPark::At(g.Ui(), "MainPanel/Bottom/BtnGoDress/NewDress").ActiveSelf());
    auto& panel = RealPark::At(g.Ui(), "DressPanel");
    ASSERT_TRUE(panel.ActiveSelf());
    auto* rows = &RealPark::At(&panel, "Card/Rows");
    ASSERT_EQ(rows->ChildCount(), 4u);
    auto* duckRow = &rows->Child(0);
    // Level names count from 1, so the duck's level at index 2 is shown as 3.
    EXPECT_EQ(RealPark::At(duckRow, "Unlock").GetComponent<Text>()->GetText(), "关卡3解锁");
    auto* cells = &RealPark::At(duckRow, "Cells");
    ASSERT_EQ(cells->ChildCount(), 3u);
    auto mark = [&](size_t cell, const char* m) { return RealPark::At(&cells->Child(cell), m).ActiveSelf(); };
    EXPECT_TRUE(mark(0, "Using"));
    // The duck's level is cleared, so an outfit it does not own offers a video instead of a lock.
    EXPECT_TRUE(mark(1, "Video"));
    EXPECT_FALSE(mark(1, "Lock"));
    g.Shot("park_outfits");

    // Won by video: owned and new, not put on.
    g.Tap(cells->Child(1));
    g.Settle(0.3);
    ASSERT_TRUE(g.sdk->Overlay());
    // Closing the advert is what grants the outfit; the checks that follow need both the overlay
    // and its end.
    ASSERT_TRUE(g.sdk->CloseOverlay());
    g.Settle(0.3);
    const auto& duck = H::FindElementDressData("鸭子")->listDressData;
    EXPECT_TRUE(duck[1].bUnlock);
    EXPECT_TRUE(duck[1].bNew);
    EXPECT_FALSE(duck[1].bUsing);
    EXPECT_TRUE(mark(1, "New"));
    EXPECT_FALSE(mark(1, "Video"));
    // A second tap wears it and clears the new mark; the park's duck changes too.
    g.Tap(cells->Child(1));
    EXPECT_TRUE(duck[1].bUsing);
    // An element wears one outfit at a time, so putting on the second takes off the first.
    EXPECT_FALSE(duck[0].bUsing);
    EXPECT_TRUE(mark(1, "Using"));
    EXPECT_FALSE(mark(0, "Using"));
    EXPECT_FALSE(mark(1, "New"));
    EXPECT_TRUE(RealPark::At(g.Scene(), "Viewport/Content/ElementRoot/Element_0/Dress1").ActiveSelf());
}

TEST(ParkScene, AnElementWhoseLevelIsNotClearedIsLocked) {
    RealPark g(7);  // the rabbit (level 9) and the bird (level 12) are not cleared
    // Every element is out of its box here, yet the rabbit stays locked: the lock follows the
    // level's clear and not the box state.
    RealPark::ElementsShown();
    g.Start();
    g.Tap(g.Ui(), "MainPanel/Bottom/BtnGoDress");
    g.Settle(0.4);
    auto* rabbit = &RealPark::At(g.Ui(), "DressPanel/Card/Rows").Child(2);
    auto* cells = &RealPark::At(rabbit, "Cells");
    for (size_t i = 0; i < cells->ChildCount(); ++i) {
        EXPECT_TRUE(RealPark::At(&cells->Child(i), "Lock").ActiveSelf());
        // Even the outfit worn by default hides its Using mark while the element is locked.
        EXPECT_FALSE(RealPark::At(&cells->Child(i), "Using").ActiveSelf());
    }
    g.Tap(cells->Child(1));
    g.Settle(0.3);
    // Tapping a locked outfit starts no advert, and the check below confirms that it changes
    // nothing either.
    EXPECT_FALSE(g.sdk->Overlay());
    EXPECT_FALSE(H::FindElementDressData("兔子")->listDressData[1].bUsing);
}

TEST(ParkScene, TheCameraWritesAScreenshot) {
    RealPark g(12);
    RealPark::ElementsShown();
    g.Start();
    // The capture path is fixed, so a picture left by an earlier run would satisfy the existence
    // check by itself.
    std::filesystem::remove(HangupUI_New::CapturePath());
    g.Tap(g.Ui(), "MainPanel/Bottom/BtnCamera");
    // The picture is not written within the tap itself; a few frames have to pass before the file
    // and the notice are there.
    g.w.Step(3);
    EXPECT_TRUE(std::filesystem::exists(HangupUI_New::CapturePath()));
    ASSERT_FALSE(g.shown.empty());
    EXPECT_EQ(g.shown.back(), HangupUI_New::NOTICE_CAPTURE_SAVED);
}

}  // namespace
}  // namespace pelomir
