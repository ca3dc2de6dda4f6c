#pragma once
// Shakes: of the phone itself (a jump in acceleration), of something swinging through a
// trigger (the period of a swing), and of an object shaken by dragging it. Despite their
// names ShackMobilCheck and ShackCheck are no completion checks: they run NC.
#include <cstdint>

#include "engine/NodeController.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/PointerEvents.h"

namespace pelomir {

// Runs NC in every frame in which acceleration x (y with shackY) rose by more than
// 0.8 g since the frame before. The first frame only takes its reading: a phone
// already tilted when the level opens is no shake.
class ShackMobilCheck : public platform::Component {
public:
    static constexpr float JUMP = 0.8f;  // g
    float previousAcc = 0, currentAcc = 0, dAcc = 0;
    bool shackY = false;
    platform::Ref<NodeController> NC;

protected:
    void Update() override;

private:
    bool hasReading_ = false;
};

// Counts the entries of Item into this trigger. Odd entries start a timer, even ones
// end the swing: NC runs when its time lies in [minTime, maxTime].
class ShackCheck : public platform::Component, public platform::ContactListener2D {
public:
    platform::Ref<platform::SceneObject> Item;
    float minTime = 0, maxTime = 0;
    platform::Ref<NodeController> NC;
    bool logTime = false;
    int32_t count = 0;
    float time_ = 0;
    bool Timing = false;

    void OnTriggerEnter2D(platform::Collider2D& other) override;

protected:
    void Update() override;
};

// While pressed, samples its object's position every 0.1 s; two strong accelerations
// between stops run NC (when NC's object is active).
class ShackSetup : public platform::Component, public platform::PointerDownHandler, public platform::PointerUpHandler {
public:
    static constexpr float SAMPLE_SECONDS = 0.1f;
    static constexpr float STRONG = 25;
    platform::Ref<NodeController> NC;
    platform::Vec3 towardPos, lastPos;
    float lastSpeed = 0;
    int32_t AccelerationCount = 0;
    int32_t stopTimeCount = 0;

    void PointerDown(platform::PointerEvent& e) override;
    void PointerUp(platform::PointerEvent& e) override;
    // One sample with the frame time dt; a frame of no time measures nothing.
    void Sample(float dt);

private:
    platform::rx::Disposable sampler_;
};

}  // namespace pelomir
