#include "levels/g80_rotateAction.h"

#include <algorithm>

#include "engine/TweenGlue.h"
#include "platform/core/SceneObject.h"

namespace pelomir {
using namespace platform;

float g80_rotateAction::AngleOf(int32_t step) const {
    int32_t n = Count();
    return 360.0f / static_cast<float>(n) * static_cast<float>(((step % n) + n) % n);
}

void g80_rotateAction::OnStart() {
    // An authored step out of range (or negative) still names a position on the dial.
    int32_t n = Count();
    nowAngle = ((nowAngle % n) + n) % n;
    if (SceneObject* t = tr.Get()) t->GetTransform().SetLocalEulerAngles({0, 0, AngleOf(nowAngle)});
}

void g80_rotateAction::OnComplete() {
    nowAngle = (nowAngle + 1) % Count();
    SceneObject* t = tr.Get();
    if (!t) {
        FinishActing = true;
        return;
    }
    KillTweensOf(*t);
    Ref<g80_rotateAction> self(this);
    // Fast mode takes the shortest way: the last step back to 0 turns forward, not all the way round.
    TweenLocalRotationZ(*t, AngleOf(nowAngle), std::max(0.0f, time), Ease::OutQuad, 1, LoopType::Restart,
                        RotateMode::Fast, [self] {
                            if (auto* s = self.Get()) s->FinishActing = true;
                        });
}

}  // namespace pelomir
