/*
 * Creates renderer textures for sprites and text runs on first request and hands out the cached
 * entry afterwards. Sprites stay until the cache is destroyed, failed ones included, while text
 * entries carry the frame of their last use and can be dropped by EndFrame. The destructor gives
 * the remaining textures back, so the renderer must outlive the cache.
 */
#include "platform/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <vector>

#include "platform/core/Template.h"
#include "platform/log/Log.h"

namespace pelomir::platform {

TextureCache::TextureCache(Renderer& renderer, FontLibrary& fonts, std::filesystem::path contentRoot)
    : renderer_(renderer), fonts_(fonts), root_(std::move(contentRoot)) {
    IMG_Init(IMG_INIT_PNG);
}

TextureCache::~TextureCache() {
    for (auto& [k, t] : sprites_)
        if (t.id) renderer_.DestroyTexture(t.id);
    for (auto& [k, t] : text_)
        if (t.info.id) renderer_.DestroyTexture(t.info.id);
}

Result<TextureInfo> TextureCache::LoadSprite(std::string_view key) {
    const TextureInfo& t = Sprite(key);
    // Sprite stores the message together with the missing entry, so it is also there when the
    // failure came from an earlier call.
    if (t.missing) return Fail(spriteErrors_[std::string(key)]);
    return t;
}

const TextureInfo& TextureCache::Sprite(std::string_view key) {
    std::string k(key);
    if (auto it = sprites_.find(k); it != sprites_.end()) return it->second;
    TextureInfo info;
    auto file = ContentFile(root_, k, ".png");
    std::filesystem::path path = file ? *file : std::filesystem::path();
    SDL_Surface* s = file ? IMG_Load(path.string().c_str()) : nullptr;
    SDL_Surface* conv = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (s) SDL_FreeSurface(s);
    if (!conv) {
        std::string why = !file ? file.error() : std::string(IMG_GetError());
        std::string msg = "sprite '" + k + "'" + (file ? " (" + path.string() + ")" : std::string()) + ": " + why;
        LogError("render", "{}", msg);
        spriteErrors_[k] = msg;
        // The failure is cached like a success, so the file is not tried or logged again. The 64
        // by 64 size gives callers that derive a size from the image something visible to draw.
        info.missing = true;
        info.w = info.h = 64;
        return sprites_.emplace(k, info).first->second;
    }
    std::vector<uint32_t> px(static_cast<size_t>(conv->w) * static_cast<size_t>(conv->h));
    SDL_LockSurface(conv);
    for (int y = 0; y < conv->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch);
        // Rows are copied one by one to drop any padding, because the texture is created from
        // tightly packed pixels.
        std::copy(row, row + conv->w, px.begin() + static_cast<long>(y) * conv->w);
    }
    SDL_UnlockSurface(conv);
    info.w = conv->w;
    info.h = conv->h;
    SDL_FreeSurface(conv);
    info.id = renderer_.CreateTexture(info.w, info.h, px.data());
    return sprites_.emplace(k, info).first->second;
}

// The returned reference holds until EndFrame drops the entry; adding other entries does not move
// it.
const TextureInfo& TextureCache::Text(FontRef font, const std::string& utf8) {
    std::string key = std::to_string(font.face) + ":" + std::to_string(font.size) + ":" + utf8;
    auto it = text_.find(key);
    if (it == text_.end()) {
        TextEntry e;
        FontLibrary::Raster r = fonts_.Render(font, utf8);
        // Text with no pixels, such as an empty string, is cached with id 0, which the release
        // code skips.
        if (r.w > 0 && r.h > 0) e.info = {renderer_.CreateTexture(r.w, r.h, r.argb.data()), r.w, r.h, false};
        it = text_.emplace(std::move(key), e).first;
    }
    it->second.lastUsed = frame_;
    return it->second.info;
}

void TextureCache::EndFrame(uint64_t frame, uint64_t keepFrames) {
    // Text requested from now on belongs to the next frame. After frame 200 with keepFrames 120,
    // an entry last used in frame 80 has age 121 and goes, while one from frame 81 stays.
    frame_ = frame + 1;
    // Below 256 entries nothing is released, however old.
    if (text_.size() < 256) return;
    for (auto it = text_.begin(); it != text_.end();) {
        if (frame_ - it->second.lastUsed > keepFrames) {
            if (it->second.info.id) renderer_.DestroyTexture(it->second.info.id);
            it = text_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace pelomir::platform
