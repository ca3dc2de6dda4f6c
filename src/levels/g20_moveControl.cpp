#include "levels/g20_moveControl.h"

#include "engine/TweenGlue.h"
#include "platform/core/SceneObject.h"

namespace pelomir {
using namespace platform;

namespace {
constexpr float STEP_SECONDS = 0.5f;
constexpr float BUMP_PIXELS = 18, BUMP_SECONDS = 0.3f;
}

// A new play of the level starts with the walker standing still.
void g20_moveControl::OnCreate() { moving_ = false; }

void g20_moveControl::OnDisable() {
    if (SceneObject* w = Item.Get()) KillTweensOf(*w);
    moving_ = false;
}

void g20_moveControl::Bump(Vec2 toward) {
    SceneObject* walker = Item.Get();
    if (!walker || moving_) return;
    KillTweensOf(*walker);
    walker->GetTransform().SetLocalPosition({0, 0, walker->GetTransform().LocalPosition().z});
    tween::PunchPosition(walker->GetTransform(), {toward.x * BUMP_PIXELS, toward.y * BUMP_PIXELS, 0}, BUMP_SECONDS, 2, 0.5f).SetTarget(walker);
}

void g20_moveControl::Walk(SceneObject& spot, bool sendBack) {
    SceneObject* walker = Item.Get();
    if (!walker) return;
    moving_ = true;
    uint64_t leg = ++leg_;
    KillTweensOf(*walker);  // a bump still under way
    walker->SetParent(&spot, true);
    Ref<g20_moveControl> self(this);
    // A tween also reports a kill after it completed: only the leg under way may unlock,
    // so a walk cut short never leaves the board locked and the way back is not cut.
    auto unlock = [self](uint64_t which) {
        if (auto* s = self.Get(); s && s->leg_ == which) s->moving_ = false;
    };
    TweenLocalMove(*walker, {0, 0, 0}, STEP_SECONDS, Ease::OutQuad, [self, sendBack, unlock, leg] {
        g20_moveControl* s = self.Get();
        if (!s) return;
        SceneObject* start = s->moveRoute.empty() ? nullptr : s->moveRoute[0].Current.Get();
        SceneObject* w = s->Item.Get();
        if (!sendBack || !start || !w) return unlock(leg);
        uint64_t back = ++s->leg_;
        w->SetParent(start, true);
        TweenLocalMove(*w, {0, 0, 0}, STEP_SECONDS, Ease::InOutQuad, [unlock, back] { unlock(back); }).OnKill([unlock, back] {
            unlock(back);
        });
    }).OnKill([unlock, leg] { unlock(leg); });
}

}  // namespace pelomir
