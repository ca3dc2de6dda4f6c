// The in-game interface inside the game's own flow: the real catalogue, start-up and
// screen changes, so the clear and skip rules of the game state answer the interface.
#include <gtest/gtest.h>

#include "engine/InGameEventsHandler.h"
#include "game/GameFixture.h"
#include "park/HangupManager_New.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "sdk/SalviEventMgr.h"
#include "ui/ingame/InGameLevelFinishUiController.h"

namespace pelomir::testing {
namespace {
using namespace platform;
using GM = GameManager;

// Runs the interface against the whole game: Play saves a profile, starts the game and enters a
// level, while Enter only switches level. Both leave `ui` at that level's InGameUi object. A test
// calls Play once, then Enter for each later change of level.
struct LevelFlow : GameWorld {
    SceneObject* ui = nullptr;

    // The real catalogue with the in-game interface, in level `level` with `cleared`
    // levels before it cleared.
    void Play(int level) {
        auto setting = LoadSettingsAsset<GameSetting>(GAME_SETTING_KEY);
        ASSERT_TRUE(setting.ok()) << setting.error();
        GM::SetGameSetting(*setting);
        std::vector<int32_t> states(static_cast<size_t>(GM::TotalLevelCount()), GM::LOCKED);
        // Play(4) gives levels 0 to 3 cleared, 4 open and the rest locked. The states are saved
        // before Start() so that the game comes up with them.
        for (int i = 0; i <= level; ++i) states[static_cast<size_t>(i)] = i < level ? GM::CLEARED : GM::UNLOCKED;
        SaveHandler::SetSystemData(GM::LEVEL_DATA_TITLE, states, true);
        Start();
        world.Step(2);
        FinishSwitch();
        Enter(level);
    }
    void Enter(int level) {
        GM::EnterLevelScene(level);
        FinishSwitch();
        world.Step(2);
        // Looked up again on every entry, in the world current after the switch, so that `ui` does
        // not stay on the interface of the level just left.
        ui = Find(World::Current(), "InGameUi");
        ASSERT_NE(ui, nullptr) << "the level screen loads the in-game interface";
    }
    static SceneObject* Find(World& w, const char* name) {
        // A root can itself be the match, so its own name is tested before its descendants; the
        // first hit in root order wins.
        for (SceneObject* root : w.Roots())
            if (SceneObject* o = root->Name() == name ? root : root->FindDescendant(name)) return o;
        return nullptr;
    }
    SceneObject& At(const char* path) {
        SceneObject* o = ui->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    void Click(const char* path) { At(path).GetComponent<Button>()->Clicked().Emit(); }
};

TEST_F(LevelFlow, AClearShowsTheMarkThenTheFinishWithTheNewIQ) {
    Play(4);
    int iqBefore = HangupManager_New::IQ();
    InGameEventsHandler::OnShowLevelResult().OnNext({{360, 640, 0}, true});
    world.StepSeconds(1.05);
    EXPECT_EQ(GM::GetLevelState(4), GM::CLEARED);
    EXPECT_EQ(GM::TreasureCounter(), 1);
    EXPECT_TRUE(At("FinishPanel").ActiveSelf());
    world.StepSeconds(1.5);
    int iqAfter = HangupManager_New::IQ();
    EXPECT_EQ(iqAfter, iqBefore + GM::GetLevelInfo(4)->IQ);
    EXPECT_EQ(At("FinishPanel/Card/Player/IQ").GetComponent<Text>()->Value, "IQ " + std::to_string(iqAfter));
    // Layout 1 is left through Next1, any other through Next2, so the button has to be chosen at
    // run time.
    auto& finish = *At("FinishPanel").GetComponent<InGameLevelFinishUiController>();
    Click(finish.Layout() == 1 ? "FinishPanel/Card/Next1" : "FinishPanel/Card/Next2");
    FinishSwitch();
    EXPECT_EQ(GM::CurrentLevel(), 5);
}

TEST_F(LevelFlow, SkipCostsAVideoAndMovesOnWithoutClearing) {
    struct Case {
        const char* name;
        bool videosOn;
        bool ready;
        bool watch;
        int level;  // where the player is afterwards
        std::vector<std::string> notices;
    };
    const Case cases[] = {
        {"watched", true, true, true, 5, {}},
        {"cancelled", true, true, false, 4, {}},
        {"none ready", true, false, false, 4, {"暂无广告，请稍后重试～"}},
        {"videos off", false, true, false, 4, {"暂未开放～"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdk->SetRemoteSwitch("incentive_ad_2", c.videosOn);
        platform::DesktopSdkConfig cfg;
        cfg.rewardReady = c.ready;
        sdk->SetConfig(cfg);
        // Play would start the game a second time, so only the first row uses it. Later rows
        // return to level 4 with Enter, which also undoes the watched row's move to 5.
        if (!ui) {
            Play(4);
        } else {
            Enter(4);
        }
        notices.clear();
        Click("Bar/Skip");
        Settle();
        // A video needs both the remote switch and a ready advert: the last row has one ready and
        // still gets none.
        if (c.videosOn && c.ready) {
            ASSERT_NE(sdk->Overlay(), nullptr);
            EXPECT_EQ(sdk->Overlay()->Placement(), "skip");
            if (c.watch) {
                Watch();
            } else {
                sdk->CancelOverlay();
                Settle();
            }
        }
        FinishSwitch();
        EXPECT_EQ(GM::CurrentLevel(), c.level);
        EXPECT_EQ(notices, c.notices);
        EXPECT_EQ(GM::GetLevelState(4), GM::UNLOCKED) << "a skipped level is not cleared";
        EXPECT_EQ(GM::TreasureCounter(), 0);
        // Checked on the watched row only: level 5 stays open after it, so the later rows could
        // not tell whether they had opened it.
        if (c.watch) {
            EXPECT_EQ(GM::GetLevelState(5), GM::UNLOCKED);
        }
        world.StepSeconds(2.1);  // past the skip button's window
    }
}

TEST_F(LevelFlow, ASkipRewardAfterTheLevelWasLeftSkipsNothing) {
    Play(4);
    Click("Bar/Skip");
    Settle();
    ASSERT_NE(sdk->Overlay(), nullptr);
    // While the video plays the player goes to another level (on a phone the game runs
    // on under some adverts): the reward must not skip that one.
    Enter(2);
    Watch();
    FinishSwitch();
    // Level 3 here would mean that the reward skipped the level the player went to; level 5 open,
    // that it still skipped the one left behind.
    EXPECT_EQ(GM::CurrentLevel(), 2);
    EXPECT_EQ(GM::GetLevelState(5), GM::LOCKED);
    EXPECT_FALSE(SalviEventMgr::HasAdRewardAction());
}

TEST_F(LevelFlow, TheEighthFirstClearOpensTheChest) {
    Play(8);
    // One short of eight, so the single clear below brings the counter to 8. Play left level 8
    // open but not cleared, which makes this its first clear.
    GM::SetTreasureCounter(7);
    Enter(8);
    InGameEventsHandler::OnShowLevelResult().OnNext({{360, 640, 0}, true});
    world.StepSeconds(3.5);
    EXPECT_EQ(GM::TreasureCounter(), 8);
    EXPECT_TRUE(At("TreasurePanel").ActiveSelf());
}

}  // namespace
}  // namespace pelomir::testing
