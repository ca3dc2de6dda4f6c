// The hint panel: a key per hint, a video when there is no key, and what a late or
// doubled request does.
#include <gtest/gtest.h>

#include "IngameFixture.h"
#include "engine/InGameEventsHandler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "sdk/SalviEventMgr.h"
#include "ui/ingame/InGameTipPanelController.h"

namespace pelomir::testing {
namespace {
using namespace platform;

struct Hints : IngameWorld {
    InGameTipPanelController* tip = nullptr;
    Text* text = nullptr;
    SceneObject* panel = nullptr;

    void Open(int level, int keys) {
        Profile(level, keys);
        SceneObject& root = world->Create("TipRoot");
        root.SetActive(false);
        panel = &world->Create("Panel", &root);
        text = &world->Create("Text", panel).AddComponent<Text>();
        tip = &root.AddComponent<InGameTipPanelController>();
        tip->TipText = text;
        tip->Panel = panel;
        root.SetActive(true);
        world->Step();
    }
    void TapHint() {
        InGameEventsHandler::OnTipButtonClick().OnNext({});
        Settle();
    }
    std::string Hint(int level) { return GameManager::GetLevelInfo(level)->TipMessage.Text(); }
};

TEST_F(Hints, AKeyBuysOneHintAndADoubleTapBuysNothingMore) {
    Open(4, 3);
    EXPECT_FALSE(panel->ActiveSelf()) << "each level starts with the hint hidden";
    TapHint();
    ASSERT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(text->Value, Hint(4));
    EXPECT_EQ(GameManager::KeyCount(), 2);
    // A second tap while the hint is up spends nothing.
    TapHint();
    EXPECT_EQ(GameManager::KeyCount(), 2);
    // Closed and asked again, it costs again: nothing remembers a bought hint.
    panel->SetActive(false);
    TapHint();
    EXPECT_EQ(GameManager::KeyCount(), 1);
    EXPECT_EQ(EventCount("use_key"), 2u);
    EXPECT_EQ(sdk->Overlay(), nullptr);
    EXPECT_TRUE(notices.empty());
}

TEST_F(Hints, WithoutKeysAVideoPaysForTheHint) {
    struct Case {
        const char* name;
        bool videosOn;
        bool ready;
        bool watch;
        bool shown;
        std::vector<std::string> notices;
    };
    const Case cases[] = {
        {"watched", true, true, true, true, {}},
        {"cancelled", true, true, false, false, {}},
        {"none ready", true, false, false, false, {"暂无广告，请稍后重试～"}},
        {"videos off", false, true, false, false, {}},
    };
    Open(2, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        panel->SetActive(false);
        sdk->SetRemoteSwitch("incentive_ad_2", c.videosOn);
        DesktopSdkConfig cfg;
        cfg.rewardReady = c.ready;
        sdk->SetConfig(cfg);
        TapHint();
        if (c.videosOn && c.ready) {
            ASSERT_NE(sdk->Overlay(), nullptr);
            EXPECT_EQ(sdk->Overlay()->Placement(), "free");
            if (c.watch) {
                WatchVideo();
            } else {
                sdk->CancelOverlay();
                Settle();
            }
        }
        EXPECT_EQ(sdk->Overlay(), nullptr);
        EXPECT_EQ(panel->ActiveSelf(), c.shown);
        if (c.shown) {
            EXPECT_EQ(text->Value, Hint(2));
        }
        EXPECT_EQ(notices, c.notices);
        EXPECT_EQ(GameManager::KeyCount(), 0) << "a video hint costs no key";
    }
}

TEST_F(Hints, AVideoThatEndsAfterTheLevelWasLeftShowsNothing) {
    Open(2, 0);
    TapHint();
    ASSERT_NE(sdk->Overlay(), nullptr);
    // The level is left while the video plays.
    tip->Owner().Destroy();
    world->Step();
    WatchVideo();
    EXPECT_FALSE(SalviEventMgr::HasAdRewardAction());
    EXPECT_EQ(GameManager::KeyCount(), 0);
}

}  // namespace
}  // namespace pelomir::testing

namespace pelomir::testing {
namespace {

struct HintPanel : IngameWorld {};

TEST_F(HintPanel, TheHintSitsBelowTheQuestionAndClosesWithItsButton) {
    Profile(4, 2);
    OpenUi();
    platform::SceneObject& panel = Find("TipPanel");
    EXPECT_FALSE(panel.ActiveSelf());
    Click("Bar/Tip");
    world->Step();
    ASSERT_TRUE(panel.ActiveSelf());
    // The level's question lives under the bar, in the top part of the screen: the hint
    // card stays in the lower half.
    auto* rt = panel.GetComponent<platform::RectTransform>();
    rt->Refresh();
    EXPECT_GT(rt->ScreenBounds().y, 640) << "top edge, screen pixels from the top";
    Click("TipPanel/Close");
    world->StepSeconds(0.5);
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_EQ(GameManager::KeyCount(), 1);
}

}  // namespace
}  // namespace pelomir::testing
