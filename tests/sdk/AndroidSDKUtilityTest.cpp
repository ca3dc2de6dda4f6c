// Native views and runtime permissions over the desktop simulation of the Java side.
#include <gtest/gtest.h>

#include "SdkFixture.h"
#include "platform/adview/DesktopSdkView.h"
#include "platform/bridge/DesktopAndroidViews.h"
#include "sdk/AndroidSDKUtility/AndroidLayoutParam.h"
#include "sdk/AndroidSDKUtility/AndroidView.h"
#include "sdk/AndroidSDKUtility/SDK.h"

namespace pelomir::testing {
namespace {

using namespace AndroidSDKUtility;
using namespace platform;
namespace a = platform::android;

// Adds simulated Android views to the SDK test world. The base SetUp must run first, because
// Install needs the sdk it prepares. NewView is handed to AndroidView as a factory. Work for the
// UI thread is queued, so tests call Settle before they look at the Java side.
struct AndroidUtilityWorld : SdkWorld {
    DesktopAndroidViews* views = nullptr;
    void SetUp() override {
        SdkWorld::SetUp();
        views = &DesktopAndroidViews::Install(*sdk);
    }
    static JObject NewView() { return JavaBridge::Current().New(kViewClass, {JValue::Object(SDK::activity())}); }
};

// Counts answers instead of setting flags, so that a caller answered twice, or with both results,
// is noticed.
struct Answers : ICheckPermissionCallback {
    int ready = 0, deny = 0;
    void onPermissionReady() override { ++ready; }
    void onPermissionDeny() override { ++deny; }
};

// The C++ getters give the new margins at once, while the Java object's fields are checked after
// Settle. Each setter returns the same object, and the later SetWidth replaces the constructor's
// 300 with 320.
TEST_F(AndroidUtilityWorld, MarginsChainAndReachTheJavaObjectOnTheUiThread) {
    AndroidLayoutParam p(300, 200);
    AndroidLayoutParam& same = p.setMargins(10, 20, 30, 40);
    EXPECT_EQ(&same, &p);
    EXPECT_EQ(p.LeftMargin(), 10);
    EXPECT_EQ(p.BottomMargin(), 40);
    p.SetGravity(a::BOTTOM).SetWidth(320);
    Settle();
    ASSERT_TRUE(p.param);
    EXPECT_EQ(p.param->GetField("leftMargin").AsInt(), 10);
    EXPECT_EQ(p.param->GetField("bottomMargin").AsInt(), 40);
    EXPECT_EQ(p.param->GetField("gravity").AsInt(), a::BOTTOM);
    EXPECT_EQ(p.param->GetField("width").AsInt(), 320);
}

TEST_F(AndroidUtilityWorld, ViewsAreLaidOutWhereAndroidWouldPutThem) {
    struct Case {
        int32_t w, h, gravity, left, top, right, bottom;
        int x, y, width, height;
    };
    // The expected numbers follow from a 720 by 1280 screen. The banner sits at y = 1280 - 150 =
    // 1130, the card at ((720 - 400) / 2, (1280 - 300) / 2) = (160, 490), and the right corner at
    // x = 720 - 200 - 24 = 496. Filling with margins gives 720 - 48 = 672 by 1280 - 160 = 1120. A
    // wrapped view measures 240 by 120 in the simulation.
    const Case cases[] = {
        {a::MATCH_PARENT, 150, a::BOTTOM, 0, 0, 0, 0, 0, 1130, 720, 150},           // a banner strip
        {400, 300, a::CENTER, 0, 0, 0, 0, 160, 490, 400, 300},                      // centred card
        {200, 100, -1, 10, 20, 30, 40, 10, 20, 200, 100},                           // no gravity: top left
        {200, 100, a::RIGHT | a::TOP, 0, 50, 24, 0, 496, 50, 200, 100},             // top right corner
        {a::MATCH_PARENT, a::MATCH_PARENT, -1, 24, 0, 24, 160, 24, 0, 672, 1120},  // fill, less margins
        {a::WRAP_CONTENT, a::WRAP_CONTENT, a::CENTER_HORIZONTAL, 0, 0, 0, 0, 240, 0, 240, 120},
    };
    for (const auto& c : cases) {
        AndroidView v(NewView);
        AndroidLayoutParam p(c.w, c.h, c.gravity);
        p.setMargins(c.left, c.top, c.right, c.bottom);
        v.AddContentView(p);
        Settle();
        auto all = views->Views();
        ASSERT_FALSE(all.empty());
        // The newest view is last in the list, so this is the current case whatever earlier rounds
        // left there.
        const auto& got = all.back();
        EXPECT_EQ(got.x, c.x) << c.w << "x" << c.h << " gravity " << c.gravity;
        EXPECT_EQ(got.y, c.y) << c.w << "x" << c.h << " gravity " << c.gravity;
        EXPECT_EQ(got.width, c.width);
        EXPECT_EQ(got.height, c.height);
    }
}

TEST_F(AndroidUtilityWorld, HidingIsGoneAndNewParamsMoveTheView) {
    auto& overlay = DesktopSdkView::Create();
    AndroidView v(NewView);
    v.AddContentView(AndroidLayoutParam(200, 100));
    Settle();
    EXPECT_EQ(overlay.AndroidViewsShown(), 1u);
    v.SetVisibility(false);
    Settle();
    // Hiding does not remove the view: it stays in the list as GONE, and the overlay simply stops
    // counting it as shown.
    ASSERT_EQ(views->Views().size(), 1u);
    EXPECT_EQ(views->Views()[0].visibility, a::GONE);
    EXPECT_EQ(overlay.AndroidViewsShown(), 0u);
    v.SetVisibility(true);
    v.SetLayoutParams(AndroidLayoutParam(100, 50, a::BOTTOM | a::RIGHT));
    Settle();
    EXPECT_EQ(views->Views()[0].visibility, a::VISIBLE);
    // The new parameters replace the old ones completely: 720 - 100 = 620 and 1280 - 50 = 1230 for
    // the bottom right corner.
    EXPECT_EQ(views->Views()[0].x, 620);
    EXPECT_EQ(views->Views()[0].y, 1230);
    EXPECT_EQ(overlay.AndroidViewsShown(), 1u);
}

TEST_F(AndroidUtilityWorld, AnEmptyViewIsNeverAdded) {
    AndroidView none;
    EXPECT_FALSE(none.view);
    none.AddContentView(AndroidLayoutParam(100, 100));
    none.SetVisibility(false);
    // The factory's Java exception must stay inside the wrapper. The result is treated like the
    // default view above: later calls do nothing and nothing throws.
    AndroidView failed([]() -> JObject { throw JavaException("java.lang.RuntimeException: no view"); });
    failed.AddContentView(AndroidLayoutParam(100, 100));
    Settle();
    EXPECT_TRUE(views->Views().empty());
}

TEST_F(AndroidUtilityWorld, ViewCallsOffTheUiThreadAreRefusedLikeOnAPhone) {
    // The rule the wrappers live by: only the UI thread touches views.
    JObject view = NewView();
    // The test's own thread is not the UI thread. Creating the view there is accepted, but calling
    // a method on it is refused, so the wrappers have to post such calls.
    EXPECT_THROW(JavaBridge::Current().Call(view, "setVisibility", {JValue::Int(a::GONE)}), JavaException);
    AndroidLayoutParam p(10, 10);
    EXPECT_THROW(JavaBridge::Current().Call(sdk->Activity(), "addContentView", {JValue::Object(view), JValue::Object(p.param)}),
                 JavaException);
}

// Every caller hears the one answer: the first two while the checker asks, a late one
// from what is known, and the player is asked only once.
void ExpectEveryCallerAnswered(AndroidUtilityWorld& w, bool grant) {
    // The player's answer is fixed before anyone asks. The listeners are held in local variables
    // until the end, since one that has been released is not called.
    w.views->SetGrant(grant);
    auto first = std::make_shared<Answers>();
    auto second = std::make_shared<Answers>();
    SDK::CheckPermission(first);
    SDK::CheckPermission(second);
    w.Settle();
    // Both calls came before Settle, so the second has to join the request under way instead of
    // opening another dialog.
    EXPECT_EQ(w.views->PermissionRequests(), 1);
    for (auto* cb : {first.get(), second.get()}) {
        EXPECT_EQ(cb->ready, grant ? 1 : 0);
        EXPECT_EQ(cb->deny, grant ? 0 : 1);
    }
    auto late = std::make_shared<Answers>();
    SDK::CheckPermission(late);
    w.Settle();
    EXPECT_EQ(late->ready, grant ? 1 : 0);
    EXPECT_EQ(late->deny, grant ? 0 : 1);
    EXPECT_EQ(first->ready + first->deny, 1);  // the late caller's answer is its own
    EXPECT_EQ(w.views->PermissionRequests(), 1);
}

TEST_F(AndroidUtilityWorld, EveryCallerHearsAGrant) { ExpectEveryCallerAnswered(*this, true); }
TEST_F(AndroidUtilityWorld, EveryCallerHearsADenial) { ExpectEveryCallerAnswered(*this, false); }

TEST_F(AndroidUtilityWorld, ACheckerThatCannotBeMadeAnswersDeny) {
    // Registering the class again replaces the simulated checker with one whose GetInstance
    // throws. The caller must then hear a denial, since silence would leave it waiting for good.
    JavaBridge::Current().RegisterClass(JavaClass(kPermissionCheckerClass).Static("GetInstance", {JValue::Kind::Object},
        [](const JArgs&) -> JValue { throw JavaException("java.lang.SecurityException: no"); }));
    auto cb = std::make_shared<Answers>();
    SDK::CheckPermission(cb);
    Settle();
    EXPECT_EQ(cb->deny, 1);
    EXPECT_EQ(cb->ready, 0);
}

TEST_F(AndroidUtilityWorld, SettingsPanelOnlyOnceACheckerExistsAndItLooksAgainOnResume) {
    // No permission check has been made yet, so no checker exists and the call is dropped. It is
    // not replayed either: the list checked at the end holds just the later message.
    SDK::JumpToSettingPanel(true, "before");
    Settle();
    EXPECT_TRUE(views->SettingPanelCalls().empty());
    views->SetGrant(false);
    auto cb = std::make_shared<Answers>();
    // This denied check is what brings the checker into being.
    SDK::CheckPermission(cb);
    Settle();
    ASSERT_EQ(cb->deny, 1);
    views->SetGrant(true);  // the player allows it in the settings
    SDK::JumpToSettingPanel(true, "请在设置中允许权限");
    Settle();
    EXPECT_EQ(views->SettingPanelCalls(), std::vector<std::string>{"请在设置中允许权限"});
    // Coming back from the settings checks again, and the listener that was told "deny" earlier
    // now hears "ready" too. It therefore ends with one of each.
    EXPECT_EQ(cb->ready, 1);
}

TEST_F(AndroidUtilityWorld, AListenerThatIsGoneIsNotCalled) {
    auto cb = std::make_shared<Answers>();
    SDK::CheckPermission(cb);
    // Drops the test's reference while the answer is still outstanding. The request itself goes
    // ahead and is counted once.
    cb.reset();
    Settle();  // no crash, nobody called
    EXPECT_EQ(views->PermissionRequests(), 1);
}

}  // namespace
}  // namespace pelomir::testing
