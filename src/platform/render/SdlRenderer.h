#pragma once
// The SDL2 backend. Off screen it draws with SDL's software renderer on a plain
// surface (byte-identical on every machine: reference screenshots rely on it). In a
// window it draws the logical frame into a target texture and letterboxes that into
// the window, with the hardware renderer when there is one.
#include <memory>
#include <unordered_map>

#include "platform/render/Renderer.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Window;

namespace pelomir::platform {

class SdlRenderer final : public Renderer {
public:
    static Result<std::unique_ptr<SdlRenderer>> CreateOffscreen(int width, int height);
    // preferHardware false forces the software renderer (screenshots of a window).
    static Result<std::unique_ptr<SdlRenderer>> CreateForWindow(SDL_Window* window, int width, int height,
                                                                 bool preferHardware);
    ~SdlRenderer() override;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    std::string Name() const override { return name_; }
    bool IsSoftware() const override { return software_; }

    void BeginFrame(Color clear) override;
    void DrawTriangles(TextureId texture, std::span<const Vertex> vertices, std::span<const int> indices) override;
    void SetClip(std::optional<RectI> clip) override;
    void EndFrame() override;

    TextureId CreateTexture(int w, int h, const uint32_t* argb) override;
    void DestroyTexture(TextureId id) override;

    Result<void> SavePng(const std::filesystem::path& path) override;
    Result<std::vector<uint32_t>> ReadPixels() override;

    // Where the logical frame sits in the window's drawable (letterbox), in window
    // pixels; identity off screen.
    struct Letterbox {
        float x = 0, y = 0, scale = 1;
    };
    Letterbox CurrentLetterbox() const;
    // Window coordinates (as SDL reports mouse positions) to logical pixels.
    Vec2 WindowToLogical(Vec2 windowPos) const;

private:
    SdlRenderer() = default;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // off screen only
    SDL_Texture* target_ = nullptr;   // window only
    SDL_Window* window_ = nullptr;
    int width_ = 0, height_ = 0;
    bool software_ = true;
    std::string name_;
    std::unordered_map<TextureId, SDL_Texture*> textures_;
    TextureId nextTexture_ = 1;
    std::vector<uint8_t> scratch_;  // vertex conversion buffer
};

}  // namespace pelomir::platform
