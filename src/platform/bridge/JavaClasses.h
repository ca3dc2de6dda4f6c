#pragma once
// The phone's Java class names the game calls, written once: the SDK wrappers call
// them and the desktop SDK registers its simulations under them.
namespace pelomir::platform::java {

inline constexpr const char* kPlatform = "com.vorkan.sdk.base.TesmoPlatform";
inline constexpr const char* kAdSdk = "com.vorkan.sdk.ad.TesmoAdSdk";
inline constexpr const char* kAdType = "com.vorkan.sdk.ad.base.AdType";
inline constexpr const char* kAdCallbackType = "com.vorkan.sdk.ad.base.AdCallbackType";
inline constexpr const char* kHelper = "com.wyb.helper.WybSDKHelper";
inline constexpr const char* kTools = "com.vorkan.sdk.tools.SdkTools";
inline constexpr const char* kAgent = "com.vorkan.sdk.TesmoAnalyticsAgent";
inline constexpr const char* kRemote = "com.vorkan.config.api.VorkanRemoteConfig";
inline constexpr const char* kLifeCycle = "com.quorvel.vorkansdklib.SdkLifeCycle";
inline constexpr const char* kVibrator = "com.marvik.shaketest.VibratorClass";

}  // namespace pelomir::platform::java
