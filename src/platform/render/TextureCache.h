#pragma once
// Textures of sprites (PNG by content key) and of text runs, made once and kept
// while used. A sprite that fails to load logs one error naming its key and is
// drawn as a magenta placeholder; a text run unused for a while is released.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/render/Fonts.h"
#include "platform/render/Renderer.h"

namespace pelomir::platform {

inline constexpr Color PLACEHOLDER_COLOR{1, 0, 1, 1};

struct TextureInfo {
    TextureId id = 0;
    int w = 0, h = 0;
    bool missing = false;
};

class TextureCache {
public:
    TextureCache(Renderer& renderer, FontLibrary& fonts, std::filesystem::path contentRoot);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // content/<key>.png. Never fails: a missing sprite comes back with `missing` set.
    const TextureInfo& Sprite(std::string_view key);
    // The same, reporting the failure (the asset catalogue uses it).
    Result<TextureInfo> LoadSprite(std::string_view key);
    const TextureInfo& Text(FontRef font, const std::string& utf8);

    // Releases text textures not used for `keepFrames` frames.
    void EndFrame(uint64_t frame, uint64_t keepFrames = 120);
    size_t TextCount() const { return text_.size(); }
    size_t SpriteCount() const { return sprites_.size(); }

private:
    struct TextEntry {
        TextureInfo info;
        uint64_t lastUsed = 0;
    };
    Renderer& renderer_;
    FontLibrary& fonts_;
    std::filesystem::path root_;
    std::unordered_map<std::string, TextureInfo> sprites_;
    std::unordered_map<std::string, std::string> spriteErrors_;
    std::unordered_map<std::string, TextEntry> text_;
    uint64_t frame_ = 0;
};

}  // namespace pelomir::platform
