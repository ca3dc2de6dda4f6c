/*
 * Chains straight random walks: Update() starts a new tween whenever none is active, until
 * stopMove() clears `canMove_`. OnEnable() sets it again.
 */
#include "levels/g23_randomMove.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"

namespace pelomir {
using namespace platform;

// A new play of the level wanders again, even if the object was stopped before.
void g23_randomMove::OnEnable() { canMove_ = true; }

void g23_randomMove::Update() {
    if (!canMove_ || Moving()) return;
    Random& rng = Random::Current();
    Vec3 from = Owner().GetTransform().LocalPosition();
    // Value 0.75 with width 720 gives x 180; the box reaches from -360 to 360.
    Vec3 to{std::round((rng.Value() - 0.5f) * width), std::round((rng.Value() - 0.5f) * height), from.z};
    // Distance times `speed` keeps the pace even: 200 units at 0.5 take 100 seconds.
    float seconds = std::max(0.0f, (to - from).Length() * speed);
    Ref<SceneObject> self(&Owner());
    move_ = TweenLocalMove(Owner(), to, seconds, Ease::Linear);
    move_.OnUpdate([self] {
        if (SceneObject* o = self.Get()) {
            Vec3 p = o->GetTransform().LocalPosition();
            o->GetTransform().SetLocalPosition({std::round(p.x), std::round(p.y), p.z});
        }
    });
}

void g23_randomMove::stopMove() {
    // Cleared along with the kill, or the next Update() would start another walk.
    canMove_ = false;
    if (move_.IsValid()) move_.Kill();
}

void g23_randomMove::OnDestroy() { stopMove(); }

bool g23_randomMove::InvokeMethod(std::string_view method, const EventCall&) {
    if (method != "stopMove") return false;
    stopMove();
    return true;
}

}  // namespace pelomir
