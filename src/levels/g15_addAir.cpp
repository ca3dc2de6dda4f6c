#include "levels/g15_addAir.h"

#include "engine/TweenGlue.h"
#include "platform/core/SceneObject.h"

namespace pelomir {
using namespace platform;

void g15_addAir::OnComplete() {
    SceneObject* b = ball.Get();
    if (!b) {
        FinishActing = true;
        return;
    }
    Vec3 to = b->GetTransform().LocalScale() + Vec3{0.3f, 0.3f, 0};
    Ref<g15_addAir> self(this);
    auto done = [self] {
        if (auto* s = self.Get()) s->FinishActing = true;
    };
    // A leak may kill the swelling; the node still goes on.
    TweenLocalScale(*b, to, 1.0f, Ease::Linear, done).OnKill(done);
}

}  // namespace pelomir
