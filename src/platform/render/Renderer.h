#pragma once
// The drawing backend: coloured, optionally textured triangles in logical pixels
// (origin top-left, y down), clipped to a rectangle. Everything above it (sprites,
// shapes, text, the UI) becomes triangles, so a phone or browser backend only has to
// implement this small interface.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Result.h"

namespace pelomir::platform {

using TextureId = uint32_t;  // 0 = no texture (solid colour)

struct Vertex {
    Vec2 pos;
    Color color;
    Vec2 uv;
};

struct RectI {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const RectI&) const = default;
    bool Empty() const { return w <= 0 || h <= 0; }
    static RectI Intersect(const RectI& a, const RectI& b);
};

struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const RectF&) const = default;
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Logical size in pixels (720x1280 for the game).
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // "software", "opengl", ...: for the log and for tests.
    virtual std::string Name() const = 0;
    virtual bool IsSoftware() const = 0;

    virtual void BeginFrame(Color clear) = 0;
    // Indices are relative to `vertices`.
    virtual void DrawTriangles(TextureId texture, std::span<const Vertex> vertices, std::span<const int> indices) = 0;
    virtual void SetClip(std::optional<RectI> clip) = 0;
    // Shows the frame (a window letterboxes it); a no-op off screen.
    virtual void EndFrame() = 0;

    // Pixels are 0xAARRGGBB, row-major, straight (not premultiplied) alpha.
    virtual TextureId CreateTexture(int w, int h, const uint32_t* argb) = 0;
    virtual void DestroyTexture(TextureId id) = 0;

    // The last drawn frame as a PNG (logical size).
    virtual Result<void> SavePng(const std::filesystem::path& path) = 0;
    // The last drawn frame as 0xAARRGGBB pixels (tests compare them).
    virtual Result<std::vector<uint32_t>> ReadPixels() = 0;
};

}  // namespace pelomir::platform
