/*
 * Collects the scene's geometry into one draw list per frame and replays that list on the
 * rendering backend. RenderFrame walks the scene roots, and each Drawable it meets writes through
 * a DrawContext that borrows the list, the texture cache and the fonts. The list has to be
 * finished before its items and geometry are read. Start has to come first, because RenderFrame
 * returns at once while there is no renderer. Stop returns to that idle state, and a later Start
 * can install another backend.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/device/ScreenCapture.h"
#include "platform/render/Camera.h"
#include "platform/render/SdlRenderer.h"
#include "platform/time/FrameLoop.h"

namespace pelomir::platform {

// Invisible or degenerate outlines return before list.Add, so they leave no empty item behind. A
// concave outline needs convex = false, since a fan would also cover area outside it.
void DrawContext::Fill(int group, int order, const void* tag, std::span<const Vec2> pts, Color color, bool convex) {
    if (color.a <= 0 || pts.size() < 3) return;
    Mesh& m = list.Add(group, order, 0, tag);
    if (convex)
        m.AddConvex(pts, color);
    else
        m.AddPolygon(pts, color);
}

void DrawContext::Line(int group, int order, const void* tag, Vec2 a, Vec2 b, float width, Color color) {
    if (color.a <= 0) return;
    list.Add(group, order, 0, tag).AddLine(a, b, width, color);
}

void DrawContext::Quad(int group, int order, const void* tag, TextureId tex, const Vec2 (&corners)[4],
                       const Vec2 (&uvs)[4], Color color) {
    if (color.a <= 0) return;
    list.Add(group, order, tex, tag).AddQuad(corners, uvs, color);
}

void DrawContext::Text(int group, int order, const void* tag, const TextLayoutResult& layout, const Affine2& toScreen,
                       float alpha) {
    // Unrotated, unscaled text lands on whole pixels so glyphs stay crisp.
    bool axisAligned = std::fabs(toScreen.a - 1) < 1e-4f && std::fabs(toScreen.d - 1) < 1e-4f &&
                       std::fabs(toScreen.b) < 1e-6f && std::fabs(toScreen.c) < 1e-6f;
    for (const TextRun& run : layout.runs) {
        // The fade goes into a copy, so the layout can be drawn again unchanged. A run with alpha
        // 0.5 drawn at alpha 0.5 comes out at 0.25.
        Color c = run.color;
        c.a *= alpha;
        if (c.a <= 0) continue;
        const TextureInfo& t = textures.Text(run.font, run.text);
        // Id 0 means solid colour to the backend, so passing it on would paint a filled box in
        // place of the text.
        if (!t.id) continue;
        float w = static_cast<float>(t.w), h = static_cast<float>(t.h);
        Vec2 p0 = toScreen.Apply({run.x, run.y});
        Vec2 corners[4];
        if (axisAligned) {
            // Rounding the origin is enough, because w and h are whole texture pixels: an origin
            // at 10.4 with width 33 spans 10 to 43.
            p0 = {std::round(p0.x), std::round(p0.y)};
            corners[0] = p0;
            corners[1] = {p0.x + w, p0.y};
            corners[2] = {p0.x + w, p0.y + h};
            corners[3] = {p0.x, p0.y + h};
        } else {
            corners[0] = p0;
            corners[1] = toScreen.Apply({run.x + w, run.y});
            corners[2] = toScreen.Apply({run.x + w, run.y + h});
            corners[3] = toScreen.Apply({run.x, run.y + h});
        }
        static const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        Quad(group, order, tag, t.id, corners, uvs, c);
    }
}

RenderSystem& RenderSystem::Current() { return Context::Current().Service<RenderSystem>(); }
RenderSystem* RenderSystem::CurrentOrNull() {
    Context* c = Context::CurrentOrNull();
    return c ? c->Find<RenderSystem>() : nullptr;
}

RenderSystem::RenderSystem() = default;

// The handler captures this, so it is disconnected before the members it uses go away.
RenderSystem::~RenderSystem() {
    frameHandler_.Disconnect();
    Stop();
}

// The cache was built on the renderer and therefore goes first. The frame handler stays connected;
// its calls do nothing until the next Start.
void RenderSystem::Stop() {
    ScreenCapture::SetProvider(nullptr);
    list_.Clear();
    textures_.reset();
    renderer_.reset();
}

Result<void> RenderSystem::Start(std::unique_ptr<Renderer> renderer, const std::filesystem::path& contentRoot) {
    // Fonts come first, so a failure here leaves the current renderer and texture cache in place.
    PELOMIR_TRY(fonts_.Init(contentRoot));
    // The old cache has to go before the assignment below destroys the renderer it was built on.
    textures_.reset();
    renderer_ = std::move(renderer);
    textures_ = std::make_unique<TextureCache>(*renderer_, fonts_, contentRoot);
    // A restart keeps the existing handler, as a second one would render every frame twice.
    // drawOnDemand_ is read at each call, so changing it needs no reconnection.
    if (!frameHandler_.Connected())
        frameHandler_ = FrameLoop::Current().Add(Phase::Render, [this](const Tick&) { RenderFrame(!drawOnDemand_); });
    ScreenCapture::SetProvider([this](const std::filesystem::path& p) { return SaveScreenshot(p); });
    LogInfo("render", "renderer {} ({}x{})", renderer_->Name(), renderer_->Width(), renderer_->Height());
    return {};
}

Result<void> RenderSystem::StartOffscreen(const std::filesystem::path& contentRoot, int width, int height) {
    auto r = SdlRenderer::CreateOffscreen(width, height);
    if (!r) return r.failure();
    return Start(std::move(r).value(), contentRoot);
}

Vec2 RenderSystem::ScreenSize() const {
    if (!renderer_) return {static_cast<float>(CANVAS_WIDTH), static_cast<float>(CANVAS_HEIGHT)};
    return {static_cast<float>(renderer_->Width()), static_cast<float>(renderer_->Height())};
}

// Registering twice has no effect. Registration order matters because MainCamera takes the front
// entry, and the raw pointers mean a camera must be removed before it dies.
void RenderSystem::AddCamera(Camera* c) {
    if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}
void RenderSystem::RemoveCamera(Camera* c) { std::erase(cameras_, c); }

// Depth first, with an object's own components ahead of its children. An inactive object hides its
// whole subtree.
void RenderSystem::Walk(SceneObject& o, DrawContext& ctx) {
    if (!o.ActiveInHierarchy()) return;
    bool subtree = false;
    for (size_t i = 0; i < o.ComponentCount(); ++i) {
        Component& c = o.ComponentAt(i);
        if (!c.IsActiveAndEnabled()) continue;
        if (auto* d = dynamic_cast<Drawable*>(&c)) {
            d->Draw(ctx);
            subtree = subtree || d->DrawsSubtree();
        }
    }
    // Tested after the loop, so the object's other Drawables still draw even when one of them
    // claims the subtree.
    if (subtree) return;
    for (size_t i = 0; i < o.ChildCount(); ++i) Walk(o.Child(i), ctx);
}

void RenderSystem::RenderFrame(bool rasterize) {
    if (!renderer_) return;
    list_.Clear();
    Camera* cam = MainCamera();
    DrawContext ctx{list_, *textures_, fonts_, cam, ScreenSize(), frames_};
    World& world = World::Current();
    for (size_t i = 0; i < world.RootCount(); ++i) Walk(world.RootAt(i), ctx);
    list_.Finish();
    // The walk lays canvases out and rebuilds their hit lists, which input needs every
    // frame; only the pixels can wait for someone to look.
    if (!rasterize) {
        textures_->EndFrame(frames_);
        ++frames_;
        return;
    }
    ++rasterized_;

    renderer_->BeginFrame(cam ? cam->BackgroundColor : clearColor);
    const Mesh& mesh = list_.Geometry();
    std::optional<RectI> clip;
    // Puts the backend in step with the local copy, so the loop only has to call SetClip when the
    // clip changes.
    renderer_->SetClip(clip);
    for (const DrawItem& it : list_.Items()) {
        if (it.clip != clip) {
            clip = it.clip;
            renderer_->SetClip(clip);
        }
        if (clip && clip->Empty()) continue;
        // The backend sees just this item's vertices, so indices count from the item's start: with
        // firstVertex 40, index 0 means mesh vertex 40.
        renderer_->DrawTriangles(it.texture, std::span(mesh.vertices).subspan(it.firstVertex, it.vertexCount),
                                 std::span(mesh.indices).subspan(it.firstIndex, it.indexCount));
    }
    renderer_->SetClip(std::nullopt);
    textures_->EndFrame(frames_);
    ++frames_;
    renderer_->EndFrame();
}

Result<void> RenderSystem::SaveScreenshot(const std::filesystem::path& path) {
    if (!renderer_) return Fail("screenshot " + path.string() + ": no renderer");
    // This is a full frame: Drawables are called again and the frame counter advances. Without
    // drawOnDemand_, the last rendered frame is saved as it stands.
    if (drawOnDemand_) RenderFrame(true);
    return renderer_->SavePng(path);
}

}  // namespace pelomir::platform
