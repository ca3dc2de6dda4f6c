#pragma once
// The desktop's stand-in for holding a phone: once a level reads a sensor, a strip at
// the bottom of the window shows the simulated tilt, face-down, shake and brightness,
// with the keys that change them.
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
    // of the readings the level takes (motion: tilt, turn over, shake; brightness).
    static std::string Describe(float roll, float pitch, bool faceDown, bool shaking, float brightness, bool hasBrightness,
                                bool motionKeys = true, bool brightnessKeys = true);

protected:
    void OnStart() override;
    void Update() override;

private:
    std::string shown_;
};

}  // namespace pelomir::platform
