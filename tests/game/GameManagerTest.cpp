// The profile and its rules: level states, clears, skips, special levels, keys,
// sign-in, interstitial pacing and the clock.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/InGameEventsHandler.h"
#include "engine/NodeController.h"
#include "game/GameFixture.h"
#include "platform/core/Random.h"
#include "platform/device/DeviceInfo.h"
#include "platform/threading/Worker.h"
#include "sdk/SalviEventMgr.h"
#include "sdk/VorkanSdk.h"

namespace pelomir::testing {
namespace {

using GM = GameManager;

// Records the first clears and key changes that GameManager announces. The handlers capture this,
// so their subscriptions are kept in subs, which goes away with the fixture and before the vectors
// they write to.
struct GameManagerTest : GameWorld {
    std::vector<int32_t> firstClears, keyChanges;
    platform::rx::CompositeDisposable subs;

    void SetUp() override {
        GameWorld::SetUp();
        GM::OnLevelFirstClear().Subscribe([this](const int32_t& n) { firstClears.push_back(n); }).AddTo(subs);
        GM::OnKeyCountChange().Subscribe([this](const int32_t& n) { keyChanges.push_back(n); }).AddTo(subs);
    }
    // Rules subscribed, profile loaded, no screens.
    void Started(int levels) {
        // The catalogue must be set before the start, because the profile is fitted to its length.
        // The assertion below ends this helper but not the calling test.
        GM::SetGameSetting(MakeCatalogue(levels));
        Start();
        world.Step(2);
        ASSERT_TRUE(GM::InitDone());
    }
    // Where the player is, as entering a level leaves it (no screen change needed).
    void At(int32_t level) {
        // Writes the stored level and nothing else, so no level is announced as entered; -1 means
        // no level. Loading the profile resets this value, so call At after SetStates, not before.
        SaveHandler::SetSystemData<int32_t>(GM::LAST_LEVEL_TITLE, level, true);
    }
    // States are 0 for locked, 1 for open and 2 for cleared. The list may be shorter than the
    // catalogue: the load pads it with locked levels, so {2, 1, 0, 0} becomes 30 states in a
    // catalogue of 30.
    void SetStates(std::vector<int32_t> states) {
        SaveHandler::SetSystemData(GM::LEVEL_DATA_TITLE, states, true);
        GM::LoadProfile();
    }
};

// The current level is the highest index whose state is not 0. In {2, 2, 1, 0, 1, 0} that is 4,
// despite the locked level before it; 120 cleared levels cut to 100 give 99, and no reached level
// gives -1.
TEST_F(GameManagerTest, ProfileLoadFitsTheSavedStatesToTheCatalogue) {
    struct Case {
        const char* name;
        std::optional<std::vector<int32_t>> saved;
        size_t expectLength;
        int32_t expectCurrent;
        std::vector<int32_t> expectHead;
    } cases[] = {
        {"first start", std::nullopt, 100, 0, {1, 0, 0}},
        {"longer save is cut", std::vector<int32_t>(120, 2), 100, 99, {2, 2, 2}},
        {"shorter save is padded with locked levels", std::vector<int32_t>(80, 2), 100, 79, {2, 2, 2}},
        {"current is the last level reached", std::vector<int32_t>{2, 2, 1, 0, 1, 0}, 100, 4, {2, 2, 1, 0, 1, 0, 0}},
        {"nothing reached", std::vector<int32_t>{0, 0}, 100, -1, {0, 0, 0}},
    };
    GM::SetGameSetting(MakeCatalogue(100));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A first start is played as an empty saved list, and the load then opens level 0. A saved
        // list of zeros is different: it is kept as it is and opens nothing.
        if (c.saved)
            SaveHandler::SetSystemData(GM::LEVEL_DATA_TITLE, *c.saved, true);
        else
            SaveHandler::SetSystemData(GM::LEVEL_DATA_TITLE, std::vector<int32_t>{}, true);
        // A level is stored beforehand so that the final check shows the load itself resetting it
        // to -1.
        At(5);
        GM::LoadProfile();
        auto states = GM::CurrentLevelClearState();
        ASSERT_EQ(states.size(), c.expectLength);
        EXPECT_EQ(std::vector<int32_t>(states.begin(), states.begin() + c.expectHead.size()), c.expectHead);
        // Index 80 is the first one the 80 saved states do not cover.
        if (c.saved && c.saved->size() == 80) {
            EXPECT_EQ(states[80], 0);
        }
        EXPECT_EQ(GM::CurrentLevel(), c.expectCurrent);
        // The player is in no level after start-up.
        EXPECT_EQ(GM::CurrentMainLineLevel(), -1);
    }
}

// Clearing level 8 opens both 9, which is special, and 10, so the player can go on without the
// special level. A repeated clear still opens the next level but gives no treasure and no
// first-clear signal.
TEST_F(GameManagerTest, ClearUnlocksCountsTreasureAndReportsFirstClearsOnly) {
    Started(30);
    struct Case {
        const char* name;
        std::vector<int32_t> before;
        int32_t level;
        std::vector<int32_t> after;  // states 0.. of the first levels
        int treasureGain;
        bool firstClear;
    } cases[] = {
        {"an open level", {1, 0, 0, 0}, 0, {2, 1, 0, 0}, 1, true},
        {"before a special level: the one after it opens too", {2, 2, 2, 2, 2, 2, 2, 2, 1}, 8, {2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 0}, 1, true},
        {"again: no treasure, no first clear, the next still opens", {2, 0, 0}, 0, {2, 1, 0}, 0, false},
        {"a locked level (skipped to by a special slot)", {2, 2, 0, 0}, 2, {2, 2, 2, 1}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetStates(c.before);
        At(c.level);
        // Treasure adds up from case to case, so each case measures its own gain.
        int32_t treasure = GM::TreasureCounter();
        firstClears.clear();
        InGameEventsHandler::OnLevelClear().OnNext({});
        auto states = GM::CurrentLevelClearState();
        EXPECT_EQ(std::vector<int32_t>(states.begin(), states.begin() + c.after.size()), c.after);
        EXPECT_EQ(GM::TreasureCounter() - treasure, c.treasureGain);
        EXPECT_EQ(firstClears, c.firstClear ? std::vector<int32_t>{c.level} : std::vector<int32_t>{});
        // Stored at once: a restart keeps it.
        EXPECT_EQ(SaveHandler::GetSystemData<std::vector<int32_t>>(GM::LEVEL_DATA_TITLE, {}), states);
    }
    // Analytics are not cleared between the cases, so the total shows that the repeated clear was
    // reported too, although it was not a first clear.
    EXPECT_EQ(EventCount("完成关卡"), std::size(cases));
}

// With -1 stored there is no level to credit, so the states, signals, treasure and analytics must
// all stay unchanged.
TEST_F(GameManagerTest, AClearWithNoMainLineLevelIsIgnored) {
    Started(5);
    At(-1);
    auto before = GM::CurrentLevelClearState();
    InGameEventsHandler::OnLevelClear().OnNext({});
    EXPECT_EQ(GM::CurrentLevelClearState(), before);
    EXPECT_TRUE(firstClears.empty());
    EXPECT_EQ(GM::TreasureCounter(), 0);
    EXPECT_EQ(EventCount("完成关卡"), 0u);
}

TEST_F(GameManagerTest, KeysChangeOnlyThroughChangeKeyCount) {
    Started(3);
    struct Case {
        int32_t diff;
        const char* title;  // nullptr: no event
        const char* count;
    } cases[] = {{3, "get_key", "3"}, {-3, "use_key", "-3"}, {0, nullptr, nullptr}, {-5, "use_key", "-5"}};
    // The running total goes 3, 0, 0, -5, and after each change both the live count and the saved
    // one must match it.
    int32_t expect = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diff);
        // Clearing here leaves only this case's events to inspect.
        analytics->Clear();
        GM::ChangeKeyCount("测试", c.diff);
        expect += c.diff;
        EXPECT_EQ(GM::KeyCount(), expect);
        EXPECT_EQ(SaveHandler::GetSystemData<int32_t>(GM::KEY_COUNT_TITLE, 0), expect);
        auto events = analytics->Events();
        if (!c.title) {
            EXPECT_TRUE(events.empty());
        } else {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].title, c.title);
            EXPECT_EQ(events[0].params, (platform::AnalyticsParams{{"location", "测试"}, {"count", c.count}}));
        }
    }
    // No lower bound: the callers guard the count.
    EXPECT_EQ(GM::KeyCount(), -5);
    // A change of 0 sends no analytics event but still notifies the subscribers, hence the 0 in
    // this list.
    EXPECT_EQ(keyChanges, (std::vector<int32_t>{3, -3, 0, -5}));
}

