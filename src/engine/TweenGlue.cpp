/*
 * Builds the tweens used by level blocks: each helper creates one on the engine, sets its ease and
 * any loops, and hooks up the end callback. Alpha tweens go through AlphaChannel, which hides
 * whether the value sits in a Tint or in a group's Alpha. Accessors given to the engine capture a
 * Ref and test it on each call, so a target that is gone reads as 0 and ignores writes.
 */
#include "engine/TweenGlue.h"

#include <fstream>

#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace pelomir {
using namespace platform;
namespace tw = platform::tween;

AlphaChannel AlphaChannel::Of(Image& image) {
    Ref<Image> r(&image);
    return {Ref<Object>(&image), [r] { return r ? r->Tint.a : 0.0f; }, [r](float a) {
                if (r) r->Tint.a = a;
            }};
}
AlphaChannel AlphaChannel::Of(CanvasGroup& group) {
    Ref<CanvasGroup> r(&group);
    return {Ref<Object>(&group), [r] { return r ? r->Alpha : 0.0f; }, [r](float a) {
                if (r) r->Alpha = a;
            }};
}
AlphaChannel AlphaChannel::Of(SpriteRenderer& sprite) {
    Ref<SpriteRenderer> r(&sprite);
    return {Ref<Object>(&sprite), [r] { return r ? r->Tint.a : 0.0f; }, [r](float a) {
                if (r) r->Tint.a = a;
            }};
}

namespace {
Tween Alpha(const AlphaChannel& ch, float to, float duration) {
    // Copied so that the setter lambda does not refer back to the caller's channel, which may be a
    // temporary.
    auto set = ch.Set;
    return tw::To<float>(ch.target.Get(), ch.Get, [set](const float& a) { set(a); }, to, duration);
}
}  // namespace

// The callback is hooked to completion alone; the yoyo and rotation helpers also hook it to a
// kill.
Tween TweenAlphaTo(const AlphaChannel& ch, float to, float duration, Ease ease, std::function<void()> onEnd) {
    Tween t = Alpha(ch, to, duration);
    t.SetEase(ease);
    if (onEnd) t.OnComplete(std::move(onEnd));
    return t;
}

// An even number of loops ends at the starting alpha, an odd one at `to`. From 1 to 0 with legs of
// 0.25 s and 4 loops, the alpha is back at 1 after one second.
Tween TweenAlphaYoyo(const AlphaChannel& ch, float to, float legSeconds, int loops, std::function<void()> onEnd) {
    Tween t = Alpha(ch, to, legSeconds);
    t.SetEase(Ease::Linear).SetLoops(loops, LoopType::Yoyo);
    // Passed by copy, since the same function is needed for both events.
    if (onEnd) t.OnComplete(onEnd).OnKill(onEnd);
    return t;
}

Tween TweenLocalScale(SceneObject& o, Vec3 to, float duration, Ease ease, std::function<void()> onEnd) {
    Tween t = tw::Scale(o.GetTransform(), to, duration);
    t.SetEase(ease);
    if (onEnd) t.OnComplete(std::move(onEnd));
    return t;
}

Tween TweenLocalMove(SceneObject& o, Vec3 to, float duration, Ease ease, std::function<void()> onEnd) {
    Tween t = tw::LocalMove(o.GetTransform(), to, duration);
    t.SetEase(ease);
    if (onEnd) t.OnComplete(std::move(onEnd));
    return t;
}

Tween TweenWorldMove(SceneObject& o, Vec3 to, float duration, Ease ease, std::function<void()> onEnd) {
    Tween t = tw::Move(o.GetTransform(), to, duration);
    t.SetEase(ease);
    if (onEnd) t.OnComplete(std::move(onEnd));
    return t;
}

Tween TweenLocalRotationZ(SceneObject& o, float degrees, float duration, Ease ease, int loops, LoopType loopType,
                          RotateMode mode, std::function<void()> onEnd) {
    Tween t = tw::LocalRotate(o.GetTransform(), {0, 0, degrees}, duration, mode);
    t.SetEase(ease).SetLoops(loops, loopType);
    if (onEnd) t.OnComplete(onEnd).OnKill(onEnd);
    return t;
}

Tween TweenFill(Image& img, float to, float duration, Ease ease) {
    Ref<Image> r(&img);
    Tween t = tw::To<float>(&img, [r] { return r ? r->FillAmount : 0.0f; }, [r](const float& v) {
        if (r) r->FillAmount = v;
    }, to, duration);
    t.SetEase(ease);
    return t;
}

void KillTweensOf(SceneObject& o) { tw::Kill(&o); }

// Reads 24 bytes: the 8-byte signature, the chunk's length and type, then width at offset 16 and
// height at 20. A file that is missing or shorter, or lacks the letters PNG, gives the 64x64
// fallback.
Vec2 SpriteNativeSize(const std::string& key) {
    // Width and height are the first fields of a PNG's header chunk.
    std::ifstream in(Content::Current().PathOf(key, ".png"), std::ios::binary);
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return {64, 64};
    if (h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {64, 64};
    // PNG stores integers with the highest byte first, so bytes 0, 0, 1, 44 make 256 + 44 = 300
    // whatever the machine's own byte order.
    auto be = [&](int at) {
        return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8) | h[at + 3];
    };
    return {static_cast<float>(be(16)), static_cast<float>(be(20))};
}

}  // namespace pelomir
