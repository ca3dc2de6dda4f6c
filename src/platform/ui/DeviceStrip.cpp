/*
 * Keeps an on-screen strip in step with the simulated sensors and the two-finger gesture. Update
 * hides the panel while neither is in use; otherwise it composes the text from a sensor snapshot
 * through Describe, adds the two-finger line and hands the result to the label. shown_ holds the
 * last text, so the label is set only when the text changes.
 */
#include "platform/ui/DeviceStrip.h"

#include <fmt/core.h>

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"

namespace pelomir::platform {

// The turn is folded into -180 to 180 degrees, so 270 is shown as -90 and 725 as +5.
std::string DeviceStrip::Describe(float roll, float pitch, bool faceDown, bool shaking, float brightness,
                                  bool hasBrightness, bool motionKeys, bool brightnessKeys, std::optional<float> turn) {
    std::string line = fmt::format("倾斜 {:+.0f}° / {:+.0f}°", std::round(roll), std::round(pitch));
    // -0 would show as "-0°"
    if (turn) line += fmt::format(" · 转动 {:+.0f}°", std::round(std::remainder(*turn, 360.0f)) + 0.0f);
    line += faceDown ? " · 屏幕朝下" : " · 屏幕朝上";
    if (shaking) line += " · 摇晃中";
    if (hasBrightness) line += fmt::format(" · 亮度 {:.0f}%", std::round(brightness * 100));
    std::string keys;
    if (motionKeys) keys = turn ? "方向键 倾斜 · Q/E 转动 · F 翻面 · S 摇一摇" : "方向键 倾斜 · F 翻面 · S 摇一摇";
    if (brightnessKeys) keys += std::string(keys.empty() ? "" : " · ") + "B 调暗 · N 调亮";
    line += "\n" + keys;
    return line;
}

void DeviceStrip::OnStart() {
    if (SceneObject* p = Panel.Get()) p->SetActive(false);
}

void DeviceStrip::Update() {
    Input& input = Input::Current();
    Sensors& sensors = input.GetSensors();
    SceneObject* panel = Panel.Get();
    if (!panel) return;
    bool sensorsUsed = sensors.InUse(), twoFingers = input.TwoFingersInUse();
    if (!sensorsUsed && !twoFingers) {
        if (panel->ActiveSelf()) panel->SetActive(false);
        return;
    }
    if (!panel->ActiveSelf()) panel->SetActive(true);
    std::string line;
    if (sensorsUsed) {
        Sensors::View v = sensors.Snapshot();
        // A missing brightness is passed as 0 together with a false flag, which keeps the 0 from
        // being printed.
        line = Describe(v.roll, v.pitch, v.faceDown, v.shaking, v.brightness.value_or(0), v.brightness.has_value(),
                        sensors.UsesMotion(), sensors.UsesBrightness(),
                        sensors.GyroscopeEnabled() ? std::optional<float>(v.yaw) : std::nullopt);
    }
    if (twoFingers) line += (line.empty() ? "" : "\n") + std::string(TWO_FINGER_LINE);
    if (line != shown_) {
        shown_ = line;
        if (Text* t = Label.Get()) t->SetText(line);
    }
}

}  // namespace pelomir::platform
