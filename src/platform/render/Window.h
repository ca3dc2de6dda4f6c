#pragma once
// The desktop window: resizable, its size remembered between runs, F11 for
// fullscreen. The 720x1280 frame is letterboxed into it. Every system event goes to
// the event sink (the input module) after the window has taken what is its own.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Result.h"

union SDL_Event;
struct SDL_Window;

namespace pelomir::platform {

class SdlRenderer;

struct WindowOptions {
    std::string title = "pelomir";
    bool preferHardware = true;
    // Where the size is remembered; empty = not remembered.
    std::filesystem::path stateFile;
    std::filesystem::path contentRoot;
};

class Window {
public:
    // Opens the window and starts the RenderSystem on it.
    static Result<std::unique_ptr<Window>> Open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles pending events; false once the window was closed.
    bool PumpEvents();
    void SetEventSink(std::function<void(const SDL_Event&)> sink) { sink_ = std::move(sink); }
    void ToggleFullscreen();
    bool Fullscreen() const { return fullscreen_; }
    // Window coordinates to logical canvas pixels (letterbox removed).
    Vec2 WindowToCanvas(Vec2 p) const;
    bool HasFocus() const { return focused_; }
    // Sleeps what is left of this frame's share of a second (a software renderer has no vsync).
    void WaitForNextFrame(int fps);

private:
    Window() = default;
    void SaveState() const;
    void HandleTextKeys(const SDL_Event& e);

    SDL_Window* window_ = nullptr;
    SdlRenderer* renderer_ = nullptr;  // owned by the RenderSystem
    std::function<void(const SDL_Event&)> sink_;
    std::filesystem::path stateFile_;
    bool fullscreen_ = false;
    bool focused_ = true;
    bool closed_ = false;
    int windowedW_ = 0, windowedH_ = 0;
    uint64_t lastFrameTicks_ = 0;
};

}  // namespace pelomir::platform
