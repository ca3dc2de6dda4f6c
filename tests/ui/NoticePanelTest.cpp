/*
 * Drives the notice panel as a player would: notices go in through ShowNotice, world steps let the
 * panel open and close, and taps on Confirm answer them. The fixture builds one panel per test,
 * and the actions made by Note write to a shared list, so a test can compare both the text on
 * screen and the actions run so far. Nothing moves without a step, so each tap is followed by
 * Settle before the result is read.
 */
#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "language/GameLanguageManager.h"
#include "ui/CommonMessagePanelScript.h"

namespace pelomir {
namespace {

struct NoticePanel : testing::PanelWorld {
    platform::SceneObject* panel = nullptr;
    CommonMessagePanelScript* script = nullptr;
    std::vector<std::string> confirmed;
    void SetUp() override {
        PanelWorld::SetUp();
        panel = Make("templates/ui/notice_panel");
        ASSERT_NE(panel, nullptr);
        script = panel->GetComponent<CommonMessagePanelScript>();
        world.Step();
    }
    std::function<void()> Note(std::string what) {
        // Holds the fixture by pointer and the label by copy: the action may run many frames after
        // the call that made it.
        return [this, what] { confirmed.push_back(what); };
    }
    // The marker stands in for the text when the panel is off, so one comparison checks visibility
    // and message together.
    std::string Shown() { return panel->ActiveSelf() ? TextOf(panel, "Card/Message") : "(hidden)"; }
    // Long enough for one notice to close and the next to open.
    void Settle(double s = 0.8) { world.StepSeconds(s); }
};

TEST_F(NoticePanel, NoticesWaitInOrderAndEachConfirmRunsTheActionOfTheNoticeSeen) {
    EXPECT_FALSE(panel->ActiveSelf());
    ShowNotice("第一条", Note("first"));
    ShowNotice("第二条", Note("second"));
    ShowNotice("第三条");
    Settle();
    EXPECT_EQ(Shown(), "第一条");
    // Waiting() leaves out the notice on screen: three sent, one shown, two waiting.
    EXPECT_EQ(script->Waiting(), 2u);

    Tap(panel, "Card/Confirm");
    Settle();
    EXPECT_EQ(confirmed, (std::vector<std::string>{"first"}));
    EXPECT_EQ(Shown(), "第二条");
    Tap(panel, "Card/Confirm");
    Settle();
    EXPECT_EQ(confirmed, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(Shown(), "第三条");
    Tap(panel, "Card/Confirm");
    Settle();
    EXPECT_EQ(Shown(), "(hidden)");
    EXPECT_EQ(confirmed.size(), 2u);
}

TEST_F(NoticePanel, ADoubleTapOnConfirmLeavesTheNextNoticeOpenAndItsActionUnrun) {
    ShowNotice("暂无广告，请稍后重试～");
    ShowNotice("兑换成功！", Note("grant seen"));
    Settle();
    auto& in = platform::Input::Current();
    // Worked out once, so that every touch falls on the same spot whatever the panel is doing by
    // then.
    auto at = platform::ScreenPointOf(At(panel, "Card/Confirm"));
    ASSERT_TRUE(at.ok());
    // Four quick taps, two frames apart: the first closes, the others fall while the
    // panel closes and while the next one opens.
    for (int i = 0; i < 4; ++i) {
        in.BeginTouch(0, *at);
        world.Step();
        in.EndTouch(0, *at);
        world.Step(8);
    }
    Settle();
    EXPECT_EQ(Shown(), "兑换成功！");
    // The first notice has no action, so an entry here could only come from a stray tap confirming
    // the second.
    EXPECT_TRUE(confirmed.empty());
    Tap(panel, "Card/Confirm");
    Settle();
    EXPECT_EQ(confirmed, (std::vector<std::string>{"grant seen"}));
}

TEST_F(NoticePanel, TheSamePlainNoticeIsNotQueuedTwiceButNoticesWithActionsAlwaysAre) {
    for (int i = 0; i < 3; ++i) ShowNotice("暂未开放～");
    ShowNotice("暂未开放～", Note("a"));
    ShowNotice("暂未开放～", Note("b"));
    ShowNotice("暂无广告，请稍后重试～");
    ShowNotice("暂无广告，请稍后重试～");
    // Seven calls keep four notices: one plain, "a", "b" and one of the last pair. The first
    // counts as shown, which leaves three.
    EXPECT_EQ(script->Waiting(), 3u);
}

TEST_F(NoticePanel, ANoticePublishedByAConfirmActionWaitsBehindThoseAlreadyQueued) {
    // The action runs while the second notice is already queued, so its own notice has to come
    // third.
    ShowNotice("一", [] { ShowNotice("三"); });
    ShowNotice("二");
    Settle();
    Tap(panel, "Card/Confirm");
    Settle();
    EXPECT_EQ(Shown(), "二");
    Tap(panel, "Card/Confirm");
    Settle();
    EXPECT_EQ(Shown(), "三");
}

}  // namespace
}  // namespace pelomir

namespace pelomir {
namespace {

TEST_F(NoticePanel, TheGameNoticesReadInThePlayersLanguageAndOthersAsSent) {
    using L = GameLanguageManager::SupportedLanguage;
    GameLanguageManager::SetCurrentLanguage(L::English);
    ShowNotice("暂无广告，请稍后重试～");
    Settle();
    EXPECT_EQ(Shown(), "No video right now, please try again later~");
    GameLanguageManager::SetCurrentLanguage(L::Korean);
    // No step since the language changed: the open notice must be reworded at once, not at its
    // next opening.
    EXPECT_EQ(Shown(), "지금은 영상이 없어요. 잠시 후 다시 시도해 주세요~");
    Tap(panel, "Card/Confirm");
    ShowNotice("一条没有译文的通知");
    Settle();
    EXPECT_EQ(Shown(), "一条没有译文的通知");
    // The language is set by a static call and outlives the fixture, so it is put back for the
    // tests that follow.
    GameLanguageManager::SetCurrentLanguage(L::Chinese);
}

}  // namespace
}  // namespace pelomir
