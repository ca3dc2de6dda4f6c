#include "WebLoop.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "engine/InGameEventsHandler.h"
#include "game/GameManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/Window.h"
#include "platform/ui/EventSystem.h"

namespace pelomir::app {

namespace {
void Frame(void* arg) {
    auto* frame = static_cast<std::function<bool()>*>(arg);
    if (!(*frame)()) emscripten_cancel_main_loop();
}

platform::Window* exposedWindow = nullptr;
int clears = 0;
}  // namespace

void RunInBrowser(std::function<bool()> frame) {
    // Owned by the page from here on: the loop can stop, the page stays.
    auto* held = new std::function<bool()>(std::move(frame));
    // 0 fps: the browser's animation frame paces the calls; true: unwind main here.
    emscripten_set_main_loop_arg(Frame, held, 0, true);
    std::abort();  // not reached
}

void ExposeToPage(platform::Window& window) {
    exposedWindow = &window;
    // Held for the page's lifetime.
    new platform::rx::Disposable(InGameEventsHandler::OnShowLevelResult().AsObservable().Subscribe(
        [](const InGameEventsHandler::LevelResult& r) { clears += r.IsClear ? 1 : 0; }));
}

using namespace platform;

namespace {
// The first active object whose path ends with `path` ("Canvas/Ant" in any scene).
SceneObject* FindInScene(std::string_view path) {
    std::string tail = "/" + std::string(path);
    for (SceneObject* root : World::Current().Roots()) {
        if (!root->ActiveInHierarchy()) continue;
        std::vector<SceneObject*> all = root->Descendants(false);
        all.insert(all.begin(), root);
        for (SceneObject* o : all) {
            std::string p = o->Path();
            if (p == path || p.ends_with(tail)) return o;
        }
    }
    return nullptr;
}
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* pelomir_point_of(const char* path) {
    static std::string out;
    out.clear();
    SceneObject* o = exposedWindow ? FindInScene(path) : nullptr;
    auto canvas = o ? ScreenPointOf(*o) : Result<Vec2>(Fail("none"));
    if (!canvas) return out.c_str();
    // The window-to-canvas map is a scale and an offset (the letterbox): invert it.
    Vec2 c0 = exposedWindow->WindowToCanvas({0, 0}), c1 = exposedWindow->WindowToCanvas({100, 100});
    float sx = (c1.x - c0.x) / 100, sy = (c1.y - c0.y) / 100;
    if (sx == 0 || sy == 0) return out.c_str();
    out = std::to_string((canvas->x - c0.x) / sx) + "," + std::to_string((canvas->y - c0.y) / sy);
    return out.c_str();
}

EMSCRIPTEN_KEEPALIVE int pelomir_clears() { return clears; }

EMSCRIPTEN_KEEPALIVE int pelomir_passed_levels() { return GameManager::PassedLevelCount(); }

}  // extern "C"

}  // namespace pelomir::app
