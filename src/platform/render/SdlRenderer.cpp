/*
 * Draws triangles through SDL, either onto a memory surface or into a frame texture that is then
 * scaled into a window. The two factories decide the mode, and later calls tell it from whether
 * target_ and window_ are set. A frame runs from BeginFrame through SetClip and DrawTriangles to
 * EndFrame. The frame texture stays bound between frames, so pixels are read at logical size and
 * without the bars. Texture ids are the class's own numbers, mapped to SDL textures.
 */
#include "platform/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"

namespace pelomir::platform {

namespace {

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace

Result<std::unique_ptr<SdlRenderer>> SdlRenderer::CreateOffscreen(int width, int height) {
    // Each SDL object is stored in r as soon as it exists, so on an early return the destructor
    // frees whatever was made.
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->width_ = width;
    r->height_ = height;
    r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!r->surface_) return Fail(SdlError("off-screen surface"));
    r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->renderer_) return Fail(SdlError("software renderer"));
    // Triangles without a texture use the renderer's blend mode. SDL's default is no blending,
    // which would spoil the fading fringes.
    SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
    r->software_ = true;
    r->name_ = "software";
    return r;
}

Result<std::unique_ptr<SdlRenderer>> SdlRenderer::CreateForWindow(SDL_Window* window, int width, int height,
                                                                   bool preferHardware) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->width_ = width;
    r->height_ = height;
    r->window_ = window;
    if (preferHardware)
        r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                                                          SDL_RENDERER_PRESENTVSYNC);
    // Reached when hardware creation failed and also when software was asked for; only the first
    // case is logged.
    if (!r->renderer_) {
        if (preferHardware) LogInfo("render", "no hardware renderer ({}); using software", SDL_GetError());
        r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!r->renderer_) return Fail(SdlError("renderer"));
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r->renderer_, &info);
    r->name_ = info.name ? info.name : "unknown";
    // Taken from what SDL reports about the renderer it created, not from preferHardware.
    r->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // SDL reads this hint when a texture is created, so it has to be set before the frame texture
    // for the scaled picture to be smooth.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    r->target_ = SDL_CreateTexture(r->renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!r->target_) return Fail(SdlError("frame texture"));
    SDL_SetRenderTarget(r->renderer_, r->target_);
    SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
    return r;
}

SdlRenderer::~SdlRenderer() {
    // Textures go before the renderer that owns them, and the renderer before the surface it draws
    // on. The window is left to the caller.
    for (auto& [id, t] : textures_) SDL_DestroyTexture(t);
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void SdlRenderer::BeginFrame(Color clear) {
    if (target_) SDL_SetRenderTarget(renderer_, target_);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), ToByte(clear.a));
    SDL_RenderClear(renderer_);
}

