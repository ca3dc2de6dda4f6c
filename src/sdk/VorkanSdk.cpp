/*
 * Turns static C++ calls into JavaBridge calls on the SDK's platform, advert, analytics and
 * configuration classes, and turns Java callbacks into main-thread callback lists. Init builds the
 * listeners on the calling thread and registers them on the UI thread; until then no advert reward
 * can arrive. A callback is posted through MainLoopDispatcher and invokes a list held in SdkState,
 * the per-Context service that also keeps the cached Java objects, the screen size and the last
 * level. Most outgoing calls run through Guarded, so a failure reaches the caller as false, an
 * empty string or nothing.
 */
#include "sdk/VorkanSdk.h"

#include "platform/analytics/Analytics.h"
#include "platform/core/Context.h"
#include "platform/device/DeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/storage/PlayerPrefs.h"
#include "sdk/AndroidSDKUtility/SDK.h"
#include "sdk/MainLoopDispatcher.h"
#include "sdk/NextFrame.h"
#include "sdk/SalviEventMgr.h"
#include "platform/bridge/JavaClasses.h"

namespace pelomir::VorkanSdk {

using namespace platform;
using namespace platform::jargs;
using AndroidSDKUtility::SDK;

namespace {
using namespace platform::java;

// Ordinals the game relies on.
constexpr int32_t AD_TYPE_NATIVE = 4;
// These are compared with Java's ordinal(), the position of a constant in its enum, so a reordered
// enum in the SDK would silently match the wrong callbacks.
constexpr int32_t CALLBACK_CLICK = 6;
constexpr int32_t CALLBACK_REWARD = 8;
// And the ones of the rewarded video's end without reward, which clear its handler.
constexpr int32_t AD_TYPE_REWARD_VIDEO = 3;
constexpr int32_t CALLBACK_SHOW_FAILED = 3;
constexpr int32_t CALLBACK_CLOSED = 4;

// A looked-up Java singleton. tried is kept apart from object so that a failed lookup is
// remembered too.
struct CachedObject {
    bool tried = false;
    JObject object;
};

struct SdkState {
    CachedObject platform, ad, remote;
    CallbackList<const std::string&> platformInitSuccess, platformInitFail, adInitSuccess, adInitFail;
    CallbackList<> gotoMarketReturn, reward;
    int32_t levelTemp = 0;
    // Used for the native advert's rectangle until SetScreenSize is called.
    int screenWidth = 720, screenHeight = 1280;
    bool initStarted = false;
};
SdkState& State() { return Context::Current().Service<SdkState>(); }

JObject Cached(CachedObject& c, const char* cls) {
    if (!c.tried) {
        // Set before the call, so that after an exception later callers get the null object at
        // once, without another lookup or log entry.
        c.tried = true;
        try {
            c.object = JavaBridge::Current().CallStatic(cls, "getInstance").AsObject();
        } catch (const JavaException& e) {
            LogError("sdk", "{}.getInstance: {}", cls, e.what());
        }
    }
    return c.object;
}

// Calls that must never throw into the game: a Java exception is logged and the
// fallback returned.
template <class F, class T>
T Guarded(const char* what, F&& f, T fallback) {
    // T is taken from the fallback, so the result of f must convert to it: false makes it bool,
    // JValue() makes it JValue. Arguments built inside f are covered as well, which is why callers
    // fetch the activity and the instance there. An exception derived from neither type still
    // passes through.
    try {
        return f();
    } catch (const JavaException& e) {
        LogWarn("sdk", "{}: {}", what, e.what());
    } catch (const std::exception& e) {
        LogWarn("sdk", "{}: {}", what, e.what());
    }
    return fallback;
}

// Runs on the main thread only: posted by the listener proxies.
void PostInvoke(CallbackList<>& (*list)()) {
    // The list is passed as a function pointer and called only inside the task, because finding it
    // goes through State() and so through the Context, which Java threads must not touch.
    MainLoopDispatcher::PostTask([list] { list().Invoke(); });
}

void SendAdAnalytics(const char* title, std::string_view placement) {
    // The two keys read "advert source" and "user ID"; the first carries the placement text.
    Analytics::CustomEvent(title, {{"广告源", std::string(placement)}, {"用户ID", DeviceInfo::Current().UniqueId()}});
}

bool SwitchState(const char* name) {
    // The spelling is the name sent to Java and has to match the method there. A failed call reads
    // as a switch that is off.
    return Guarded("swichState", [&] { return JavaBridge::Current().CallStatic(kTools, "swichState", {S(name)}).AsBool(); },
                   false);
}
}  // namespace

// --- VorkanSdkController ---

JObject VorkanSdkController::instance() { return Cached(State().platform, kPlatform); }
CallbackList<const std::string&>& VorkanSdkController::OnInitSuccess() { return State().platformInitSuccess; }
CallbackList<const std::string&>& VorkanSdkController::OnInitFail() { return State().platformInitFail; }
CallbackList<>& VorkanSdkController::OnGotoMarketReturn() { return State().gotoMarketReturn; }

void VorkanSdkController::Init() {
    // Once per run: a second set of listeners would report every reward twice.
    if (State().initStarted) {
        LogInfo("sdk", "SDK already started");
        return;
    }
    // Set before any step that can fail, so a start-up that fails is not tried again in this
    // Context.
    State().initStarted = true;
    // Everything the UI thread needs is gathered here on the main thread: the Java
    // threads must not touch the game's Context.
    JavaBridge& bridge = JavaBridge::Current();
    JObject platform = instance();
    JObject ad = VorkanAdSdkController::instance();
    JObject activity = SDK::activity();

    JObject initListener = bridge.Proxy("com.vorkan.sdk.base.TesmoInitListener", [](std::string_view m, const JArgs& a) {
        if (m == "onInitResult") {
            int32_t code = a.at(0).AsInt();
            // The values are copied into a plain int and string here, so the posted task needs no
            // Java arguments. A null message becomes an empty one.
            std::string msg = a.at(1).IsNull() ? "" : a.at(1).AsString();
            MainLoopDispatcher::PostTask([code, msg] {
                if (code == 1) VorkanSdkController::OnInitSuccess().Invoke(msg);
                else VorkanSdkController::OnInitFail().Invoke(msg);
            });
        } else if (m == "onLoginResult" || m == "onSwitchAccount" || m == "onLogout") {
            // Login events are only logged; nothing is posted to the game for them.
            LogError("sdk", "{}", m);
        }
        return JValue();
    });
    JObject adListener = bridge.Proxy("com.vorkan.sdk.ad.base.IAdListener", [](std::string_view m, const JArgs& a) {
        if (m == "onInitResult") {
            int32_t code = a.at(0).AsInt();
            std::string msg = a.at(1).IsNull() ? "" : a.at(1).AsString();
            MainLoopDispatcher::PostTask([code, msg] {
                // Zero means success here, unlike the platform listener above, where success is 1.
                if (code == 0) VorkanAdSdkController::OnInitSuccess().Invoke(msg);
                else VorkanAdSdkController::OnInitFail().Invoke(msg);
            });
        }
        return JValue();  // onAward: nothing
    });
    JObject callbackListener = bridge.Proxy(
        "com.vorkan.sdk.ad.base.IAdCallbackListener", [&bridge, ad](std::string_view m, const JArgs& a) {
            if (m != "onAdCallback") return JValue();
            // Both arguments are Java enum constants; their ordinals are compared with the
            // constants at the top.
            int32_t type = bridge.Call(a.at(0).AsObject(), "ordinal").AsInt();
            int32_t cb = bridge.Call(a.at(1).AsObject(), "ordinal").AsInt();
            // The advert type is not checked: a reward callback from whatever kind of advert runs
            // the pending handler.
            if (cb == CALLBACK_REWARD) PostInvoke(&VorkanAdSdkController::OnReward);
            if (type == AD_TYPE_NATIVE && cb == CALLBACK_CLICK) {
                LogInfo("sdk", "onNativeAdClick");
                // A click on a native advert counts as a reward, so type 4 with callback 6 runs
                // the same pending handler that a finished video would. It is posted before the
                // advert is hidden, so a failing hide cannot cost the player the reward.
                PostInvoke(&VorkanAdSdkController::OnReward);
                try {
                    // Uses the captured bridge and object instead of HideNativeAd(), which would
                    // look up the Context from a Java thread.
                    bridge.Call(ad, "hideNativeAd");
                } catch (const JavaException&) {
                }
            }
            // Goes through the same dispatcher as the reward and relies on tasks running in the
            // order posted. With a reward (8) and then a close (4), the handler has run and
            // removed itself before the clear; a close alone drops it unrun. Other advert types
            // leave the handler in place.
            if (type == AD_TYPE_REWARD_VIDEO && (cb == CALLBACK_SHOW_FAILED || cb == CALLBACK_CLOSED))
                MainLoopDispatcher::PostTask([] { SalviEventMgr::ClearAdRewardAction(); });
            return JValue();
        });

    // The Java objects are captured by value, but the bridge by reference, so it has to outlive
    // this task and the callback listener.
    SDK::RunOnUiThread([&bridge, platform, ad, activity, initListener, adListener, callbackListener] {
        // The steps share one try block: the first Java exception skips the rest. If the advert
        // init throws, for example, no callback listener is set and no login is made.
        try {
            bridge.Call(platform, "init", {O(activity), O(initListener)});
            bridge.Call(ad, "init", {O(activity), O(adListener)});
            LogInfo("sdk", "---------------------SDK开始初始化");
            bridge.Call(ad, "setAdCallbackListener", {O(callbackListener)});
            JObject fragment = bridge.New(kLifeCycle);
            JObject manager = bridge.Call(activity, "getFragmentManager").AsObject();
            JObject tx = bridge.Call(manager, "beginTransaction").AsObject();
            // This form of add takes a tag and no container view, so the fragment has no place in
            // the layout and simply follows the activity's lifecycle.
            bridge.Call(tx, "add", {O(fragment), S("SDKLifeCycle")});
            // commit only schedules the transaction on the UI thread, so the login below does not
            // wait for the fragment to be attached.
            bridge.Call(tx, "commit");
            bridge.Call(platform, "login", {O(activity)});
            LogInfo("sdk", "---------------------SDK初始化完成");
        } catch (const JavaException& e) {
            LogError("sdk", "SDK start-up failed: {}", e.what());
        }
    });
}

void VorkanSdkController::Exit() {
    JavaBridge& bridge = JavaBridge::Current();
    Guarded("Exit", [&] {
        // True means the advert side used the back press, and the exit is dropped for this time.
        // If the call throws, exitSDK is skipped too. The zeros only give Guarded a type to
        // return.
        if (bridge.Call(VorkanAdSdkController::instance(), "onBackPressed").AsBool()) return 0;
        bridge.Call(instance(), "exitSDK");
        return 0;
    }, 0);
}

bool VorkanSdkController::GetIncentiveAd() { return SwitchState("incentive_ad_2"); }
bool VorkanSdkController::GetKefuState() { return SwitchState("kefu"); }
bool VorkanSdkController::GetEvaState() { return SwitchState("showMarket"); }

std::string VorkanSdkController::GetChannel() {
    return Guarded("getChannelName", [] { return JavaBridge::Current().CallStatic(kTools, "getChannelName").AsString(); },
                   std::string());
}

void VorkanSdkController::GotoMarket() {
    JavaBridge& bridge = JavaBridge::Current();
    // Each call makes its own proxy and does not depend on the listeners from Init. The award only
    // reaches handlers already on OnGotoMarketReturn when the posted task runs, so register one
    // before calling this.
    JObject callback = bridge.Proxy("com.vorkan.sdk.base.TesmoAwardCallback", [](std::string_view m, const JArgs&) {
        if (m == "onAward") PostInvoke(&VorkanSdkController::OnGotoMarketReturn);
        return JValue();
    });
    Guarded("gotoMarket", [&] { return bridge.CallStatic(kTools, "gotoMarket", {O(callback)}); }, JValue());
}

namespace {
void OnPlatformWithActivity(const char* method) {
    // The method name doubles as the log label. The activity is fetched inside the lambda so that
    // a failure there is caught as well.
    Guarded(method, [&] {
        return JavaBridge::Current().Call(VorkanSdkController::instance(), method, {O(SDK::activity())});
    }, JValue());
}
}  // namespace

void VorkanSdkController::ShowPrivacyPolicy() { OnPlatformWithActivity("showPrivacyPolicy"); }
void VorkanSdkController::ShowPrivacyPolicyDetail() { OnPlatformWithActivity("showPrivacyPolicyDetail"); }
void VorkanSdkController::ShowUserProtocolDetail() { OnPlatformWithActivity("showUserProtocolDetail"); }

void VorkanSdkController::SetAgreePrivacyPolicy() {
    Guarded("setAgreePrivacyPolicy",
            [] { return JavaBridge::Current().Call(instance(), "setAgreePrivacyPolicy", {B(true)}); }, JValue());
}

std::string VorkanSdkController::GetPrivacyPolicyUrl() {
    return Guarded("getPrivacyPolicyUrl",
                   [] { return JavaBridge::Current().CallStatic(kTools, "getPrivacyPolicyUrl").AsString(); }, std::string());
}

void VorkanSdkController::MoreGame() {
    Guarded("leisureGameSubject", [] { return JavaBridge::Current().Call(instance(), "leisureGameSubject"); }, JValue());
}

// --- VorkanAdSdkController ---

std::string_view VorkanAdSdkController::Name(AdEvent e) {
    // Indexed by the enumerator's value, so the order must follow AdEvent: index 3 is freekey,
    // index 13 nextlevel.
    static constexpr std::string_view names[] = {"main", "special", "free", "freekey", "end", "two", "gift",
                                                 "skin", "skip", "success", "back", "signup", "resetlevel", "nextlevel"};
    auto i = static_cast<size_t>(e);
    // A value outside the table, such as 14 cast to AdEvent, reads as "main". A negative one
    // becomes a huge size_t and takes the same path.
    return i < std::size(names) ? names[i] : std::string_view("main");
}

JObject VorkanAdSdkController::instance() { return Cached(State().ad, kAdSdk); }
CallbackList<const std::string&>& VorkanAdSdkController::OnInitSuccess() { return State().adInitSuccess; }
CallbackList<const std::string&>& VorkanAdSdkController::OnInitFail() { return State().adInitFail; }
CallbackList<>& VorkanAdSdkController::OnReward() { return State().reward; }

bool VorkanAdSdkController::IsIncludeAd() {
    return Guarded("isIncludeAd", [] { return JavaBridge::Current().Call(instance(), "isIncludeAd").AsBool(); }, false);
}

bool VorkanAdSdkController::BackPressed() {
    return Guarded("onBackPressed", [] { return JavaBridge::Current().Call(instance(), "onBackPressed").AsBool(); },
                   false);
}

bool VorkanAdSdkController::HasRewardAd(AdEvent e) { return HasRewardAd(Name(e)); }
bool VorkanAdSdkController::HasRewardAd(std::string_view placement) { return WybSDKHelper::hasReward(placement); }

void VorkanAdSdkController::HasRewardAdHandle(AdEvent e, std::function<void()> action) {
    (void)HasRewardAd(e);  // lets the SDK start loading; the answer comes a frame later
    // The action runs whatever the answer was, so one that depends on a loaded video has to ask
    // HasRewardAd again.
    RunNextFrame(std::move(action));
}

void VorkanAdSdkController::ShowRewardAd(AdEvent e) { ShowRewardAd(Name(e)); }

void VorkanAdSdkController::ShowRewardAd(std::string_view placement) {
    LogInfo("sdk", "SDK调用激励广告成功");
    if (!HasRewardAd(placement)) return;
    LogInfo("sdk", "SDK激励广告准备完成，等待播放");
    // True means only that the call returned without an exception, not that the video was watched.
    // Reward, failure and close arrive later through the callback listener set in Init.
    bool shown = Guarded("showRewardAd", [&] {
        JavaBridge::Current().Call(instance(), "showRewardAd", {O(SDK::activity()), S(std::string(placement))});
        return true;
    }, false);
    if (!shown) {
        // No video will reward this handler; a later native click must not either.
        SalviEventMgr::ClearAdRewardAction();
        return;
    }
    SendAdAnalytics("展示激励视频", placement);
}

namespace {
// Shows and reports; the event is sent only for a show the SDK accepted.
void ShowFullScreen(const char* method, const char* event, std::string_view placement) {
    // Availability is not asked beforehand, and the pending reward handler is left alone when the
    // call fails.
    bool shown = Guarded(method, [&] {
        JavaBridge::Current().Call(VorkanAdSdkController::instance(), method,
                                   {O(SDK::activity()), S(std::string(placement))});
        return true;
    }, false);
    if (shown) SendAdAnalytics(event, placement);
}
}  // namespace

void VorkanAdSdkController::ShowInterstitialAd(AdEvent e) { ShowInterstitialAd(Name(e)); }
void VorkanAdSdkController::ShowInterstitialAd(std::string_view placement) {
    ShowFullScreen("showInterstitialAd", "展示插屏", placement);
}
void VorkanAdSdkController::ShowInterstitialVideoAd(AdEvent e) { ShowInterstitialVideoAd(Name(e)); }
void VorkanAdSdkController::ShowInterstitialVideoAd(std::string_view placement) {
    ShowFullScreen("showInterstitialVideoAd", "展示插屏视频", placement);
}

bool VorkanAdSdkController::HasNativeAd(AdEvent e) { return HasNativeAd(Name(e)); }
bool VorkanAdSdkController::HasNativeAd(std::string_view placement) {
    return Guarded("hasNativeAd", [&] {
        return JavaBridge::Current()
            .Call(instance(), "hasNativeAd", {O(SDK::activity()), S(std::string(placement))})
            .AsBool();
    }, false);
}

VorkanAdSdkController::NativeRect VorkanAdSdkController::NativeAdRect(int w, int h) {
    // For 720 by 1280 this gives x 0, y -768, width 720, height 480. h / 4 is an integer division
    // and the casts cut towards zero: a height of 1334 gives 333, then 499.5, and ends as 499,
    // with y at -800.
    return {0, static_cast<int>(h * -0.6), w, static_cast<int>((h / 4) * 1.5)};
}

void VorkanAdSdkController::SetScreenSize(int width, int height) {
    auto& s = State();
    s.screenWidth = width;
    s.screenHeight = height;
}

void VorkanAdSdkController::ShowNativeAd(AdEvent e, const void* rect) { ShowNativeAd(Name(e), rect); }
void VorkanAdSdkController::ShowNativeAd(std::string_view placement, const void*) {
    LogInfo("sdk", "showNativeAd");
    auto& s = State();
    NativeRect r = NativeAdRect(s.screenWidth, s.screenHeight);
    bool shown = Guarded("showNativeAd", [&] {
        JavaBridge::Current().Call(instance(), "showNativeAd",
                                   {O(SDK::activity()), S(std::string(placement)), I(r.x), I(r.y), I(r.width), I(r.height)});
        return true;
    }, false);
    if (shown) SendAdAnalytics("展示原生广告", placement);
}

void VorkanAdSdkController::HideNativeAd() {
    Guarded("hideNativeAd", [] { return JavaBridge::Current().Call(instance(), "hideNativeAd"); }, JValue());
}

void VorkanAdSdkController::ShowBanner(AdEvent e) {
    LogInfo("sdk", "ShowBanner");
    // Unlike the other Show calls, a banner sends no analytics event.
    Guarded("showBannerAd", [&] {
        return JavaBridge::Current().Call(instance(), "showBannerAd", {O(SDK::activity()), I(0), S(std::string(Name(e)))});
    }, JValue());
}

void VorkanAdSdkController::HideBannerAd() {
    try {
        JavaBridge& bridge = JavaBridge::Current();
        // closeAd is told what to close by a Java constant, which is read from its static field
        // first; both steps sit in the try block because either can throw.
        JValue banner = bridge.GetStatic(kAdType, "BANNER");
        bridge.Call(instance(), "closeAd", {banner});
    } catch (const JavaException&) {
        LogError("sdk", "隐藏banner调用异常");
    }
}

// --- VorkanAnalyticsSdkController ---

namespace {
void Agent(const char* method, JArgs args) {
    // The reporting methods below go through this one static call. A report that fails is logged
    // and dropped, not retried.
    Guarded(method, [&] { return JavaBridge::Current().CallStatic(kAgent, method, args); }, JValue());
}
}  // namespace

void VorkanAnalyticsSdkController::StartLevel(const std::string& level) { Agent("startLevel", {S(level)}); }
void VorkanAnalyticsSdkController::FinishLevel(const std::string& level) { Agent("finishLevel", {S(level)}); }
void VorkanAnalyticsSdkController::FailLevel(const std::string& level) { Agent("failLevel", {S(level)}); }
void VorkanAnalyticsSdkController::OnEvent(const std::string& eventId) { Agent("onEvent", {S(eventId)}); }
void VorkanAnalyticsSdkController::OnPlayerLevel(int32_t level) { Agent("onPlayerLevel", {I(level)}); }
void VorkanAnalyticsSdkController::Bonus(double coin, int32_t trigger) { Agent("bonus", {D(coin), I(trigger)}); }
void VorkanAnalyticsSdkController::Buy(const std::string& productId, int32_t number, double price) {
    Agent("buy", {S(productId), I(number), D(price)});
}
void VorkanAnalyticsSdkController::Use(const std::string& productId, int32_t number, double price) {
    Agent("use", {S(productId), I(number), D(price)});
}
void VorkanAnalyticsSdkController::ReportLevelStart(int32_t n) {
    StartLevel("level_" + std::to_string(n));
    // ReportLevelFinishOnce takes its level from here, so a start, or SetLevelTemp, has to come
    // before the finish. StartLevel does not pass on Java failures, so the level is remembered
    // even when its report fails.
    State().levelTemp = n;
}

void VorkanAnalyticsSdkController::ReportLevelFinishOnce() {
    int32_t level = State().levelTemp;
    // The marker's key is the bare number, "4" for level 4, while the SDK is sent "level_4". Other
    // preferences must stay clear of plain-number keys, and changing the format would make levels
    // already cleared report again.
    std::string key = std::to_string(level);
    auto& prefs = storage::PlayerPrefs::Current();
    if (prefs.GetInt(key, 0) != 0) return;
    FinishLevel("level_" + key);
    // The marker is written after the report, so if it cannot be kept, the level may be reported
    // again later rather than not at all.
    if (auto r = prefs.SetInt(key, 1); !r) LogWarn("sdk", "level {} finish marker not kept: {}", level, r.error());
}

int32_t VorkanAnalyticsSdkController::levelTemp() { return State().levelTemp; }
void VorkanAnalyticsSdkController::SetLevelTemp(int32_t level) { State().levelTemp = level; }

// --- VorkanConfigSdkController, WybSDKHelper ---

JObject VorkanConfigSdkController::instance() { return Cached(State().remote, kRemote); }

bool VorkanConfigSdkController::GetBool(const std::string& key) {
    // A missing remote object or a failed call reads as false, so callers cannot tell it from a
    // setting that is off.
    return Guarded("getBoolean", [&] { return JavaBridge::Current().Call(instance(), "getBoolean", {S(key)}).AsBool(); },
                   false);
}

bool WybSDKHelper::hasReward(std::string_view placement) {
    return Guarded("hasRewardAd", [&] {
        // A static call on the helper class, so it does not need the cached advert object. A
        // failure reads as no video ready, which makes ShowRewardAd return before showing
        // anything.
        return JavaBridge::Current().CallStatic(kHelper, "hasRewardAd", {S(std::string(placement))}).AsBool();
    }, false);
}

}  // namespace pelomir::VorkanSdk
