#pragma once
// Actions driven by the touch-gesture recogniser.
#include <string>

#include "engine/EditorEvent.h"
#include "engine/NodeCompleteAction.h"

namespace pelomir::platform {
class Animator;
class RotateGesture;
class SwipeGesture;
}  // namespace pelomir::platform

namespace pelomir {

// Scrubs an animator state with a two-finger rotation: 500 degrees play it all.
class FingerPlayAnimatorAction : public NodeCompleteAction {
public:
    platform::Ref<platform::RotateGesture> finger;
    platform::Ref<platform::Animator> animator;
    std::string stateName;
    EditorEvent OnCompleteEvent;
    float fCurTime = 0;  // 0..1

    static constexpr float DEGREES_PER_RADIAN = 57.295776f;
    static constexpr float TIME_PER_DEGREE = -0.002f;

    void OnComplete() override;

protected:
    void OnCreate() override;
};

// Turns the target so that its lower side faces the touch.
class RotateByFingerSwipeAction : public NodeCompleteAction {
public:
    platform::Ref<platform::SwipeGesture> swipeFinger;  // not read
    platform::Ref<platform::SceneObject> target;
    void OnComplete() override;
};

}  // namespace pelomir
