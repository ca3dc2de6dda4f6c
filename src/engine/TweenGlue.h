#pragma once
// The tweens the level blocks start, over the tween engine: alpha of a graphic, canvas
// group or sprite; local and world moves; scale; rotation; fill. Also the tween
// engine's ease, loop and rotation codes (registered for templates by that module).
#include <functional>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace pelomir::platform {
class Image;
class CanvasGroup;
class SpriteRenderer;
class SceneObject;
class TypeRegistry;
}  // namespace pelomir::platform

namespace pelomir {

using Ease = platform::tween::Ease;
using LoopType = platform::tween::LoopType;
using RotateMode = platform::tween::RotateMode;
using Tween = platform::tween::Tween;

// One alpha on a graphic, canvas group or sprite.
struct AlphaChannel {
    platform::Ref<platform::Object> target;
    std::function<float()> Get;
    std::function<void(float)> Set;
    static AlphaChannel Of(platform::Image& image);
    static AlphaChannel Of(platform::CanvasGroup& group);
    static AlphaChannel Of(platform::SpriteRenderer& sprite);
};

Tween TweenAlphaTo(const AlphaChannel& ch, float to, float duration, Ease ease, std::function<void()> onEnd = {});
// Out to `to` and back, `loops` legs in all; `onEnd` when it ends or is killed.
Tween TweenAlphaYoyo(const AlphaChannel& ch, float to, float legSeconds, int loops, std::function<void()> onEnd);
Tween TweenLocalScale(platform::SceneObject& o, platform::Vec3 to, float duration, Ease ease, std::function<void()> onEnd = {});
Tween TweenLocalMove(platform::SceneObject& o, platform::Vec3 to, float duration, Ease ease, std::function<void()> onEnd = {});
Tween TweenWorldMove(platform::SceneObject& o, platform::Vec3 to, float duration, Ease ease, std::function<void()> onEnd = {});
// To (0, 0, degrees) locally; `onEnd` when it ends or is killed.
Tween TweenLocalRotationZ(platform::SceneObject& o, float degrees, float duration, Ease ease, int loops, LoopType loopType,
                          RotateMode mode, std::function<void()> onEnd = {});
Tween TweenFill(platform::Image& img, float to, float duration, Ease ease);
// Stops every tween running on the object's transform.
void KillTweensOf(platform::SceneObject& o);

// Native size of a sprite in pixels (64x64 when it cannot be read).
platform::Vec2 SpriteNativeSize(const std::string& key);

}  // namespace pelomir
