#include "levels/g43_fallAction.h"

#include <algorithm>

#include "engine/InGameEventsHandler.h"
#include "engine/TweenGlue.h"
#include "levels/g43_birdMoveAction.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Graphic.h"

namespace pelomir {
using namespace platform;
namespace tw = platform::tween;

float g43_fallAction::Duration(float y) {
    return std::max(0.0f, (y - g43_birdMoveAction::GROUND_Y) * 0.001f);
}

namespace {
void TakeTouches(SceneObject* o, bool take) {
    if (!o) return;
    if (auto* g = o->GetComponent<Graphic>()) g->RaycastTarget = take;
}
}  // namespace

void g43_fallAction::OnComplete() {
    g43_birdMoveAction* move = bma.Get();
    SceneObject* bird = move ? move->birdHeight.Get() : nullptr;
    SceneObject* tree = move ? move->treeHeight.Get() : nullptr;
    g43_birdMoveAction::jumpCount() = 0;
    if (!bird) {
        g43_birdMoveAction::isJumping() = false;
        FinishActing = true;
        return;
    }
    g43_birdMoveAction::isJumping() = true;
    TakeTouches(bird, false);
    KillTweensOf(*bird);
    if (tree) KillTweensOf(*tree);

    // From where the bird is: moveY belongs to the button that made the last jump, and
    // the other button's action may be the one named here.
    float seconds = Duration(bird->GetTransform().LocalPosition().y);
    Ref<g43_fallAction> self(this);
    Ref<SceneObject> birdRef(bird);
    auto done = [self, birdRef] {
        g43_birdMoveAction::isJumping() = false;
        TakeTouches(birdRef.Get(), true);
        if (auto* s = self.Get()) s->FinishActing = true;
    };
    tw::Sequence seq;
    seq.SetTarget(bird);
    // The tree scrolls back while the bird drops, so the player sees it fall all the way
    // down to the ground instead of out of the picture below the scrolled tree.
    seq.Append(tw::LocalMoveY(bird->GetTransform(), g43_birdMoveAction::GROUND_Y, seconds).SetEase(Ease::InCirc));
    if (tree) seq.Join(tw::LocalMoveY(tree->GetTransform(), 0, seconds).SetEase(Ease::InCirc));
    seq.AppendCallback([self] {
        if (auto* s = self.Get()) {
            SceneObject* at = s->Owner().Parent() ? s->Owner().Parent() : &s->Owner();
            InGameEventsHandler::OnShowLevelResult().OnNext({at->GetTransform().Position(), false});
        }
    });
    seq.AppendInterval(0.7f);
    seq.AppendCallback(done);
    seq.OnKill(done);
}

}  // namespace pelomir
