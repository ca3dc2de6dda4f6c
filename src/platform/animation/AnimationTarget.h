#pragma once
// What an animation clip can drive besides the transform and the active flag. Drawing
// components (images, sprites, texts, canvas groups) implement the parts they have;
// the defaults say "not supported".
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"

namespace pelomir::platform {

class AnimationTarget {
public:
    virtual ~AnimationTarget() = default;
    // Colour is applied to every target on the object that has one.
    virtual bool AnimGetColor(Color& /*out*/) const { return false; }
    virtual void AnimSetColor(Color) {}
    // Alpha goes to the first target on the object that has one (a group before its image
    // only if it comes first among the components).
    virtual bool AnimGetAlpha(float& /*out*/) const { return false; }
    virtual void AnimSetAlpha(float) {}
    // Sprite swap: the first target that takes it.
    virtual bool AnimSetSprite(const AssetKey& /*sprite*/) { return false; }
};

}  // namespace pelomir::platform
