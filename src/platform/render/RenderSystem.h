#pragma once
// The per-frame drawing of the scene. Each frame (the Render phase) it walks the
// hierarchy in order, lets every active Drawable add geometry to the frame's
// DrawList, sorts it and hands it to the backend. A Drawable that draws its own
// subtree (a UI canvas) stops the walk below it.
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/Fonts.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextLayout.h"
#include "platform/render/TextureCache.h"
#include "platform/core/ReentrantList.h"

namespace pelomir::platform {

class Camera;
class SceneObject;

inline constexpr int CANVAS_WIDTH = 720;
inline constexpr int CANVAS_HEIGHT = 1280;
inline constexpr Color BACKGROUND_COLOR{1.0f, 246 / 255.0f, 229 / 255.0f, 1};  // cream

struct DrawContext {
    DrawList& list;
    TextureCache& textures;
    FontLibrary& fonts;
    const Camera* camera;  // null: world drawables are skipped
    Vec2 screen;
    uint64_t frame;

    // A filled outline in screen pixels (convex: fan; else ear clipping).
    void Fill(int group, int order, const void* tag, std::span<const Vec2> pts, Color color, bool convex = true);
    void Line(int group, int order, const void* tag, Vec2 a, Vec2 b, float width, Color color);
    // corners and uvs: top-left, top-right, bottom-right, bottom-left.
    void Quad(int group, int order, const void* tag, TextureId tex, const Vec2 (&corners)[4], const Vec2 (&uvs)[4],
              Color color);
    // Text laid out with y down from a rectangle's top-left; `toScreen` maps that space.
    void Text(int group, int order, const void* tag, const TextLayoutResult& layout, const Affine2& toScreen,
              float alpha);
};

class Drawable {
public:
    virtual ~Drawable() = default;
    virtual void Draw(DrawContext& ctx) = 0;
    virtual bool DrawsSubtree() const { return false; }
};

class RenderSystem {
public:
    static RenderSystem& Current();
    static RenderSystem* CurrentOrNull();
    RenderSystem();
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // Installs the backend, finds the fonts and draws every frame from now on.
    // Fails (naming the package) when the Chinese font is missing.
    Result<void> Start(std::unique_ptr<Renderer> renderer, const std::filesystem::path& contentRoot);
    // The software renderer on an off-screen surface (headless, screenshots, tests).
    Result<void> StartOffscreen(const std::filesystem::path& contentRoot, int width = CANVAS_WIDTH,
                                int height = CANVAS_HEIGHT);
    bool Started() const { return renderer_ != nullptr; }
    // Drops the backend and its textures (before its window closes).
    void Stop();

    Renderer& GetRenderer() { return *renderer_; }
    TextureCache& Textures() { return *textures_; }
    FontLibrary& Fonts() { return fonts_; }
    Vec2 ScreenSize() const;

    // Colour behind everything when no camera sets one.
    Color clearColor = BACKGROUND_COLOR;

    // Collects, sorts and draws one frame (the Render phase calls it).
    void RenderFrame(bool rasterize = true);
    const DrawList& LastFrame() const { return list_; }
    Result<void> SaveScreenshot(const std::filesystem::path& path);
    // Off screen nobody sees a frame: with this set, frames are drawn only when a
    // screenshot asks for one (it draws the current state first).
    void SetDrawOnDemand(bool onDemand) { drawOnDemand_ = onDemand; }
    bool DrawOnDemand() const { return drawOnDemand_; }
    // Frames turned into pixels.
    uint64_t FramesRasterized() const { return rasterized_; }

    // Cameras register themselves; the first enabled one is the main camera.
    void AddCamera(Camera* c);
    void RemoveCamera(Camera* c);
    Camera* MainCamera() const { return cameras_.empty() ? nullptr : cameras_.front(); }

private:
    void Walk(SceneObject& o, DrawContext& ctx);

    FontLibrary fonts_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<TextureCache> textures_;
    DrawList list_;
    std::vector<Camera*> cameras_;
    Connection frameHandler_;
    uint64_t frames_ = 0;
    bool drawOnDemand_ = false;
    uint64_t rasterized_ = 0;
};

}  // namespace pelomir::platform
