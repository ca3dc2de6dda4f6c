#include "levels/g140_anim.h"

#include <algorithm>

#include "engine/NodeController.h"
#include "engine/TweenGlue.h"
#include "platform/core/SceneObject.h"
#include "platform/time/Time.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"

namespace pelomir {
using namespace platform;

namespace {
constexpr float MIN_TIME = 1e-3f;  // a zero or negative time fills at once, never divides by 0
}

// A new play of the level can be won again.
void g140_anim::OnEnable() {
    completed_ = false;
    pressed_ = false;
}

void g140_anim::OnDisable() { pressed_ = false; }

void g140_anim::PointerDown(PointerEvent&) { pressed_ = true; }
void g140_anim::PointerUp(PointerEvent&) { pressed_ = false; }

void g140_anim::Update() {
    SceneObject* b = body.Get();
    if (!pressed_ || !b) return;
    Vec3 s = b->GetTransform().LocalScale();
    if (s.y < 1) {
        // Per second: the red alpha by 1 / time, the y scale by 0.6 / time.
        float dt = Time::Current().DeltaTime() / std::max(time, MIN_TIME);
        s.y = std::min(1.0f, s.y + 0.6f * dt);
        b->GetTransform().SetLocalScale(s);
        if (Image* r = red.Get()) r->Tint.a = Clamp01(r->Tint.a + dt);
    }
    if (s.y >= 1) Complete();
}

void g140_anim::drinkBlood() {
    if (SceneObject* b = body.Get()) {
        Vec3 s = b->GetTransform().LocalScale();
        TweenLocalScale(*b, {s.x, Clamp01(s.y + SIP_SCALE), s.z}, 1, Ease::Linear);
    }
    if (Image* r = red.Get()) TweenAlphaTo(AlphaChannel::Of(*r), Clamp01(r->Tint.a + SIP_ALPHA), 1, Ease::Linear);
}

void g140_anim::check() {
    if (SceneObject* b = body.Get(); b && b->GetTransform().LocalScale().y >= 1) Complete();
}

// Once per play: holding on after the body is full (or asking again) does not run Nc anew.
void g140_anim::Complete() {
    if (completed_) return;
    completed_ = true;
    if (NodeController* n = Nc.Get()) n->CheckCompletion();
}

bool g140_anim::InvokeMethod(std::string_view method, const EventCall&) {
    if (method == "drinkBlood") drinkBlood();
    else if (method == "check") check();
    else return false;
    return true;
}

}  // namespace pelomir