// Skipping level 1 opens level 2 but leaves level 1 at 1, open and not cleared. It can therefore
// still be cleared later for its treasure and first-clear signal.
TEST_F(GameManagerTest, SkipWithAVideoOpensTheNextLevelAndLeavesTheSkippedOne) {
    Started(30);
    SetStates({2, 1, 0, 0});
    At(1);
    std::vector<int32_t> entered;
    GM::OnEnterLevel().Subscribe([&](const int32_t& n) { entered.push_back(n); }).AddTo(subs);
    InGameEventsHandler::OnLevelSkip().OnNext({});
    // Settle gives the video time to appear; Watch then lets it run and closes it, and fails if
    // none is showing.
    Settle();
    Watch();
    auto states = GM::CurrentLevelClearState();
    EXPECT_EQ(std::vector<int32_t>(states.begin(), states.begin() + 4), (std::vector<int32_t>{2, 1, 1, 0}));
    EXPECT_EQ(GM::TreasureCounter(), 0);
    EXPECT_TRUE(firstClears.empty());
    // The next-level rule ran: the level after the skipped one is entered.
    EXPECT_EQ(entered, (std::vector<int32_t>{2}));
}

// A special level needs two things: an open state and an unlock flag kept in a separate list. Here
// the flag is missing at first, so the player is offered a choice, which the test plays both ways:
// passing over the level, then unlocking it with a video.
TEST_F(GameManagerTest, SpecialLevelsAreUnlockedByVideoAndCanBePassedOver) {
    Started(30);
    std::vector<int32_t> states(30, 0);
    for (int i = 0; i < 9; ++i) states[i] = 2;
    // Both are open, just as clearing level 8 leaves them.
    states[9] = states[10] = 1;
    SetStates(states);
    // The state of level 9 is already 1, so this shows that an open state alone does not unlock
    // it.
    EXPECT_FALSE(GM::IsSPLevelUnlocked(9));
    EXPECT_FALSE(GM::IsSPLevelUnlocked(8));  // not special at all
    // Next from level 8: the special level is locked, so the notice panel's node signal.
    int signals = 0;
    platform::rx::MessageBroker::Current()
        .Messages<NodeController::NodeSignal>()
        .Subscribe([&](const NodeController::NodeSignal& s) {
            // Adds 1 only if the id, the completion flag and the signal type all match, so other
            // node signals do not disturb the count.
            signals += s.Id == GM::SHOW_ENTER_SP_LEVEL_NOTICE_NCID && s.IsComplete &&
                       s.SignalType == NodeController::NodeSignal::Type::Complete;
        })
        .AddTo(subs);
    std::vector<int32_t> entered;
    GM::OnEnterLevel().Subscribe([&](const int32_t& n) { entered.push_back(n); }).AddTo(subs);
    At(8);
    InGameEventsHandler::OnEnterNextLevel().OnNext({});
    EXPECT_EQ(signals, 1);
    // Passing over it enters level 10; the special level stays as it was.
    GM::SkipSpLevel();
    EXPECT_EQ(entered, (std::vector<int32_t>{10}));
    EXPECT_EQ(GM::GetLevelState(9), 1);
    // Passing over the level started a screen change, which has to end before the next entry is
    // tried.
    FinishSwitch();
    // Entering it takes a video; the flag is saved.
    At(8);
    // The player is put back on level 8 first, because passing over the special level had entered
    // level 10.
    GM::EnterSpLevel();
    Settle();
    Watch();
    world.StepSeconds(0.3);  // the fade-out before the change
    EXPECT_TRUE(GM::IsSPLevelUnlocked(9));
    // The list holds one flag per special level, not per level: level 9 uses flag 0. Level 19
    // would need flag 1, which this list does not have.
    EXPECT_EQ(SaveHandler::GetSystemData<std::vector<bool>>(GM::SP_LEVEL_DATA_TITLE, {}), std::vector<bool>{true});
    EXPECT_EQ(entered, (std::vector<int32_t>{10, 9}));
    // With fewer flags than its slot needs, a later special level is locked whatever
    // the flags say.
    EXPECT_FALSE(GM::IsSPLevelUnlocked(19));
}

