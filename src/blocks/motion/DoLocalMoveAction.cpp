/*
 * Runs node actions as tweens and reports back through FinishActing, which is set at the end of
 * the movement or, for fills and clips, at once. A missing object sets the flag immediately, so
 * the node is not left waiting. Callbacks hold a Ref to their action and test it first, since the
 * action may be gone when a tween or timer fires. The relative moves work differently: they share
 * two running flags in a context service, one for the check and one for the control.
 */
#include "blocks/motion/DoLocalMoveAction.h"

#include <cmath>

#include "platform/animation/ClipPlayer.h"
#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/rx/Sources.h"
#include "platform/ui/Image.h"

namespace pelomir {
using namespace platform;

void DoLocalMoveAction::OnComplete() {
    SceneObject* t = transTarget.Get();
    if (!t) {
        FinishActing = true;
        return;
    }
    Vec3 from = t->GetTransform().LocalPosition();
    // A relative move adds vecTo to the local start: from (1, 2, 0) with vecTo (3, 0, 0) it ends
    // at (4, 2, 0), an absolute one at (3, 0, 0).
    Vec3 to = isRelative ? from + vecTo : vecTo;
    Ref<DoLocalMoveAction> self(this);
    Ref<SceneObject> target(t);
    // The start position is captured by value because the return leg needs it after the object has
    // moved away.
    TweenLocalMove(*t, to, fDuration, ease, [self, target, from] {
        DoLocalMoveAction* s = self.Get();
        if (!s) return;
        if (!s->rebound) {
            InvokeEvent(s->onComplted);
            s->FinishActing = true;
            return;
        }
        // Back the same way (the tween played backwards), then the node may go on.
        if (SceneObject* tt = target.Get()) TweenLocalMove(*tt, from, s->fDuration, s->ease);
        // The end of the return leg is timed, not taken from its tween, so the node goes on even
        // when the target is gone by then. With fDuration 0.5 the event comes about 1 s after the
        // start.
        s->wait_ = rx::Timer(s->fDuration).Subscribe([self](const long&) {
            if (DoLocalMoveAction* s2 = self.Get()) {
                InvokeEvent(s2->onComplted);
                s2->FinishActing = true;
            }
        });
    });
}

void localMoveXOrYAction::OnComplete() {
    SceneObject* t = transTarget.Get();
    if (!t) {
        FinishActing = true;
        return;
    }
    Vec3 from = t->GetTransform().LocalPosition();
    Vec3 to = from;
    // A reference into the end position, so one component changes and the others keep their start
    // values: moveY, relative, moveTo 2 turns (1, 3, 0) into (1, 5, 0).
    float& axis = moveY ? to.y : to.x;
    axis = isRelative ? axis + moveTo : moveTo;
    Ref<localMoveXOrYAction> self(this);
    // Ends or killed: either way the node goes on.
    auto done = [self] {
        if (auto* s = self.Get()) {
            InvokeEvent(s->onComplted);
            s->FinishActing = true;
        }
    };
    TweenLocalMove(*t, to, fDuration, ease, done).OnKill(done);
}

void DoMoveToTargetAction::OnComplete() {
    SceneObject* m = mover.Get();
    SceneObject* t = target.Get();
    if (!m || !t) {
        FinishActing = true;
        return;
    }
    // The destination is read once, here; a target that moves later is not followed.
    Vec3 to = t->GetTransform().Position();
    Ref<DoMoveToTargetAction> self(this);
    TweenWorldMove(*m, to, fDuration, ease, [self] {
        if (auto* s = self.Get()) {
            InvokeEvent(s->OnCompleteEvent);
            s->FinishActing = true;
        }
    });
    if (bLookAtTarget) {
        // Turn so that the object's right side points at (target x, target y, 0).
        Vec3 p = m->GetTransform().Position();
        // The angle comes from world positions: a mover at (0, 0) and a target at (1, 1) give 45
        // degrees. The turn takes 0.1 s beside the move and has no part in finishing the node.
        float deg = std::atan2(to.y - p.y, to.x - p.x) * RAD2DEG;
        TweenLocalRotationZ(*m, deg, 0.1f, ease, 1, LoopType::Restart, RotateMode::Fast);
    }
}

void RotateAction::OnComplete() {
    SceneObject* t = Tr.Get();
    if (!t) {
        FinishActing = true;
        return;
    }
    // Clears the object's earlier tweens first, so that an older rotation does not compete with
    // the new one for the same angle.
    KillTweensOf(*t);
    Ref<RotateAction> self(this);
    TweenLocalRotationZ(*t, angle, Time, ease, loops, loopType, rotateMode, [self] {
        if (auto* s = self.Get()) s->FinishActing = true;
    });
}

void PlayImageFillAction::OnComplete() {
    if (Image* i = img.Get()) TweenFill(*i, fEndFillAmount, fDuration, ease);
    FinishActing = true;
}

namespace {
struct MoveAni {
    bool play = false;
    Tween move;
};
struct MoveAniFlags {
    MoveAni check, control;
};
// The flags belong to the current context, not to a component, so all instances of one class share
// one flag.
MoveAniFlags& Flags() { return Context::Current().Service<MoveAniFlags>(); }

// Starts the relative move unless one is running. A move whose object was destroyed
// ends quietly; its flag must not block every later move, so a flag without a live
// move counts as clear.
bool StartRelativeMove(MoveAni& m, SceneObject* t, bool upDown, float dis, float seconds) {
    if (m.play && m.move.IsActive()) return false;
    m.play = false;
    if (!t) return false;
    // Set before the tween is created, so a callback that clears the flag always comes after this
    // line.
    m.play = true;
    Vec3 to = t->GetTransform().LocalPosition() + (upDown ? Vec3{0, dis, 0} : Vec3{dis, 0, 0});
    // The callbacks need just the shared flag, so they point into the service and do not depend on
    // the component that started the move.
    MoveAni* flag = &m;
    m.move = TweenLocalMove(*t, to, seconds, Ease::Unset, [flag] { flag->play = false; });
    m.move.OnKill([flag] { flag->play = false; });
    return true;
}
}  // namespace

bool& RelativeMoveAniCheck::isPlay() { return Flags().check.play; }
bool& RelativeMoveAniControl::isPlay() { return Flags().control.play; }

// The check has a side effect: a true result means that this very call started the move. It is
// false while an earlier move runs or when the object is missing.
bool RelativeMoveAniCheck::Check() { return StartRelativeMove(Flags().check, t.Get(), isUpDown, moveDis, time_); }

void RelativeMoveAniControl::DoAni() { StartRelativeMove(Flags().control, t.Get(), isUpDown, moveDis, time_); }

bool RelativeMoveAniControl::InvokeMethod(std::string_view method, const EventCall&) {
    if (method != "DoAni") return false;
    DoAni();
    return true;
}

void PlayVelkAnimationAction::OnComplete() {
    if (ClipPlayer* a = anim.Get()) {
        a->Play();
        if (bPlayOnce) {
            Ref<ClipPlayer> player(a);
            // Real time is used here, so a changed game time scale does not shift the switch-off.
            // The node does not wait for it.
            timer_ = rx::Timer(a->DefaultClipLength(), rx::TimeKind::Unscaled).Subscribe([player](const long&) {
                if (ClipPlayer* p = player.Get()) p->SetEnabled(false);
            });
        }
    }
    FinishActing = true;
}

}  // namespace pelomir
