/*
 * Carries out a tile's part of the pair game, while g230_LianLianKan decides what a tap means.
 * OnComplete() passes the tap to onClick(), which may call back into Lift() and Vanish(), and
 * holds FinishActing back for the seconds returned.
 */
#include "levels/g230_LLKAction.h"

#include "audio/SoundManager.h"
#include "engine/TweenGlue.h"
#include "levels/g230_LianLianKan.h"
#include "platform/core/SceneObject.h"
#include "platform/time/Routine.h"
#include "platform/ui/Text.h"

namespace pelomir {
using namespace platform;
using Board = g230_LianLianKan;

namespace {
Routine FinishAfter(Ref<g230_LLKAction> self, float seconds) {
    co_await WaitRealtime(seconds);
    if (g230_LLKAction* s = self.Get()) s->FinishActing = true;
}

void Play(AudioTypeDefault sound) {
    if (SoundManager* s = SoundManager::Instance()) s->PlaySoundEffect(sound);
}
}  // namespace

bool g230_LLKAction::SameValue(const g230_LLKAction& other) const {
    // A tile without a text pairs with nothing, not even another such tile.
    const Text* a = Value.Get();
    const Text* b = other.Value.Get();
    return a && b && a->GetText() == b->GetText();
}

void g230_LLKAction::Lift(int direction, std::function<void()> onEnd) {
    // The target is relative to the current position: from y 10 up to 60 and back to 10. This
    // holds only if the first move has ended before the next begins.
    Vec3 to = GetTransform().LocalPosition() + Vec3{0, direction * Board::LIFT, 0};
    if (direction > 0) Play(AudioTypeDefault::Audio_Bubble);
    Tween t = TweenLocalMove(Owner(), to, Board::LIFT_SECONDS, direction > 0 ? Ease::OutBack : Ease::InBack);
    if (onEnd) t.OnComplete(std::move(onEnd));
}

void g230_LLKAction::Vanish(std::function<void()> onGone) {
    Ref<SceneObject> tile(&Owner());
    // Shared by both paths: without smoke it runs at once, otherwise when the smoke is full size.
    // The tile is hidden before `onGone` runs.
    auto hide = [tile, onGone = std::move(onGone)] {
        if (SceneObject* o = tile.Get()) o->SetActive(false);
        if (onGone) onGone();
    };
    SceneObject* s = smoke.Get();
    if (!s) {
        hide();
        return;
    }
    Play(AudioTypeDefault::Audio_SetPlant);
    s->GetTransform().SetLocalScale({0, 0, 0});
    s->SetActive(true);
    TweenLocalScale(*s, {1, 1, 1}, Board::SMOKE_SECONDS, Ease::Linear).OnComplete(std::move(hide));
}

void g230_LLKAction::OnComplete() {
    float wait = Board::onClick(*this);
    if (wait <= 0) {
        FinishActing = true;
        return;
    }
    RoutineRunner::Current().StartDetached(FinishAfter(Ref<g230_LLKAction>(this), wait));  // runs on while the tile is hidden
}

// The selection is static and outlives the tile, so it is dropped here.
void g230_LLKAction::OnDestroy() {
    if (Board::NowSele() == this) Board::ClearSelection();
}

}  // namespace pelomir
