/*
 * Turns a sprite into four screen corners and queues them as a textured quad in the world list.
 * Draw takes the size from DrawSize, puts the local corners through the object's transform and
 * then the camera, and pairs them with texture coordinates. Without a camera nothing is drawn.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace pelomir::platform {

Vec2 SpriteRenderer::DrawSize(DrawContext* ctx) const {
    if (Size.x != 0 || Size.y != 0) return Size;
    if (!ctx) return {1, 1};
    const TextureInfo& t = ctx->textures.Sprite(Sprite);
    return {static_cast<float>(t.w) / PixelsPerUnit, static_cast<float>(t.h) / PixelsPerUnit};
}

void SpriteRenderer::Draw(DrawContext& ctx) {
    if (!ctx.camera) return;
    const TextureInfo& t = ctx.textures.Sprite(Sprite);
    Vec2 size = DrawSize(&ctx);
    const Transform& tr = GetTransform();
    Vec2 h = size * 0.5f;
    const Vec3 local[4] = {{-h.x, h.y, 0}, {h.x, h.y, 0}, {h.x, -h.y, 0}, {-h.x, -h.y, 0}};
    Vec2 corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = ctx.camera->WorldToScreen(tr.TransformPoint(local[i]));
    if (t.missing) {
        ctx.Fill(DrawList::WORLD, SortingOrder, this, corners, PLACEHOLDER_COLOR);
        return;
    }
    // Swapping 0 and 1 mirrors the image without moving its corners; uvs keeps the order of local,
    // clockwise from the top left.
    float u0 = FlipX ? 1.0f : 0.0f, u1 = 1 - u0, v0 = FlipY ? 1.0f : 0.0f, v1 = 1 - v0;
    const Vec2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    ctx.Quad(DrawList::WORLD, SortingOrder, this, t.id, corners, uvs, Tint);
}

}  // namespace pelomir::platform
