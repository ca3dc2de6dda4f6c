#pragma once
// The desktop's stand-in for holding a phone: once a level reads a sensor, a strip at
// the bottom of the window shows the simulated tilt, face-down, shake and brightness,
// with the keys that change them; a level that wants two fingers at once gets the
// line saying how to make the second one.
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {

class Text;

class DeviceStrip : public Component {
public:
    Ref<SceneObject> Panel;  // shown only while sensors are in use
    Ref<Text> Label;

    // The strip's lines for a sensor state (exposed for tests): the state, then the keys
    // of the readings the level takes (motion: tilt, turn over, shake; brightness; and,
    // while the gyroscope is on, `turn`, the phone's turn about the screen, with Q/E).
    static std::string Describe(float roll, float pitch, bool faceDown, bool shaking, float brightness, bool hasBrightness,
                                bool motionKeys = true, bool brightnessKeys = true, std::optional<float> turn = std::nullopt);
    static constexpr const char* TWO_FINGER_LINE = "两根手指：按住 Ctrl 再按鼠标，第二根手指落在与按下点对称的位置";

protected:
    void OnStart() override;
    void Update() override;

private:
    std::string shown_;
};

}  // namespace pelomir::platform
