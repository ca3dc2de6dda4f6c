/*
 * Shrinks an object by a fixed step per call, restarting the tween from the pending goal.
 */
#include "levels/Lv101_IceMountain.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

namespace pelomir {
using namespace platform;

void Lv101_IceMountain::DoScale() {
    SceneObject* ice = transIceMountain.Get();
    if (!ice) return;
    // A second call during the melt from 1.0 to 0.9 starts from 0.9, not the scale reached so far,
    // and so aims at 0.8.
    Vec3 from = melt_.IsActive() ? target_ : ice->GetTransform().LocalScale();
    if (melt_.IsActive()) melt_.Kill();
    target_ = {std::max(0.0f, from.x - STEP), std::max(0.0f, from.y - STEP), std::max(0.0f, from.z - STEP)};
    melt_ = TweenLocalScale(*ice, target_, SECONDS, Ease::OutQuad);
}

void Lv101_IceMountain::OnDestroy() {
    if (melt_.IsActive()) melt_.Kill();
}

bool Lv101_IceMountain::InvokeMethod(std::string_view method, const EventCall&) {
    if (method != "DoScale") return false;
    DoScale();
    return true;
}

}  // namespace pelomir