// Nine levels end at index 8, so there is nothing to go on to. Both routes are tried, the
// next-level event and the direct call.
TEST_F(GameManagerTest, NoSpecialLevelVideoIsOfferedForALevelThatDoesNotExist) {
    Started(9);  // index 9 would be special, but the catalogue ends before it
    SetStates(std::vector<int32_t>(9, 2));
    At(8);
    int signals = 0;
    platform::rx::MessageBroker::Current()
        .Messages<NodeController::NodeSignal>()
        .Subscribe([&](const NodeController::NodeSignal&) { ++signals; })
        .AddTo(subs);
    InGameEventsHandler::OnEnterNextLevel().OnNext({});
    GM::EnterSpLevel();
    Settle();
    // This subscription has no filter, so 0 means that no node signal of any kind was sent.
    EXPECT_EQ(signals, 0);
    EXPECT_EQ(sdk->Overlay(), nullptr);
}

// An interstitial needs both an earned counter and enough time since the last one. Showing one
// costs 1 from the counter, so 2 becomes 1 and 1.5 becomes 0.5; a refused one costs nothing. The
// order of the cases matters, because the third one measures its 30 seconds from the interstitial
// shown in the second.
TEST_F(GameManagerTest, InterstitialPacing) {
    Started(20);
    // In order: each case waits from the last interstitial shown (none: the start).
    struct Case {
        const char* name;
        float counter;
        double secondsSinceLast;
        bool shown;
        float counterAfter;
    } cases[] = {
        {"none earned", 0, 100, false, 0},
        {"earned, a minute after the start", 2, 61, true, 1},
        {"earned, but the last one was 30 s ago", 2, 30, false, 2},
        {"earned, a minute after the last", 1.5f, 61, true, 0.5f},
    };
    At(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GM::SetAdCounter(c.counter);
        while (world.GetTime().RealtimeSinceStartup() < GM::LastAdTime() + c.secondsSinceLast) world.Step(1, 0.5f);
        // Drops the events of earlier cases and of the wait, so the count below belongs to this
        // reset.
        analytics->Clear();
        InGameEventsHandler::OnReset().OnNext({});
        Settle();
        EXPECT_EQ(EventCount("展示插屏视频"), c.shown ? 1u : 0u);
        EXPECT_FLOAT_EQ(GM::AdCounter(), c.counterAfter);
        // An interstitial left open would still cover the screen in the next case.
        if (sdk->Overlay()) sdk->CancelOverlay();
        Settle();
    }
}

