#pragma once
// The desktop's simulation of the phone's closed advert/analytics/configuration SDK and
// of the small Java helpers the game calls, registered on the JavaBridge under the same
// class and method names as on the phone:
//  * rewarded videos and interstitials open an AdOverlay (countdown, then close; the
//    player may cancel); `failAdverts` in the config makes every show fail instead;
//  * banners and native adverts are placeholder panels (state read by the renderer);
//  * the analytics agent appends JSON lines to a file;
//  * remote switches come from content/settings/remote.json, overridden by an optional
//    remote.json in the data folder;
//  * vibration is logged.
// Listener callbacks run on an SDK thread and `runOnUiThread` on a UI thread, as on a
// phone; the game must hand them over to its main thread itself.
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/bridge/AdOverlay.h"
#include "platform/bridge/JavaBridge.h"
#include "platform/bridge/JavaThread.h"
#include "platform/core/ReentrantList.h"

namespace pelomir::platform {

class DispatchQueue;
class TypeRegistry;

// Content checks of the two desktop SDK files.
void RegisterBridgeTypes(TypeRegistry& registry);

// Ordinals of the SDK's enums as the simulation sends them (the game relies on
// advert type 4 = native, callback type 6 = click and 8 = reward).
enum class SimAdType : int32_t { Banner = 0, Interstitial = 1, InterstitialVideo = 2, RewardVideo = 3, Native = 4 };
enum class SimAdCallback : int32_t {
    Loaded = 0, LoadFailed = 1, Shown = 2, ShowFailed = 3, Closed = 4, Skipped = 5, Clicked = 6, Completed = 7, Reward = 8
};

struct DesktopSdkConfig {
    bool includeAd = true;
    bool rewardReady = true;
    bool nativeReady = true;
    bool failAdverts = false;        // every advert show fails (callback or exception)
    double countdownSeconds = 5;     // before a full-screen advert may be closed
};

struct RemoteSettings {
    std::map<std::string, bool> switches;  // SdkTools.swichState
    std::map<std::string, bool> config;    // VorkanRemoteConfig.getBoolean
    std::string channel = "desktop";
    std::string privacyPolicyUrl;
};

struct DesktopSdkOptions {
    std::filesystem::path remoteFile;      // required switches; missing = every switch off
    std::filesystem::path remoteOverride;  // optional
    std::filesystem::path configFile;      // optional
    std::filesystem::path configOverride;  // optional
    std::filesystem::path analyticsFile;   // empty = keep the lines in memory only
    int screenWidth = 720;
    int screenHeight = 1280;
};

// Loads `base` then merges `override` over it; a missing file is skipped, a damaged one
// logged and skipped (a bad user file must not stop the game).
RemoteSettings LoadRemoteSettings(const std::filesystem::path& base, const std::filesystem::path& override);
DesktopSdkConfig LoadDesktopSdkConfig(const std::filesystem::path& base, const std::filesystem::path& override);

class DesktopSdk {
public:
    struct NativePanel {
        std::string placement;
        int x, y, width, height;
    };

    // Registers the simulated classes on the context's JavaBridge, starts the Java
    // threads and the overlay clock. Main thread, once per Context.
    static DesktopSdk& Install(DesktopSdkOptions options);
    static DesktopSdk* Find();

    explicit DesktopSdk(DesktopSdkOptions options);
    ~DesktopSdk();
    DesktopSdk(const DesktopSdk&) = delete;
    DesktopSdk& operator=(const DesktopSdk&) = delete;

    // Main thread.
    DesktopSdkConfig Config() const;
    void SetConfig(const DesktopSdkConfig& config);
    void SetRemoteSwitch(const std::string& name, bool on);
    void SetRemoteConfig(const std::string& key, bool on);
    const AdOverlay* Overlay() const { return overlay_.get(); }
    bool CloseOverlay();   // the close button (after the countdown)
    bool CancelOverlay();  // the skip button / back key
    const std::optional<std::string>& Banner() const { return banner_; }
    const std::optional<NativePanel>& Native() const { return native_; }
    void ClickNative();

    // Blocks until the UI and SDK threads have run everything posted so far.
    void Flush();
    JavaThread& UiThread() { return ui_; }
    JavaThread& SdkThread() { return sdk_; }

    std::vector<std::string> AnalyticsLines() const;
    // Calls the game made that have no visible effect on the desktop ("showPrivacyPolicy", ...).
    std::vector<std::string> Calls() const;
    int VibrationCount() const { return vibrations_.load(); }
    bool ExitRequested() const { return exitRequested_.load(); }
    std::vector<std::string> Fragments() const;

    JObject Activity() const { return activity_; }

private:
    void Register(JavaBridge& bridge);
    void Advance(double unscaledDt);
    void OpenOverlay(AdOverlayKind kind, std::string placement);
    void FinishOverlay();
    void SendAdCallback(SimAdType type, SimAdCallback cb, std::string placement);
    void AnalyticsCall(const std::string& method, const JArgs& args);
    void AnalyticsLine(std::string line);
    void Record(std::string call);
    JObject EnumObject(const char* cls, int32_t ordinal);
    JObject AdListener() const;

    DesktopSdkOptions options_;
    JavaBridge* bridge_ = nullptr;
    DispatchQueue* main_ = nullptr;
    JavaThread ui_{"java ui thread"};
    JavaThread sdk_{"java sdk thread"};

    mutable std::mutex mutex_;  // guards what Java threads may touch below
    DesktopSdkConfig config_;
    RemoteSettings remote_;
    JObject adCallbackListener_;
    std::vector<std::string> analytics_;
    std::vector<std::string> calls_;
    std::vector<std::string> fragments_;
    std::map<std::pair<std::string, int32_t>, JObject> enums_;

    JObject activity_;
    std::atomic<int> vibrations_{0};
    std::atomic<bool> exitRequested_{false};
    std::atomic<bool> overlayShowing_{false};

    // Main thread only.
    std::unique_ptr<AdOverlay> overlay_;
    std::optional<std::string> banner_;
    std::optional<NativePanel> native_;
    Connection frameHandler_;
};

}  // namespace pelomir::platform
