#pragma once
// The game's wrappers over the phone's closed advert / analytics / remote-configuration
// SDK. Every call goes through the JavaBridge with the SDK's own class, method and
// argument names; SDK failures are logged and never thrown into the game. Listener
// callbacks arrive on Java threads and reach the game through MainLoopDispatcher.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bridge/JavaBridge.h"
#include "sdk/CallbackList.h"

namespace pelomir::VorkanSdk {

class VorkanSdkController {
public:
    // The platform object (getInstance of TesmoPlatform), cached; null when missing.
    static platform::JObject instance();
    static CallbackList<const std::string&>& OnInitSuccess();
    static CallbackList<const std::string&>& OnInitFail();
    static CallbackList<>& OnGotoMarketReturn();

    static void Init();
    static void Exit();
    static bool GetIncentiveAd();
    static bool GetKefuState();
    static bool GetEvaState();
    static std::string GetChannel();
    static void GotoMarket();
    static void ShowPrivacyPolicy();
    static void ShowPrivacyPolicyDetail();
    static void ShowUserProtocolDetail();
    static void SetAgreePrivacyPolicy();
    static std::string GetPrivacyPolicyUrl();
    static void MoreGame();
};

class VorkanAdSdkController {
public:
    enum class AdEvent : int32_t {
        main = 0, special = 1, free = 2, freekey = 3, end = 4, two = 5, gift = 6,
        skin = 7, skip = 8, success = 9, back = 10, signup = 11, resetlevel = 12, nextlevel = 13
    };
    // The member's name: the placement text sent to the SDK and the analytics service.
    static std::string_view Name(AdEvent e);

    static platform::JObject instance();
    static CallbackList<const std::string&>& OnInitSuccess();
    static CallbackList<const std::string&>& OnInitFail();
    static CallbackList<>& OnReward();

    static bool IsIncludeAd();
    static bool BackPressed();

    static bool HasRewardAd(AdEvent e);
    static bool HasRewardAd(std::string_view placement);
    // Asks once (result dropped), then runs `action` on the main thread a frame later.
    static void HasRewardAdHandle(AdEvent e, std::function<void()> action);
    static void ShowRewardAd(AdEvent e);
    static void ShowRewardAd(std::string_view placement);
    static void ShowInterstitialAd(AdEvent e);
    static void ShowInterstitialAd(std::string_view placement);
    static void ShowInterstitialVideoAd(AdEvent e);
    static void ShowInterstitialVideoAd(std::string_view placement);
    static bool HasNativeAd(AdEvent e);
    static bool HasNativeAd(std::string_view placement);
    // `rect` is accepted for the callers' sake and does not change the call.
    static void ShowNativeAd(AdEvent e, const void* rect = nullptr);
    static void ShowNativeAd(std::string_view placement, const void* rect = nullptr);
    static void HideNativeAd();
    static void ShowBanner(AdEvent e);
    static void HideBannerAd();

    // The screen in pixels, for the native advert's place (the window sets it).
    static void SetScreenSize(int width, int height);
    // The arguments x, y, width, height of showNativeAd for a screen of this size.
    struct NativeRect {
        int x, y, width, height;
        bool operator==(const NativeRect&) const = default;
    };
    static NativeRect NativeAdRect(int screenWidth, int screenHeight);
};

class VorkanAnalyticsSdkController {
public:
    static void StartLevel(const std::string& level);
    static void FinishLevel(const std::string& level);
    static void FailLevel(const std::string& level);
    static void OnEvent(const std::string& eventId);
    static void OnPlayerLevel(int32_t level);
    static void Bonus(double coin, int32_t trigger);
    static void Buy(const std::string& productId, int32_t number, double price);
    static void Use(const std::string& productId, int32_t number, double price);

    // Entering normal level n (zero-based): StartLevel("level_" + n), remembered.
    static void ReportLevelStart(int32_t n);
    // A level cleared: FinishLevel("level_" + levelTemp) the first time that level is ever
    // cleared on this installation (a marker in the player preferences).
    static void ReportLevelFinishOnce();

    // Zero-based index of the last level whose start was reported.
    static int32_t levelTemp();
    static void SetLevelTemp(int32_t level);
};

class VorkanConfigSdkController {
public:
    static platform::JObject instance();
    static bool GetBool(const std::string& key);
};

// The rewarded-advert helper class on the Java side.
class WybSDKHelper {
public:
    static bool hasReward(std::string_view placement);
};

}  // namespace pelomir::VorkanSdk
