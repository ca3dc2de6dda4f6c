/*
 * Opens the SDL window, passes its renderer to the RenderSystem and sorts SDL's events. PumpEvents
 * takes what concerns the window, gives text and key presses to an active text field, and sends
 * the rest to the sink. The windowed size and the fullscreen flag are shared state: Open restores
 * them, resizing and toggling change them, and SaveState writes them out. Destruction runs in the
 * reverse order of Open, with drawing stopped before the window is destroyed.
 */
#include "platform/render/Window.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/core/JsonText.h"
#include "platform/device/DeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/TextInput.h"

namespace pelomir::platform {

Result<std::unique_ptr<Window>> Window::Open(const WindowOptions& options) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return Fail(std::string("video: ") + SDL_GetError());
    // From here on a failed return runs the destructor, which destroys the SDL window if it
    // already exists.
    std::unique_ptr<Window> w(new Window());
    w->stateFile_ = options.stateFile;

    // Default: the portrait frame at most 90 % of the display's height.
    int width = CANVAS_WIDTH / 2, height = CANVAS_HEIGHT / 2;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
        // Multiplying before dividing keeps the integer precision: a usable height of 1040 gives
        // 936, and 936 * 720 / 1280 gives a width of 526.
        height = std::min(CANVAS_HEIGHT, usable.h * 9 / 10);
        width = height * CANVAS_WIDTH / CANVAS_HEIGHT;
    }
    bool fullscreen = false;
    if (!options.stateFile.empty()) {
        if (auto text = ReadFile(options.stateFile); text.ok()) {
            auto j = ParseJsonOrDiscarded(*text);
            if (j.is_object()) {
                // A missing key keeps the default from above. The lower limits equal the minimum
                // window size set below, so a stored width of 100 opens as 180.
                width = std::clamp(j.value("width", width), 180, 8192);
                height = std::clamp(j.value("height", height), 320, 8192);
                fullscreen = j.value("fullscreen", false);
            }
        }
    }
    // Set before fullscreen is applied, so a run that starts in fullscreen still saves a windowed
    // size.
    w->windowedW_ = width;
    w->windowedH_ = height;
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) return Fail(std::string("window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(w->window_, 180, 320);
    auto r = SdlRenderer::CreateForWindow(w->window_, CANVAS_WIDTH, CANVAS_HEIGHT, options.preferHardware);
    if (!r) return r.failure();
    // Taken before the move on the next line, which gives ownership to the RenderSystem.
    w->renderer_ = r->get();
    PELOMIR_TRY(RenderSystem::Current().Start(std::move(r).value(), options.contentRoot));
    // Text events only while an input field has focus.
    SDL_StopTextInput();
    // fullscreen_ starts out false, so a single toggle switches it on.
    if (fullscreen) w->ToggleFullscreen();
    return w;
}

Window::~Window() {
    // Must come while window_ is still set, because SaveState does nothing without a window.
    SaveState();
    // The renderer belongs to the window: stop drawing before the window goes.
    if (RenderSystem* rs = RenderSystem::CurrentOrNull()) rs->Stop();
    if (window_) SDL_DestroyWindow(window_);
}

void Window::SaveState() const {
    if (stateFile_.empty() || !window_) return;
    nlohmann::json j{{"width", windowedW_}, {"height", windowedH_}, {"fullscreen", fullscreen_}};
    if (auto r = WriteFileAtomic(stateFile_, DumpJson(j)); !r)
        LogWarn("render", "window size not saved: {}", r.error());
}

// The flag flips first because PumpEvents checks it when the resulting size event arrives;
// otherwise the desktop size would be stored as the windowed size.
void Window::ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SaveState();
}

Vec2 Window::WindowToCanvas(Vec2 p) const { return renderer_ ? renderer_->WindowToLogical(p) : p; }

// Printable keys have no case under SDL_KEYDOWN, since their text arrives separately as
// SDL_TEXTINPUT and would otherwise be entered twice.
void Window::HandleTextKeys(const SDL_Event& e) {
    using K = TextInput::Event::Kind;
    TextInput& ti = TextInput::Current();
    switch (e.type) {
        case SDL_TEXTINPUT:
            ti.Push({K::Commit, e.text.text});
            break;
        case SDL_TEXTEDITING:
            ti.Push({K::Composition, e.edit.text});
            break;
        case SDL_KEYDOWN:
            switch (e.key.keysym.sym) {
                case SDLK_BACKSPACE: ti.Push({K::Backspace, {}}); break;
                case SDLK_DELETE: ti.Push({K::Delete, {}}); break;
                case SDLK_LEFT: ti.Push({K::Left, {}}); break;
                case SDLK_RIGHT: ti.Push({K::Right, {}}); break;
                case SDLK_HOME: ti.Push({K::Home, {}}); break;
                case SDLK_END: ti.Push({K::End, {}}); break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER: ti.Push({K::Submit, {}}); break;
                case SDLK_ESCAPE: ti.Push({K::Cancel, {}}); break;
                default: break;
            }
            break;
        default:
            break;
    }
}

// At 60 fps the budget is 1000 / 60 = 16 ms, so a call 10 ms after the last one sleeps 6 ms. The
// first call, and an fps of zero or less, do not sleep.
void Window::WaitForNextFrame(int fps) {
    uint64_t now = SDL_GetTicks64();
    uint64_t budget = fps > 0 ? 1000u / static_cast<uint64_t>(fps) : 0;
    if (lastFrameTicks_ != 0 && now - lastFrameTicks_ < budget) SDL_Delay(static_cast<uint32_t>(budget - (now - lastFrameTicks_)));
    // Read again after the sleep, so the next budget counts from the wake-up and not from the
    // call.
    lastFrameTicks_ = SDL_GetTicks64();
}

// Empties the whole queue even after a close event. closed_ is not reset, so each later call
// returns false too.
bool Window::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                closed_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !fullscreen_) {
                    windowedW_ = e.window.data1;
                    windowedH_ = e.window.data2;
                    SaveState();
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    focused_ = true;
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    focused_ = false;
                } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    closed_ = true;
                }
                break;
            case SDL_KEYDOWN:
                // Ignoring repeats makes a held F11 toggle once; the continue keeps the press from
                // the text field and the sink.
                if (e.key.keysym.sym == SDLK_F11 && e.key.repeat == 0) {
                    ToggleFullscreen();
                    continue;
                }
                break;
            default:
                break;
        }
        // Key releases are not in this list, so they reach the sink even while a field is active.
        if (TextInput::IsActive() &&
            (e.type == SDL_TEXTINPUT || e.type == SDL_TEXTEDITING || e.type == SDL_KEYDOWN)) {
            HandleTextKeys(e);
            // Keys typed into a field are not game keys; Escape only ends the edit.
            continue;
        }
        if (sink_) sink_(e);
    }
    return !closed_;
}

}  // namespace pelomir::platform
