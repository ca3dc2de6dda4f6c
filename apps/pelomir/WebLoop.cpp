#include "WebLoop.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/InGameEventsHandler.h"
#include "game/GameManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Window.h"
#include "platform/ui/EventSystem.h"

namespace pelomir::app {

namespace {
platform::Window* exposedWindow = nullptr;
int clears = 0;
int mostFingers = 0;  // the most fingers down at once in a frame, since the page loaded
bool realMotion = false;
double firstAlpha = -1;

// The page's frame work (events, the frame, drawing; not the wait for the next
// animation frame) and the time between frames, for the benchmark.
struct FrameTimes {
    std::vector<double> work;
    double intervals = 0, last = 0;
} frameTimes;

void Frame(void* arg) {
    auto* frame = static_cast<std::function<bool()>*>(arg);
    double start = emscripten_get_now();
    if (!(*frame)()) emscripten_cancel_main_loop();
    mostFingers = std::max(mostFingers, platform::Input::Current().TouchCount());
    if (frameTimes.work.size() < 100000) {
        frameTimes.work.push_back(emscripten_get_now() - start);
        if (frameTimes.last > 0) frameTimes.intervals += start - frameTimes.last;
    }
    frameTimes.last = start;
}

constexpr double GRAVITY = 9.80665;

// A phone's readings replace the device strip's simulation from the first one on. The
// browser's acceleration (m/s², gravity included) points away from the ground, ours
// (in g) towards it; its axes are ours.
EM_BOOL OnMotion(int, const EmscriptenDeviceMotionEvent* e, void*) {
    // This emscripten never fills supportedFields; a missing reading comes as NaN.
    if (!std::isfinite(e->accelerationIncludingGravityX) || !std::isfinite(e->accelerationIncludingGravityY) ||
        !std::isfinite(e->accelerationIncludingGravityZ))
        return EM_FALSE;
    platform::Vec3 a(static_cast<float>(-e->accelerationIncludingGravityX / GRAVITY),
                     static_cast<float>(-e->accelerationIncludingGravityY / GRAVITY),
                     static_cast<float>(-e->accelerationIncludingGravityZ / GRAVITY));
    if (a.Length() < 1e-3f) return EM_FALSE;  // desktop browsers send zeros
    auto& sensors = platform::Input::Current().GetSensors();
    sensors.SetRawAcceleration(a);
    sensors.SetTilt(a);  // the attitude follows the same gravity
    realMotion = true;
    return EM_FALSE;
}

// The compass heading turns the phone about the screen's axis, counted from the first.
EM_BOOL OnOrientation(int, const EmscriptenDeviceOrientationEvent* e, void*) {
    if (e->alpha == 0 && e->beta == 0 && e->gamma == 0) return EM_FALSE;
    if (firstAlpha < 0) firstAlpha = e->alpha;
    platform::Input::Current().GetSensors().SetYaw(static_cast<float>(firstAlpha - e->alpha));
    return EM_FALSE;
}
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
    emscripten_set_devicemotion_callback(nullptr, EM_FALSE, OnMotion);
    emscripten_set_deviceorientation_callback(nullptr, EM_FALSE, OnOrientation);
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

EMSCRIPTEN_KEEPALIVE int pelomir_key_count() { return GameManager::KeyCount(); }

EMSCRIPTEN_KEEPALIVE int pelomir_most_fingers() { return mostFingers; }

// "frames,mean ms,p95 ms,mean ms between frames" since the last call, which starts anew.
EMSCRIPTEN_KEEPALIVE const char* pelomir_frame_times() {
    static std::string out;
    auto& w = frameTimes.work;
    double mean = 0, p95 = 0;
    if (!w.empty()) {
        for (double x : w) mean += x;
        mean /= static_cast<double>(w.size());
        std::vector<double> sorted = w;
        std::sort(sorted.begin(), sorted.end());
        p95 = sorted[sorted.size() * 95 / 100];
    }
    double between = w.size() > 1 ? frameTimes.intervals / static_cast<double>(w.size() - 1) : 0;
    out = std::to_string(w.size()) + "," + std::to_string(mean) + "," + std::to_string(p95) + "," + std::to_string(between);
    frameTimes = FrameTimes{};
    return out.c_str();
}

// "x,y,z,real": the acceleration the levels read (g), and whether it is the device's.
EMSCRIPTEN_KEEPALIVE const char* pelomir_acceleration() {
    static std::string out;
    platform::Vec3 a = platform::Input::Current().GetSensors().Acceleration();
    out = std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(a.z) + "," + (realMotion ? "1" : "0");
    return out.c_str();
}

}  // extern "C"

}  // namespace pelomir::app
