/*
 * Reads a sprite's alpha channel into a byte mask on first use and answers opacity lookups from
 * that mask. SpriteAlphaAt gets the mask from Load, which keeps it in a MaskCache service of the
 * current Context, so a later lookup of the same key skips the disk. An unreadable image leaves a
 * 0 by 0 mask in the cache, which the lookup treats as opaque.
 */
#include "platform/render/SpriteAlpha.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Context.h"
#include "platform/core/Template.h"

namespace pelomir::platform {

namespace {
struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> alpha;  // rows top to bottom
};
struct MaskCache {
    std::map<std::string, Mask, std::less<>> masks;
};

const Mask& Load(std::string_view key) {
    auto& cache = Context::Current().Service<MaskCache>();
    if (auto it = cache.masks.find(key); it != cache.masks.end()) return it->second;
    Mask m;
    std::string path = Content::Current().PathOf(key, ".png").string();
    if (SDL_Surface* s = IMG_Load(path.c_str())) {
        if (SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0)) {
            m.w = c->w;
            m.h = c->h;
            m.alpha.resize(static_cast<size_t>(m.w) * static_cast<size_t>(m.h));
            SDL_LockSurface(c);
            for (int y = 0; y < c->h; ++y) {
                // Rows are pitch bytes apart, which can exceed w * 4, so the row start is computed
                // in bytes.
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(c->pixels) + y * c->pitch);
                for (int x = 0; x < c->w; ++x) m.alpha[static_cast<size_t>(y) * static_cast<size_t>(m.w) + static_cast<size_t>(x)] = static_cast<uint8_t>(row[x] >> 24);
            }
            SDL_UnlockSurface(c);
            SDL_FreeSurface(c);
        }
        SDL_FreeSurface(s);
    }
    return cache.masks.emplace(std::string(key), std::move(m)).first->second;
}
}  // namespace

float SpriteAlphaAt(std::string_view key, float u, float v) {
    const Mask& m = Load(key);
    if (m.w == 0 || m.h == 0) return 1;
    int x = std::clamp(static_cast<int>(u * static_cast<float>(m.w)), 0, m.w - 1);
    // v runs up while rows run down, hence 1 - v; with 4 rows, v = 1 gives row 0 and v = 0 gives
    // 4, clamped to 3.
    int y = std::clamp(static_cast<int>((1 - v) * static_cast<float>(m.h)), 0, m.h - 1);
    return static_cast<float>(m.alpha[static_cast<size_t>(y) * static_cast<size_t>(m.w) + static_cast<size_t>(x)]) / 255.0f;
}

}  // namespace pelomir::platform
