#pragma once
// The desktop stand-in for Android's native views and the runtime-permission checker:
// layout parameter objects, views added to the activity's content and laid out as
// rectangles over the game (drawn by the adview module), and a permission checker that
// answers through its callback proxy on the SDK thread, granted or denied as configured.
// Like Android, views and their layout only change on the UI thread; a call from another
// thread throws the exception Android throws there.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bridge/JavaBridge.h"

namespace pelomir::platform {

class DesktopSdk;

inline constexpr const char* kLayoutParamsClass = "android.widget.FrameLayout$LayoutParams";
inline constexpr const char* kViewClass = "android.view.View";
inline constexpr const char* kPermissionCheckerClass = "com.quorvel.permissionchecker.PermissionChecker";
inline constexpr const char* kPermissionCallbackInterface = "com.quorvel.permissionchecker.ICheckPermissionCallback";

// Android's values for what the simulation reads.
namespace android {
inline constexpr int32_t MATCH_PARENT = -1;
inline constexpr int32_t WRAP_CONTENT = -2;
inline constexpr int32_t VISIBLE = 0;
inline constexpr int32_t INVISIBLE = 4;
inline constexpr int32_t GONE = 8;
// Gravity bits (android.view.Gravity).
inline constexpr int32_t CENTER_HORIZONTAL = 0x01, LEFT = 0x03, RIGHT = 0x05;
inline constexpr int32_t CENTER_VERTICAL = 0x10, TOP = 0x30, BOTTOM = 0x50, CENTER = 0x11;
}  // namespace android

class DesktopAndroidViews {
public:
    struct View {
        int id = 0;
        int visibility = android::VISIBLE;
        // Where it sits on the 720x1280 screen, from its layout parameters.
        int x = 0, y = 0, width = 0, height = 0;
    };

    // Registers the classes and the activity's addContentView. Main thread, after the
    // desktop SDK is installed; once per Context.
    static DesktopAndroidViews& Install(DesktopSdk& sdk);
    static DesktopAndroidViews* Find();

    explicit DesktopAndroidViews(DesktopSdk& sdk);

    // Views added to the activity's content, in the order they were added.
    std::vector<View> Views() const;
    // Whether the simulated user grants the permissions asked for (default yes).
    void SetGrant(bool grant) { grant_ = grant; }
    int PermissionRequests() const { return requests_.load(); }
    std::vector<std::string> SettingPanelCalls() const;

private:
    struct Layout {
        int32_t width = android::WRAP_CONTENT, height = android::WRAP_CONTENT, gravity = -1;
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    void Register(JavaBridge& bridge);
    void RequireUiThread(const char* call) const;
    static Layout ReadLayout(const JObject& params);
    void Place(View& v, const Layout& l) const;
    void Answer(const JObject& callback) const;

    DesktopSdk& sdk_;
    JavaBridge* bridge_ = nullptr;  // Java threads keep this reference
    mutable std::mutex mutex_;  // guards views_ and calls_; the UI and SDK threads touch them
    std::vector<std::pair<std::weak_ptr<JavaObject>, View>> views_;
    std::vector<std::string> calls_;
    int nextId_ = 1;
    std::atomic<bool> grant_{true};
    std::atomic<int> requests_{0};
};

}  // namespace pelomir::platform
