#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "../../ui/PanelFixture.h"
#include "engine/InGameEventsHandler.h"
#include "events/signin/AttendanceController.h"
#include "platform/rx/Rx.h"

namespace pelomir {
namespace {

using Events = std::vector<std::pair<std::string, int>>;

// The phone's time zone for the local-day rules; restored after each test.
class Zone {
public:
    explicit Zone(const char* tz) : old_(std::getenv("TZ") ? std::getenv("TZ") : "") { Set(tz); }
    ~Zone() { old_.empty() ? (unsetenv("TZ"), tzset()) : Set(old_.c_str()); }
    static void Set(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

private:
    std::string old_;
};

struct SignIn : testing::PanelWorld {
    Zone zone{"UTC0"};
    platform::SceneObject* panel = nullptr;
    AttendanceController* calendar = nullptr;
    void SetUp() override {
        PanelWorld::SetUp();
        SetConfig([](platform::DesktopSdkConfig& c) { c.countdownSeconds = 1; });
        ProfileReady();
        WatchNotices();
    }
    void MakePanel() {
        panel = Make("templates/ui/signin_panel");
        ASSERT_NE(panel, nullptr);
        calendar = panel->GetComponent<AttendanceController>();
        world.StepSeconds(0.4);
    }
    // Seconds from now to the local time of day hh:mm (today or tomorrow).
    static double Until(int hour, int minute) {
        std::time_t now = static_cast<std::time_t>(GameManager::CurrentTimeStamp());
        std::tm t{};
        localtime_r(&now, &t);
        int at = hour * 3600 + minute * 60, cur = t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
        return at > cur ? at - cur : at - cur + 86400;
    }
    // Real time passes on the phone (a few big frames: the clock is the frame clock).
    void Pass(double seconds) {
        while (seconds > 0) {
            float dt = static_cast<float>(std::min(seconds, 3600.0));
            world.Step(1, dt);
            seconds -= dt;
        }
        world.Step();
    }
    void Take(bool withVideo) {
        GameManager::SignUp();
        if (withVideo) FinishVideo(Video::Watched);
        else world.Step();
    }
};

TEST_F(SignIn, SevenSignInsOnSevenLocalDaysGiveTheirKeysThenOnlyStampsRemain) {
    MakePanel();
    EXPECT_TRUE(panel->ActiveSelf());  // a sign-in is due: it opened by itself
    EXPECT_TRUE(Shown(panel, "Card/Free"));
    EXPECT_FALSE(Shown(panel, "Card/Video"));
    Pass(Until(23, 59));
    Tap(panel, "Card/Free");
    EXPECT_EQ(GameManager::SignupCount(), 1);
    EXPECT_FALSE(Shown(panel, "Card/Free"));
    EXPECT_TRUE(Shown(panel, "Card/Remain"));
    EXPECT_TRUE(Shown(panel, "Card/Days/Day1/Stamp"));
    EXPECT_FALSE(Shown(panel, "Card/Days/Day2/Stamp"));

    // The next local day starts one minute later, not 24 hours later; the calendar looks
    // again when its countdown runs out.
    Pass(59);
    EXPECT_FALSE(GameManager::CanSignup());
    Pass(2);
    EXPECT_TRUE(GameManager::CanSignup());
    EXPECT_TRUE(Shown(panel, "Card/Video"));
    EXPECT_FALSE(Shown(panel, "Card/Remain"));

    for (int day = 2; day <= 7; ++day) {
        SCOPED_TRACE(day);
        Tap(panel, "Card/Video");
        FinishVideo(Video::Watched);
        EXPECT_EQ(GameManager::SignupCount(), day);
        EXPECT_FALSE(GameManager::CanSignup());
        Pass(Until(0, 0) + 1);
    }
    EXPECT_EQ(GameManager::KeyCount(), 14);
    EXPECT_EQ(KeyEvents(), (Events{{"签到", 1}, {"daily_sign_up", 2}, {"daily_sign_up", 2}, {"daily_sign_up", 2},
                                   {"daily_sign_up", 2}, {"daily_sign_up", 2}, {"daily_sign_up", 3}}));
    // Days later: seven stamps, no button, no countdown.
    Pass(3 * 86400.0);
    calendar->Refresh();
    for (int i = 1; i <= 7; ++i) EXPECT_TRUE(Shown(panel, ("Card/Days/Day" + std::to_string(i) + "/Stamp").c_str()));
    EXPECT_FALSE(Shown(panel, "Card/Free"));
    EXPECT_FALSE(Shown(panel, "Card/Video"));
    EXPECT_FALSE(Shown(panel, "Card/Remain"));
    GameManager::SignUp();
    EXPECT_EQ(GameManager::SignupCount(), 7);
}

TEST_F(SignIn, AVideoSignInGrantsOnceForAWatchedVideoAndNothingOtherwise) {
    Take(false);
    Pass(Until(0, 0) + 1);
    struct Case {
        const char* name;
        void (*config)(platform::DesktopSdkConfig&);
        bool opens;
        const char* notice;
    } failures[] = {
        {"show fails", [](platform::DesktopSdkConfig& c) { c.failAdverts = true; }, false, nullptr},
        {"none ready", [](platform::DesktopSdkConfig& c) { c.failAdverts = false; c.rewardReady = false; }, false, "暂无广告，请稍后重试～"},
        {"videos off", [](platform::DesktopSdkConfig& c) { c.includeAd = false; }, false, "暂未开放～"},
    };
    GameManager::SignUp();
    FinishVideo(Video::ClosedEarly);
    EXPECT_EQ(GameManager::SignupCount(), 1);
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        notices.clear();
        SetConfig(c.config);
        GameManager::SignUp();
        Settle(4);
        EXPECT_EQ(GameManager::SignupCount(), 1);
        EXPECT_EQ(notices, c.notice ? std::vector<std::string>{c.notice} : std::vector<std::string>{});
    }
    SetConfig([](platform::DesktopSdkConfig& c) { c.includeAd = true; c.rewardReady = true; });
    Take(true);
    EXPECT_EQ(GameManager::SignupCount(), 2);
    // A native-advert click or a repeated reward callback later grants nothing more.
    VorkanSdk::VorkanAdSdkController::OnReward().Invoke();
    world.Step();
    EXPECT_EQ(GameManager::SignupCount(), 2);
    EXPECT_EQ(GameManager::KeyCount(), 3);
}

TEST_F(SignIn, TimeZoneChangesAndAClockMovedBackNeverGrantTwiceOnADayNorBlockMoreThanADay) {
    struct Case {
        const char* name;
        const char* zoneAfter;  // the phone's zone after the sign-in
        double laterSeconds;    // the last sign-in's stored time, shifted (a clock moved back: > 0)
    } cases[] = {
        {"east", "CST-8", 0},        {"west", "<-12>12", 0},       {"far east", "<+14>-14", 0},
        {"same zone", "UTC0", 0},    {"clock back a year", "UTC0", 365 * 86400.0},
        {"clock back a day, east", "CST-8", 86400.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveHandler::SetSystemData<int32_t>(GameManager::SIGNUP_COUNT_TITLE, 1, true);
        Zone::Set("UTC0");
        Pass(Until(23, 30));
        SaveDateTime when(std::chrono::seconds(GameManager::CurrentTimeStamp() + static_cast<int64_t>(c.laterSeconds)));
        SaveHandler::SetSystemData(GameManager::SIGNUP_DATE_TITLE, when, true);
        Zone::Set(c.zoneAfter);
        EXPECT_FALSE(GameManager::CanSignup());  // never a second one right away
        double wait = GameManager::GetSignUpDateDiff();
        EXPECT_GT(wait, 0);
        EXPECT_LE(wait, 86400);  // and never more than a day
        Pass(wait + 1);
        EXPECT_TRUE(GameManager::CanSignup());
        // The next day starts at a local midnight of the zone the phone is in.
        std::time_t now = static_cast<std::time_t>(GameManager::CurrentTimeStamp());
        std::tm t{};
        localtime_r(&now, &t);
        EXPECT_EQ(t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec, 1);
    }
}

TEST_F(SignIn, TheCalendarOpensByItselfOncePerRunAndOnEverySignInButton) {
    MakePanel();
    EXPECT_TRUE(panel->ActiveSelf());
    panel->Destroy();
    world.Step();
    MakePanel();  // the next screen's calendar: the automatic opening has happened
    EXPECT_FALSE(panel->ActiveSelf());
    InGameEventsHandler::OnSignupButtonClick().OnNext({});
    world.Step();
    EXPECT_TRUE(panel->ActiveSelf());
}

TEST(SignInCountdown, SecondsRoundHalfToEvenAndReadAsHoursMinutesSeconds) {
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{5400.4, "01:30:00"}, {59.5, "00:01:00"}, {58.5, "00:00:58"}, {59.49, "00:00:59"},
                 {0.5, "00:00:00"},    {86399, "23:59:59"}, {90000, "25:00:00"}, {-3, "00:00:00"}};
    for (auto& c : cases) EXPECT_EQ(AttendanceController::CountdownText(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace pelomir
