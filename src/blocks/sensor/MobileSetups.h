#pragma once
// Setups that run their node when the phone is held a certain way or the screen
// brightness is set into a range, and the component that rolls an object by tilting.
// Acceleration is in g, device coordinates (see platform/input/Sensors.h).
#include "engine/INodeSetup.h"
#include "engine/NodeController.h"
#include "platform/core/Component.h"
#include "platform/rx/Disposable.h"

namespace pelomir::platform {
class TypeRegistry;
}

namespace pelomir {

// A resting phone reads a little more than 1 g on some devices; these upper bounds
// take that noise while still refusing the spikes of a jolt.
inline constexpr float GRAVITY_READING_MAX = 1.2f;
inline constexpr float FLAT_READING_MIN = 0.8f;

// Tilt to the right: the first frame with angle <= x <= angleMax runs the node, once.
class MobilTiltOnXSetup : public platform::Component, public INodeSetup {
public:
    float angle = 0.3f;
    float angleMax = 1.0f;
    void Setup(NodeController& nc) override;

private:
    platform::rx::Disposable watch_;
};

// Laid face down (z about +1): runs the node once.
class MobileFaceDownSetup : public platform::Component, public INodeSetup {
public:
    static bool Passes(float z) { return z >= FLAT_READING_MIN && z <= GRAVITY_READING_MAX; }
    void Setup(NodeController& nc) override;

private:
    platform::rx::Disposable watch_;
};

// Held upside down (y about +1): runs the node in every frame that passes, for as long
// as it lives (the queue drops repeats while a run is in progress).
class MobileUpsideDownSetup : public platform::Component, public INodeSetup {
public:
    static bool Passes(float y) { return y >= FLAT_READING_MIN && y <= GRAVITY_READING_MAX; }
    void Setup(NodeController& nc) override;

private:
    platform::rx::Disposable watch_;
};

// Brightness setting (0..1) inside [minBrightness, maxBrightness]: runs the node once.
// Where the setting cannot be read it never fires.
class MobileBrightnessSetup : public platform::Component, public INodeSetup {
public:
    float minBrightness = 0;
    float maxBrightness = 1;
    void Setup(NodeController& nc) override;

private:
    platform::rx::Disposable watch_;
};

// Rolls the target along x by tilting: world x grows by dt * speed * acceleration x,
// outside a dead zone of +-minAngle and while local x is inside [minX, MaxX] (tested
// before the move, so the object may end slightly past a bound).
class TiltMobileMove : public platform::Component {
public:
    platform::Ref<platform::SceneObject> target;  // own object when empty
    float speed = 1;
    float minX = 0;
    float MaxX = 0;
    float minAngle = 0;

protected:
    void Update() override;
};


}  // namespace pelomir
