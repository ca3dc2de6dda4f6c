#include "levels/g43_birdMoveAction.h"

#include "audio/SoundManager.h"
#include "engine/NodeController.h"
#include "engine/TweenGlue.h"
#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"

namespace pelomir {
using namespace platform;
namespace tw = platform::tween;

namespace {
// One per Context, so a new level (and every test) starts on the ground.
struct ClimbState {
    int32_t jumpCount = 0;
    bool isJumping = false;
};
ClimbState& Climb() { return Context::Current().Service<ClimbState>(); }
}  // namespace

int32_t& g43_birdMoveAction::jumpCount() { return Climb().jumpCount; }
bool& g43_birdMoveAction::isJumping() { return Climb().isJumping; }

// The climb of a level that is entered again (or rebuilt) starts from the ground.
void g43_birdMoveAction::OnCreate() {
    jumpCount() = 0;
    isJumping() = false;
}

void g43_birdMoveAction::OnComplete() {
    SceneObject* bird = birdHeight.Get();
    if (!bird || isJumping()) {
        // No bird, or a jump already in the air: this press is not a jump.
        FinishActing = true;
        return;
    }
    isJumping() = true;
    if (auto* sound = SoundManager::Instance()) sound->PlaySoundEffect(AudioTypeDefault::Audio_Bubble);

    Vec3 p = bird->GetTransform().LocalPosition();
    moveY = p.y + JUMP_HEIGHT;
    float sideX = Lr == Side::right ? RIGHT_X : LEFT_X;
    tw::Sequence seq;
    seq.SetTarget(bird);
    seq.Append(tw::LocalMoveY(bird->GetTransform(), moveY, 0.5f).SetEase(Ease::OutBack));
    if (p.x != sideX) seq.Join(tw::LocalMoveX(bird->GetTransform(), sideX, 0.5f).SetEase(Ease::Linear));

    SceneObject* branches = Branch.Get();
    int32_t n = jumpCount();
    bool lands = false;
    if (branches && n >= 0 && static_cast<size_t>(n) < branches->ChildCount()) {
        const std::string& side = branches->Child(static_cast<size_t>(n)).Name();
        lands = (side == "L" && Lr == Side::left) || (side == "R" && Lr == Side::right);
    }
    if (lands) {
        if (SceneObject* tree = treeHeight.Get(); tree && moveY > 0)
            seq.Append(tw::LocalMoveY(tree->GetTransform(), GROUND_Y - moveY, 0.5f));
        jumpCount() = n + 1;
    } else {
        jumpCount() = 0;
    }
    Ref<g43_birdMoveAction> self(this);
    seq.AppendCallback([self, lands] {
        g43_birdMoveAction* s = self.Get();
        if (!s) return;
        s->FinishActing = true;
        if (lands) {
            isJumping() = false;
            return;
        }
        // A miss stays "in the air" until the fall has played, so nothing else makes the
        // bird fall a second time meanwhile.
        if (NodeController* fall = s->FallNC.Get()) fall->CheckCompletion();
        else isJumping() = false;
    });
    seq.OnKill([self] {
        if (auto* s = self.Get()) s->FinishActing = true;
    });
}

}  // namespace pelomir
