/*
 * Controls authored tween animations on behalf of nodes. Playing sends one command to each
 * animation on an object and then waits on a timer, while pausing finishes at once and the check
 * merely reads the playing state.
 */
#include "blocks/motion/GlideActions.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Result.h"
#include "platform/core/SceneObject.h"
#include "platform/rx/Sources.h"
#include "platform/tween/TweenAnimation.h"

namespace pelomir {
using namespace platform;
using platform::tween::TweenAnimation;

void PlayGlideAnimationAction::OnComplete() {
    SceneObject* go = Go.Get();
    std::vector<TweenAnimation*> anims = go ? go->GetComponents<TweenAnimation>() : std::vector<TweenAnimation*>{};
    // A missing object and an object without animations both end here, before any wait is set up.
    if (anims.empty()) throw Error("PlayGlideAnimationAction: " + (go ? go->Name() : std::string("no object")) + " has no tween animation");
    float longest = 0;
    for (TweenAnimation* a : anims) {
        switch (PlayType) {
            case Type::Forward:
                a->Rewind();
                a->PlayForward();
                break;
            case Type::Backword: a->PlayBackwards(); break;
            case Type::Reset: a->Rewind(); break;
            case Type::Restart: a->Restart(); break;
            case Type::Kill: a->Kill(); break;
        }
        // The wait covers the slowest animation and applies to every PlayType, Kill and Reset
        // included. Delay 0.5 with duration 1 outlasts delay 0 with duration 1.2, so the result is
        // 1.5 s.
        longest = std::max(longest, a->delay + a->duration);
    }
    // Rounds up, so the timer is not shorter than the animation: 1.0004 s becomes 1001 ms.
    double ms = std::ceil(1000.0 * static_cast<double>(longest));
    Ref<PlayGlideAnimationAction> self(this);
    wait_ = rx::Timer(ms / 1000.0, rx::TimeKind::Unscaled).Subscribe([self](const long&) {
        if (auto* s = self.Get()) s->FinishActing = true;
    });
}

void PauseGlideAction::OnComplete() {
    if (TweenAnimation* a = animation.Get()) a->Pause();
    FinishActing = true;
}

bool GlideIsPlayingCheck::Check() {
    TweenAnimation* a = glide.Get();
    return a && a->IsPlaying();
}

}  // namespace pelomir
