// The in-game bar: keys, the head block, the chest gauge, the level number, and what
// each button reports and raises.
#include <gtest/gtest.h>

#include "IngameFixture.h"
#include "engine/InGameEventsHandler.h"
#include "park/HangupManager_New.h"
#include "park/ParkMessages.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/ShowShopPanel.h"
#include "ui/ingame/InGameLevelDescriptionUiScript.h"
#include "blocks/misc/LevelRebuild.h"
#include "engine/LevelFinishAction.h"

namespace pelomir::testing {
namespace {
using namespace platform;

// Counts what the bar's buttons raise. The counters are declared before `subs`, so they outlive
// the subscriptions that hold references to them.
struct Bar : IngameWorld {
    int resets = 0, returns = 0, tips = 0, skips = 0, rankings = 0, shops = 0;
    std::vector<rx::Disposable> subs;
    void Watch() {
        // Makes an observer that bumps the counter it is given. The two broker messages need their
        // own lambdas because their argument is not rx::Unit.
        auto count = [this](int& n) { return [&n](const rx::Unit&) { ++n; }; };
        subs.push_back(InGameEventsHandler::OnReset().AsObservable().Subscribe(count(resets)));
        subs.push_back(InGameEventsHandler::OnReturnButtonClick_Main().AsObservable().Subscribe(count(returns)));
        subs.push_back(InGameEventsHandler::OnTipButtonClick().AsObservable().Subscribe(count(tips)));
        subs.push_back(InGameEventsHandler::OnLevelSkip().AsObservable().Subscribe(count(skips)));
        subs.push_back(rx::MessageBroker::Current().Messages<ShowRankingPanelMsg>().Subscribe(
            [this](const ShowRankingPanelMsg&) { ++rankings; }));
        subs.push_back(rx::MessageBroker::Current().Messages<ShowShopPanel>().Subscribe([this](const ShowShopPanel&) { ++shops; }));
    }
    std::string KeyText() { return Get<Text>("Bar/Keys/Count").Value; }
};

// The text must follow both a loss and a gain without the bar being reopened: 3 - 1 = 2, then 2 +
// 4 = 6.
TEST_F(Bar, TheKeyTextAlwaysShowsTheStoredCount) {
    Profile(3, 3);
    OpenUi();
    EXPECT_EQ(KeyText(), "X3");
    GameManager::ChangeKeyCount("查看提示", -1);
    EXPECT_EQ(KeyText(), "X2");
    // Keys won elsewhere while the level is open show at once.
    GameManager::ChangeKeyCount("宝箱", 4);
    EXPECT_EQ(KeyText(), "X6");
}

TEST_F(Bar, EachButtonReportsThenActs) {
    Profile(3, 1);
    OpenUi();
    Watch();
    // Drops the events reported while opening, so the list below starts with the first click.
    analytics->Clear();
    Click("Bar/Return");
    Click("Bar/Reset");
    Click("Bar/Tip");
    Click("Bar/Skip");
    Click("Bar/Head");
    Click("Bar/Keys/AddKey");
    std::vector<std::string> titles;
    // Other events may come in between; only titles with the bar's prefix are compared, in click
    // order.
    for (auto& e : analytics->Events())
        if (e.title.starts_with("游戏界面_")) titles.push_back(e.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"游戏界面_返回按钮", "游戏界面_重置按钮", "游戏界面_提示按钮", "游戏界面_跳过按钮",
                                                "游戏界面_称号按钮", "游戏界面_加号按钮"}));
    EXPECT_EQ((std::vector<int>{returns, resets, tips, skips, rankings, shops}), (std::vector<int>{1, 1, 1, 1, 1, 1}));
}

TEST_F(Bar, OnlyTheFirstSkipTapInTwoSecondsCounts) {
    struct Case {
        double gap;
        int skips;
    };
    // 1.5 s falls inside the two-second window, so the second tap is dropped; 2.5 s falls outside
    // and both count. Each gap gets a newly opened interface.
    for (Case c : {Case{1.5, 1}, Case{2.5, 2}}) {
        SCOPED_TRACE(c.gap);
        Profile(3, 0);
        OpenUi();
        skips = 0;
        Watch();
        analytics->Clear();
        Click("Bar/Skip");
        world->StepSeconds(c.gap);
        Click("Bar/Skip");
        EXPECT_EQ(skips, c.skips);
        EXPECT_EQ(EventCount("游戏界面_跳过按钮"), static_cast<size_t>(c.skips)) << "a dropped tap is not reported either";
        ui->Destroy();
        // Ends this round's subscriptions. Left in place they would add to the same counter, and
        // each skip in the next round would count twice.
        subs.clear();
        world->Step();
    }
}

