/*
 * Carries out a tile's side of a tap. OnComplete lets the board's onClick decide, and the seconds
 * it returns settle whether the action finishes at once or later through FinishAfter. Turn chains
 * two scale tweens, the second started by the end of the first. Whatever runs later holds Refs and
 * tests them, since a tile may be gone by then.
 */
#include "levels/g100_LLKAction.h"

#include "audio/SoundManager.h"
#include "engine/TweenGlue.h"
#include "levels/g100_LianLianKan.h"
#include "platform/core/SceneObject.h"
#include "platform/time/Routine.h"
#include "platform/ui/Text.h"

namespace pelomir {
using namespace platform;

namespace {
Routine FinishAfter(Ref<g100_LLKAction> self, float seconds) {
    co_await WaitRealtime(seconds);
    if (g100_LLKAction* s = self.Get()) s->FinishActing = true;
}
}  // namespace

bool g100_LLKAction::TurnedToBack() const {
    SceneObject* back = CardBack.Get();
    return back && back->ActiveSelf();
}

// Compares the texts themselves; a tile without a Value matches nothing.
bool g100_LLKAction::SameValue(const g100_LLKAction& other) const {
    const Text* a = Value.Get();
    const Text* b = other.Value.Get();
    return a && b && a->GetText() == b->GetText();
}

void g100_LLKAction::ShowSelect(bool shown) {
    if (SceneObject* s = Select.Get()) s->SetActive(shown);
}

void g100_LLKAction::Turn(bool toBack) {
    SceneObject* out = (toBack ? CardFace : CardBack).Get();
    SceneObject* in = (toBack ? CardBack : CardFace).Get();
    if (!out || !in) return;
    out->GetTransform().SetLocalScale({1, 1, 1});
    in->GetTransform().SetLocalScale({0, 0, 0});
    if (SoundManager* s = SoundManager::Instance()) s->PlaySoundEffect(AudioTypeDefault::Audio_Bubble);
    Ref<g100_LLKAction> self(this);
    Ref<SceneObject> outRef(out), inRef(in);
    // Half a second of shrinking plus half a second of growing makes the one second that onClick
    // returns for a pair, so a change to either has to keep them equal.
    TweenLocalScale(*out, {0, 0, 0}, HALF_TURN_SECONDS, Ease::Linear).OnComplete([self, outRef, inRef] {
        g100_LLKAction* s = self.Get();
        SceneObject* o = outRef.Get();
        SceneObject* i = inRef.Get();
        if (!s || !o || !i) return;
        s->ShowSelect(false);
        o->SetActive(false);
        i->SetActive(true);
        TweenLocalScale(*i, {1, 1, 1}, HALF_TURN_SECONDS, Ease::Linear);
    });
}

void g100_LLKAction::OnComplete() {
    float wait = g100_LianLianKan::onClick(*this);
    if (wait <= 0) {
        FinishActing = true;
        return;
    }
    RoutineRunner::Current().StartDetached(FinishAfter(Ref<g100_LLKAction>(this), wait));  // runs on while the tile is hidden
}

void g100_LLKAction::OnDestroy() {
    // Only the selected tile clears the selection, so destroying another one leaves it standing.
    if (g100_LianLianKan::NowSele() == this) g100_LianLianKan::ClearSelection();
}

}  // namespace pelomir
