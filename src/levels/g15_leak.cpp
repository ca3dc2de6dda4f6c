/*
 * Shrinks the ball while `air` is shown, first killing the tweens already running on it so that no
 * swelling works against the shrink. One callback serves both completion and kill, so the node
 * goes on either way.
 */
#include "levels/g15_leak.h"

#include <algorithm>

#include "engine/TweenGlue.h"
#include "platform/core/SceneObject.h"

namespace pelomir {
using namespace platform;

// From 1.3 the shrink takes 0.6 seconds; from 0.7 or less it takes none.
float g15_leak::Duration(float scaleX) { return std::max(0.0f, scaleX - 0.7f); }

void g15_leak::OnComplete() {
    if (SceneObject* a = air.Get()) a->SetActive(true);
    SceneObject* b = Ball.Get();
    if (!b) {
        if (SceneObject* a = air.Get()) a->SetActive(false);
        FinishActing = true;
        return;
    }
    KillTweensOf(*b);
    Ref<g15_leak> self(this);
    auto done = [self] {
        auto* s = self.Get();
        if (!s) return;
        if (SceneObject* a = s->air.Get()) a->SetActive(false);
        s->FinishActing = true;
    };
    TweenLocalScale(*b, {0.7f, 0.7f, 0}, Duration(b->GetTransform().LocalScale().x), Ease::Linear, done).OnKill(done);
}

}  // namespace pelomir
