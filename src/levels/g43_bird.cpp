/*
 * Answers the FallOrAdsorb event by snapping the bird to a branch in reach or, failing that,
 * completing the fall controller. The jump count and jumping flag live in g43_birdMoveAction and
 * are shared with the jumps and falls. OnStart must have recorded startY before Adsorb can work
 * out a height.
 */
#include "levels/g43_bird.h"

#include "blocks/touch/PointerSpace.h"
#include "engine/NodeController.h"
#include "engine/TweenGlue.h"
#include "levels/g43_birdMoveAction.h"
#include "platform/core/SceneObject.h"

namespace pelomir {
using namespace platform;
namespace tw = platform::tween;

namespace {
float Distance2D(const SceneObject& a, const SceneObject& b) {
    return Vec2::Distance(a.GetTransform().Position().xy(), b.GetTransform().Position().xy());
}
}  // namespace

// A new play of the level climbs from the ground.
void g43_bird::OnCreate() {
    g43_birdMoveAction::jumpCount() = 0;
    g43_birdMoveAction::isJumping() = false;
}

void g43_bird::OnStart() {
    if (SceneObject* b = bird.Get()) {
        SettleLayout(*b);  // a UI bird's place comes from its rectangle's first layout
        startX = b->GetTransform().LocalPosition().x;
        startY = b->GetTransform().LocalPosition().y;
    }
}

void g43_bird::FallOrAdsorb() {
    SceneObject* b = bird.Get();
    if (!b) return;
    bool onBranch = false;
    if (SceneObject* all = branch.Get())
        for (SceneObject* br : all->Children())
            if (Distance2D(*br, *b) < BRANCH_REACH) {
                Adsorb(*br);
                onBranch = true;
            }
    // A jump or fall in progress ends by itself, so a fall must not be started on top of it.
    if (g43_birdMoveAction::isJumping() || onBranch) return;
    SceneObject* finish = finishPoint.Get();
    if (finish && Distance2D(*finish, *b) < FINISH_REACH) return;
    if (NodeController* nc = ncFall.Get()) nc->CheckCompletion();
}

void g43_bird::Adsorb(SceneObject& onBranch) {
    SceneObject* b = bird.Get();
    if (!b) return;
    float index = static_cast<float>(onBranch.SiblingIndex());
    float x = onBranch.GetTransform().LocalPosition().x > 0 ? g43_birdMoveAction::RIGHT_X : g43_birdMoveAction::LEFT_X;
    // Height comes from the branch's sibling index, not its position: with startY -282, index 1
    // gives -282 + 320 = 38, and the tree then scrolls to -282 - 38 = -320.
    float y = startY + g43_birdMoveAction::JUMP_HEIGHT * (index + 1);
    b->GetTransform().SetLocalPosition({x, y, b->GetTransform().LocalPosition().z});
    if (SceneObject* t = tree.Get(); t && y > 0) tw::LocalMoveY(t->GetTransform(), g43_birdMoveAction::GROUND_Y - y, 0.5f);
    // The count doubles as the index of the next branch a jump looks up.
    g43_birdMoveAction::jumpCount() = static_cast<int32_t>(onBranch.SiblingIndex()) + 1;
}

bool g43_bird::InvokeMethod(std::string_view method, const EventCall&) {
    if (method != "FallOrAdsorb") return false;
    FallOrAdsorb();
    return true;
}

}  // namespace pelomir