// Before any interstitial has been shown, the time is measured from the start. The refused request
// leaves all 3 earned ones in place.
TEST_F(GameManagerTest, NoInterstitialInTheFirstMinute) {
    Started(20);
    GM::SetAdCounter(3);
    world.StepSeconds(30);
    InGameEventsHandler::OnReset().OnNext({});
    Settle();
    EXPECT_EQ(EventCount("展示插屏视频"), 0u);
    EXPECT_EQ(GM::AdCounter(), 3);
}

// The limit is the level's index: 9 earns nothing and 10 earns one. The counter rises during the
// call itself, since it is read before any further step.
TEST_F(GameManagerTest, EnteringLevelTenOrLaterEarnsAnInterstitial) {
    Started(20);
    GM::EnterLevelScene(9);
    EXPECT_EQ(GM::AdCounter(), 0);
    FinishSwitch();
    GM::EnterLevelScene(10);
    EXPECT_EQ(GM::AdCounter(), 1);
}

// ---- clock and sign-in ----

struct SignInTest : GameManagerTest {
    // 2026-03-10 23:59:00 UTC (the tests run in UTC).
    static constexpr int64_t LATE = 1773187140;

    // The device clock must be set before the start, which takes its snapshot of the time. That
    // work runs on the worker, so the helper waits for it to go idle and then steps the world
    // before expecting the clock to be ready.
    void StartAt(int64_t unixSeconds) {
        platform::DeviceInfo::Current().SetUtcNowMs(unixSeconds * 1000);
        Started(5);
        platform::Worker::Current().WaitIdle();
        world.Step(2);
        ASSERT_TRUE(GM::ClockReady());
    }
};

