#pragma once
// A sprite in the world: a PNG by content key, tinted, flipped, ordered by
// SortingOrder then hierarchy. A missing sprite draws as a magenta square.
#include <string>

#include "platform/core/Component.h"
#include "platform/render/RenderSystem.h"

namespace pelomir::platform {

class SpriteRenderer : public Component, public Drawable {
public:
    std::string Sprite;  // content key, e.g. "art/door"
    Color Tint = Color::White();
    bool FlipX = false, FlipY = false;
    int SortingOrder = 0;
    float PixelsPerUnit = 100;
    Vec2 Size;  // world units; (0, 0) = the image's own size

    void Draw(DrawContext& ctx) override;
    // Local corners in world units (for hit tests and tests).
    Vec2 DrawSize(DrawContext* ctx = nullptr) const;
};

}  // namespace pelomir::platform
