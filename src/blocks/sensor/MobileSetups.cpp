/*
 * Polls the phone's sensors every frame and runs a node when a reading falls into its range. Each
 * Setup passes a test to one shared watcher and keeps the subscription in watch_; the tests that
 * need authored limits hold a Ref to their component. The tilt mover uses no node and shifts its
 * object in Update.
 */
#include "blocks/sensor/MobileSetups.h"

#include <algorithm>
#include <functional>

#include "platform/core/SceneObject.h"
#include "platform/input/Sensors.h"
#include "platform/rx/Sources.h"
#include "platform/time/Time.h"

namespace pelomir {
using namespace platform;

namespace {
// Tests `passes` once per frame from the next frame on; runs the node when it holds,
// once (and then stops) or every time.
rx::Disposable WatchEachFrame(NodeController& nc, std::function<bool()> passes, bool once) {
    Ref<NodeController> node(&nc);
    // Shared ownership keeps one flag even if the callback is copied.
    auto done = std::make_shared<bool>(false);
    return rx::EveryFrame().Subscribe([node, passes = std::move(passes), once, done](const long&) {
        if (*done || !passes()) return;
        // Set before the node runs, so a run that led back here could not start a second one.
        // Later frames then skip the test altogether.
        if (once) *done = true;
        if (NodeController* n = node.Get()) n->CheckCompletion();
    });
}
}  // namespace

void MobilTiltOnXSetup::Setup(NodeController& nc) {
    Ref<MobilTiltOnXSetup> self(this);
    watch_ = WatchEachFrame(nc, [self] {
        float x = Sensors::Current().Acceleration().x;
        // The Ref is tested before the limits are read. With the defaults, 0.5 passes and 1.3 is
        // refused.
        return self && self->angle <= x && x <= self->angleMax;
    }, true);
}

void MobileFaceDownSetup::Setup(NodeController& nc) {
    watch_ = WatchEachFrame(nc, [] { return Passes(Sensors::Current().Acceleration().z); }, true);
}

void MobileUpsideDownSetup::Setup(NodeController& nc) {
    // Passing false leaves the watcher armed, so it requests a run in each passing frame.
    watch_ = WatchEachFrame(nc, [] { return Passes(Sensors::Current().Acceleration().y); }, false);
}

void MobileBrightnessSetup::Setup(NodeController& nc) {
    Ref<MobileBrightnessSetup> self(this);
    watch_ = WatchEachFrame(nc, [self] {
        auto b = Sensors::Current().Brightness();
        if (!b || !self) return false;
        // Some devices report settings past 255; the range is authored in 0..1.
        float v = std::clamp(*b, 0.0f, 1.0f);
        return self->minBrightness <= v && v <= self->maxBrightness;
    }, true);
}

void TiltMobileMove::Update() {
    SceneObject* t = target ? target.Get() : &Owner();
    if (!t) return;
    float a = Sensors::Current().Acceleration().x;
    float x = t->GetTransform().LocalPosition().x;
    // Each bound blocks just its own direction, so an object that went past MaxX can still be
    // tilted back.
    bool left = a < -minAngle && x >= minX;
    bool right = a > minAngle && x <= MaxX;
    if (!left && !right) return;
    Vec3 p = t->GetTransform().Position();
    // The step grows with the tilt: 0.02 s, speed 5 and a reading of 0.5 move it by 0.05.
    p.x += Time::Current().DeltaTime() * speed * a;
    t->GetTransform().SetPosition(p);
}

}  // namespace pelomir