// Until the clock is ready the time stamp is the largest 64-bit value. Date arithmetic on it could
// overflow, so the waiting time must come back as 0 and a sign-in must grant nothing.
TEST_F(SignInTest, BeforeTheClockIsReadyNothingCanBeSignedAndNothingOverflows) {
    GM::SetGameSetting(MakeCatalogue(5));
    EXPECT_EQ(GM::CurrentTimeStamp(), std::numeric_limits<int64_t>::max());
    EXPECT_FALSE(GM::CanSignup());
    EXPECT_EQ(GM::GetSignUpDateDiff(), 0.0);
    GM::LoadProfile();
    GM::SignUp();
    EXPECT_EQ(GM::KeyCount(), 0);
}

// The device clock jumps by 30 days, yet the time stamp advances by just the 10 seconds played. It
// follows the snapshot plus the running time, so moving the phone's clock during a run gains
// nothing.
TEST_F(SignInTest, TheSnapshotIgnoresLaterChangesOfTheDeviceClock) {
    StartAt(LATE);
    int64_t t0 = GM::CurrentTimeStamp();
    EXPECT_NEAR(static_cast<double>(t0), static_cast<double>(LATE), 1);
    platform::DeviceInfo::Current().SetUtcNowMs((LATE + 86400 * 30) * 1000);  // the player moves the clock
    world.StepSeconds(10);
    EXPECT_NEAR(static_cast<double>(GM::CurrentTimeStamp() - t0), 10, 1);
}

// Days are counted by calendar date, not by 24 hours. The start at 23:59 makes the difference
// visible: the next sign-in is due after a minute.
TEST_F(SignInTest, DailySignInAtMidnightAndSevenTimes) {
    StartAt(LATE);
    EXPECT_TRUE(GM::CanSignup());
    std::vector<int32_t> signups;
    GM::OnSignup().Subscribe([&](const int32_t& n) { signups.push_back(n); }).AddTo(subs);
    // The first is granted at once, with its location.
    GM::SignUp();
    EXPECT_EQ(GM::KeyCount(), 1);
    EXPECT_EQ(EventCount("get_key"), 1u);
    EXPECT_EQ(analytics->Events().back().params[0].second, "签到");
    EXPECT_FALSE(GM::CanSignup());
    // Signed at 23:59: the next is one minute away, not a day.
    EXPECT_NEAR(GM::GetSignUpDateDiff(), 60, 1);
    world.StepSeconds(59);
    EXPECT_FALSE(GM::CanSignup());
    world.StepSeconds(2);
    EXPECT_TRUE(GM::CanSignup());
    // The later ones need a video; keys 2, 2, 2, 2, 2, 3.
    for (int day = 1; day < 7; ++day) {
        SCOPED_TRACE(day);
        GM::SignUp();
        Settle();
        Watch();
        // A single frame of 86400 seconds moves the game to the same time on the next day, which
        // makes another sign-in due.
        world.Step(1, 86400.0f);
    }
    // The first sign-in gives 1 key, the next five give 2 each and the seventh gives 3, which
    // makes 14.
    EXPECT_EQ(GM::KeyCount(), 1 + 2 * 5 + 3);
    EXPECT_EQ(GM::SignupCount(), 7);
    EXPECT_EQ(signups, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    // The loop ended by moving on a day, so it is the limit of seven that refuses here, not the
    // date.
    EXPECT_FALSE(GM::CanSignup());
}

TEST_F(SignInTest, TwoTapsBeforeTheVideoGrantOnce) {
    StartAt(LATE);
    GM::SignUp();
    // Two minutes after 23:59 it is 00:01 on the next day, so the second sign-in is due and needs
    // a video.
    world.StepSeconds(120);  // past midnight
    GM::SignUp();
    Settle();
    // This tap comes while the first tap's video is still pending. A single watched video must
    // then count as one sign-in, giving 2 keys on top of the first day's 1.
    GM::SignUp();
    Settle();
    Watch();
    EXPECT_EQ(GM::SignupCount(), 2);
    EXPECT_EQ(GM::KeyCount(), 1 + 2);
    // A late second reward finds no handler, and the day's sign-in taken.
    VorkanSdk::VorkanAdSdkController::OnReward().Invoke();
    GM::SignUp();
    Settle();
    EXPECT_EQ(GM::SignupCount(), 2);
    // No overlay means that the refused sign-in did not even offer a video.
    EXPECT_EQ(sdk->Overlay(), nullptr);
}

}  // namespace
}  // namespace pelomir::testing
