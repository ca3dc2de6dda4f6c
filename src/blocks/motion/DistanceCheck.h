/*
 * Declares components that a node can ask through Check() whether a geometric condition holds.
 * Objects to measure and the limits are public fields, so each instance carries its own setup. The
 * speed check differs from the rest: it also overrides OnCreate and Update and keeps state between
 * frames, while the others declare nothing but their fields and Check().
 */
#pragma once
// Completion checks that measure geometry: distance, angle, scale, rotation, speed,
// fill, height.
#include "engine/INodeCompletionCheck.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {
// A forward declaration is enough because the class is named just as the argument of a Ref member;
// code that uses the image itself must include its header.
class Image;
}

namespace pelomir {

using ObjectRef = platform::Ref<platform::SceneObject>;

class DistanceCheck : public platform::Component, public INodeCompletionCheck {
public:
    ObjectRef t1, t2;
    bool checkX = false, checkY = false;  // y wins when both are set
    // Both limits start at 0, so an instance needs its range set before the check is of use.
    float MaxDistance = 0, MinDistance = 0;
    bool LogDistance = false;
    bool Check() override;
};

class AngleCheck : public platform::Component, public INodeCompletionCheck {
public:
    ObjectRef origin, target;
    float minUpAngle = 0, maxUpAngle = 0, minRightAngle = 0, maxRightAngle = 0;
    bool LogUp = false, LogRight = false;
    bool Check() override;
};

class ScaleCheck : public platform::Component, public INodeCompletionCheck {
public:
    ObjectRef TargetTransfrom;
    float MaxScale = 0, MinScale = 0;
    bool CheckX = false, CheckY = false;
    bool Check() override;
};

class rotateCheck : public platform::Component, public INodeCompletionCheck {
public:
    ObjectRef tr;
    platform::Vec2 minMaxAngle;  // minimum, maximum degrees
    bool Check() override;
};

// Speed needs two positions and the time between them, which is why this check has per-frame
// hooks.
class VelocityCheck : public platform::Component, public INodeCompletionCheck {
public:
    ObjectRef transTarget;
    float minVelocity = 0, maxVelocity = 0;  // world units per second
    float fCurVelocity = 0;
    bool Check() override;

protected:
    void OnCreate() override;
    void Update() override;

private:
    platform::Vec3 last_;
};

class ImgFillAmountCheck : public platform::Component, public INodeCompletionCheck {
public:
    platform::Ref<platform::Image> TargetSlider;
    float minValue = 0, maxValue = 0;
    bool Check() override;
};

class FrogJumpCheck : public platform::Component, public INodeCompletionCheck {
public:
    ObjectRef transFrog, transTreeTop;
    bool Check() override;
};

}  // namespace pelomir