TEST_F(Bar, SkipIsOfferedExceptInTheSeventhLevel) {
    // Levels are numbered from 0, so the seventh is 6; 5 and 7 check its neighbours on both sides.
    for (int level : {5, 6, 7}) {
        SCOPED_TRACE(level);
        Profile(level, 0);
        OpenUi();
        EXPECT_EQ(Find("Bar/Skip").ActiveSelf(), level != 6);
        ui->Destroy();
        world->Step();
    }
}

TEST_F(Bar, HeadBlockAndChestGaugeShowTheProfile) {
    Profile(4, 0);
    GameManager::SetTreasureCounter(3);
    OpenUi();
    // The gauge counts in eighths: 3 / 8 = 0.375.
    EXPECT_FLOAT_EQ(Get<Image>("Bar/ChestBar/Fill").FillAmount, 0.375f);
    EXPECT_EQ(Get<Text>("Bar/Title").Value, HangupManager_New::CurTitile());
    EXPECT_FLOAT_EQ(Get<Image>("Bar/IQBar/Fill").FillAmount, HangupManager_New::PercentIQToLevelUp());
    EXPECT_EQ(Get<Image>("Bar/Head/Picture").Sprite, HangupManager_New::CurPlayerHeadSprite());
}

TEST_F(Bar, TheLevelNumberIsDrawnInDigitsThatFitIt) {
    Profile(4, 0);
    OpenUi();
    auto& title = *ui->GetComponent<InGameLevelDescriptionUiScript>();
    EXPECT_TRUE(Find("LevelTitle/Number").ActiveSelf());
    EXPECT_EQ(Get<Text>("LevelTitle/Question").Value, GameManager::GetLevelInfo(4)->InGameDescription.Text());
    // Reads the number back from the picture names: the last character of each active image's
    // sprite is its digit. Inactive images are skipped, since a shorter number may leave spare
    // ones in the row.
    auto shown = [&] {
        std::string s;
        for (auto& r : title.imgs) {
            Image* img = r.Get();
            if (img && img->Owner().ActiveSelf()) s += img->Sprite.back();
        }
        return s;
    };
    // Level 4 is shown as 5, because the number drawn counts from one.
    EXPECT_EQ(shown(), "5");
    // A number longer than the authored row grows it rather than cutting digits.
    title.ShowNumber(123);
    EXPECT_EQ(shown(), "123");
    title.ShowNumber(1024);
    EXPECT_EQ(shown(), "1024");
    EXPECT_EQ(title.imgs.size(), 4u);
    // Going from four digits to one checks that the rest of 1024 does not stay visible.
    title.ShowNumber(7);
    EXPECT_EQ(shown(), "7");
    // Laid out left to right without overlapping.
    title.ShowNumber(88);
    auto* a = title.imgs[0].Get()->Owner().GetComponent<RectTransform>();
    auto* b = title.imgs[1].Get()->Owner().GetComponent<RectTransform>();
    // Positions are taken as centres: the first digit's right edge must not pass the second's left
    // edge, with 0.01 allowed for rounding.
    EXPECT_LT(a->AnchoredPosition.x + a->SizeDelta.x / 2, b->AnchoredPosition.x - b->SizeDelta.x / 2 + 0.01f);
}

}  // namespace
}  // namespace pelomir::testing

namespace pelomir::testing {
namespace {

// Both clicks raise the reset event, but the rebuild callback runs only while the scene has no
// ResetSetup, so the second click takes resets to 2 and leaves rebuilds at 1.
TEST_F(Bar, ResetRebuildsALevelThatHasNoResetNodesOfItsOwn) {
    Profile(3, 0);
    OpenUi();
    int rebuilds = 0, resets = 0;
    auto builder = LevelRebuild::InstallStandalone([&rebuilds] { ++rebuilds; });
    auto sub = InGameEventsHandler::OnReset().AsObservable().Subscribe([&resets](const platform::rx::Unit&) { ++resets; });
    Click("Bar/Reset");
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(rebuilds, 1);
    // A level with a reset node decides for itself.
    auto& level = world->Create("Level");
    level.AddComponent<ResetSetup>();
    Click("Bar/Reset");
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(rebuilds, 1);
}

}  // namespace
}  // namespace pelomir::testing
