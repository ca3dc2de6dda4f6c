#pragma once
// A sprite in the world: a PNG by content key, tinted, flipped, ordered by
// SortingOrder then hierarchy. A missing sprite draws as a magenta square.
#include <string>

#include "platform/animation/AnimationTarget.h"
#include "platform/core/Component.h"
#include "platform/render/RenderSystem.h"

namespace pelomir::platform {

class SpriteRenderer : public Component, public Drawable, public AnimationTarget {
public:
    std::string Sprite;  // content key, e.g. "art/door"
    Color Tint = Color::White();
    bool FlipX = false, FlipY = false;
    int SortingOrder = 0;
    float PixelsPerUnit = 100;
    Vec2 Size;  // world units; (0, 0) = the image's own size

    bool AnimGetColor(Color& c) const override { return c = Tint, true; }
    void AnimSetColor(Color c) override { Tint = c; }
    bool AnimGetAlpha(float& a) const override { return a = Tint.a, true; }
    void AnimSetAlpha(float a) override { Tint.a = a; }
    bool AnimSetSprite(const AssetKey& k) override { return Sprite = k.key, true; }

    void Draw(DrawContext& ctx) override;
    // Local corners in world units (for hit tests and tests).
    Vec2 DrawSize(DrawContext* ctx = nullptr) const;
};

}  // namespace pelomir::platform
