#pragma once
// Alpha and interaction for a whole subtree. Nested groups multiply their alpha and
// combine their flags, unless a group ignores its parents.
#include "platform/animation/AnimationTarget.h"
#include "platform/core/Component.h"

namespace pelomir::platform {

class CanvasGroup : public Component, public AnimationTarget {
public:
    float Alpha = 1;
    bool AnimGetAlpha(float& a) const override { return a = Alpha, true; }
    void AnimSetAlpha(float a) override { Alpha = a; }
    bool Interactable = true;
    // False lets the pointer pass through this subtree's graphics.
    bool BlocksRaycasts = true;
    bool IgnoreParentGroups = false;
};

// Clips the subtree's drawing and pointer hits to this object's rectangle (on screen,
// as an axis-aligned box).
class Mask : public Component {
public:
    bool ShowMaskGraphic = true;
};

}  // namespace pelomir::platform
