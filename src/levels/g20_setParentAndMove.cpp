/*
 * Reparents `Item`, then slides it to its new parent's origin and reports the end through
 * FinishActing.
 */
#include "levels/g20_setParentAndMove.h"

#include <algorithm>

#include "engine/TweenGlue.h"
#include "platform/core/SceneObject.h"

namespace pelomir {
using namespace platform;

float g20_setParentAndMove::Duration(float distance, float speed) { return std::max(0.0f, distance * speed); }

void g20_setParentAndMove::OnComplete() {
    SceneObject* item = Item.Get();
    SceneObject* parent = Parent.Get();
    if (!item || !parent) {
        FinishActing = true;
        return;
    }
    // The time comes from the world distance in x and y: 500 units at 0.001 take half a second.
    float d = Vec2::Distance(item->GetTransform().Position().xy(), parent->GetTransform().Position().xy());
    item->SetParent(parent, true);
    KillTweensOf(*item);
    Ref<g20_setParentAndMove> self(this);
    auto done = [self] {
        if (auto* s = self.Get()) s->FinishActing = true;
    };
    // A killed tween finishes the action too, so nothing waits forever; running `done` twice is
    // harmless.
    TweenLocalMove(*item, {0, 0, 0}, Duration(d, speed), Ease::InOutQuad, done).OnKill(done);
}

}  // namespace pelomir