void SdlRenderer::DrawTriangles(TextureId texture, std::span<const Vertex> vertices, std::span<const int> indices) {
    if (vertices.empty() || indices.empty()) return;
    // Stays null for id 0 and for an id not in the map; both draw in plain vertex colours.
    SDL_Texture* tex = nullptr;
    if (texture != 0) {
        auto it = textures_.find(texture);
        if (it != textures_.end()) tex = it->second;
    }
    // The buffer is kept between calls, so it allocates only when a batch is larger than those
    // before it.
    scratch_.resize(vertices.size() * sizeof(SDL_Vertex));
    auto* out = reinterpret_cast<SDL_Vertex*>(scratch_.data());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        out[i].position = {v.pos.x, v.pos.y};
        out[i].color = {ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b), ToByte(v.color.a)};
        out[i].tex_coord = {v.uv.x, v.uv.y};
    }
    SDL_RenderGeometry(renderer_, tex, out, static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

void SdlRenderer::SetClip(std::optional<RectI> clip) {
    if (!clip) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    SDL_Rect r{clip->x, clip->y, std::max(0, clip->w), std::max(0, clip->h)};
    SDL_RenderSetClipRect(renderer_, &r);
}

SdlRenderer::Letterbox SdlRenderer::CurrentLetterbox() const {
    if (!window_) return {};
    // The window's drawable: the renderer's output size would be the frame texture's
    // while it is the render target.
    int ow = 0, oh = 0;
    SDL_GetWindowSizeInPixels(window_, &ow, &oh);
    // The smaller ratio makes the whole frame fit. For 720x1280 in a 1920x1080 drawable the ratios
    // are 2.67 and 0.84375, so the picture is 607.5 wide with x = 656.25 and y = 0.
    float scale = std::min(static_cast<float>(ow) / static_cast<float>(width_),
                           static_cast<float>(oh) / static_cast<float>(height_));
    // A drawable of zero size would give scale 0, and WindowToLogical divides by it.
    if (scale <= 0) scale = 1;
    return {(static_cast<float>(ow) - static_cast<float>(width_) * scale) * 0.5f,
            (static_cast<float>(oh) - static_cast<float>(height_) * scale) * 0.5f, scale};
}

// Undoes the pixel density first, then the letterbox. With a 960x540 window over a 1920x1080
// drawable, point (480, 270) becomes (960, 540) and then (360, 640), the centre of a 720x1280
// frame. Points over the bars fall outside the logical frame and are not clamped.
Vec2 SdlRenderer::WindowToLogical(Vec2 p) const {
    if (!window_) return p;
    // Mouse positions are in window points; the drawable may be larger (high DPI).
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetWindowSizeInPixels(window_, &ow, &oh);
    float dpi = ww > 0 ? static_cast<float>(ow) / static_cast<float>(ww) : 1.0f;
    Letterbox lb = CurrentLetterbox();
    return {(p.x * dpi - lb.x) / lb.scale, (p.y * dpi - lb.y) / lb.scale};
}

void SdlRenderer::EndFrame() {
    if (!window_) return;
    // A null target selects the window itself; the frame texture must be unbound before it can be
    // copied there.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Bars in a darker tone of the background so the portrait frame reads as a phone.
    SDL_SetRenderDrawColor(renderer_, 0x2B, 0x2B, 0x2B, 0xFF);
    SDL_RenderClear(renderer_);
    Letterbox lb = CurrentLetterbox();
    SDL_FRect dst{lb.x, lb.y, static_cast<float>(width_) * lb.scale, static_cast<float>(height_) * lb.scale};
    SDL_RenderCopyF(renderer_, target_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
    // Bound again so that ReadPixels and later drawing work on the logical frame.
    SDL_SetRenderTarget(renderer_, target_);
}

// Returns 0 on failure, the id that means no texture. Real ids start at 1 and count up.
TextureId SdlRenderer::CreateTexture(int w, int h, const uint32_t* argb) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        LogError("render", "texture {}x{}: {}", w, h, SDL_GetError());
        return 0;
    }
    // The pitch is in bytes, four per pixel: a row of 100 pixels takes 400.
    SDL_UpdateTexture(t, nullptr, argb, w * 4);
    // Textured triangles use the texture's own blend mode, not the renderer's.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    TextureId id = nextTexture_++;
    textures_[id] = t;
    return id;
}

void SdlRenderer::DestroyTexture(TextureId id) {
    auto it = textures_.find(id);
    if (it == textures_.end()) return;
    SDL_DestroyTexture(it->second);
    textures_.erase(it);
}

Result<std::vector<uint32_t>> SdlRenderer::ReadPixels() {
    std::vector<uint32_t> px(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    if (target_) SDL_SetRenderTarget(renderer_, target_);
    // The clip stays off afterwards, so a caller in the middle of drawing has to set it again.
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), width_ * 4) != 0)
        return Fail(SdlError("read pixels"));
    return px;
}

Result<void> SdlRenderer::SavePng(const std::filesystem::path& path) {
    auto px = ReadPixels();
    if (!px) return px.failure();
    // The surface borrows the pixels in px, which must outlive it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px->data(), width_, height_, 32, width_ * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) return Fail(SdlError("screenshot surface"));
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // Written beside the target and renamed, so a reader never sees half a file.
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    int rc = IMG_SavePNG(s, tmp.string().c_str());
    SDL_FreeSurface(s);
    if (rc != 0) return Fail("screenshot " + path.string() + ": " + IMG_GetError());
    std::filesystem::rename(tmp, path, ec);
    if (ec) return Fail("screenshot " + path.string() + ": " + ec.message());
    return {};
}

}  // namespace pelomir::platform
