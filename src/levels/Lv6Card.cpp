/*
 * Turns cards over with two chained tweens and judges the pair once a turn has ended. Level events
 * reach SetCurCard and TurnCard through InvokeMethod; when the second half of a turn ends,
 * TurnCard calls CheckLink itself. A mismatch starts TurnBackLater, which sends both cards through
 * TurnCard again. SetCurCard must run before the card's face appears, since it judges by the
 * number of faces already up.
 */
#include "levels/Lv6Card.h"

#include "audio/SoundManager.h"
#include "engine/InGameEventsHandler.h"
#include "engine/NodeController.h"
#include "engine/TweenGlue.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Graphic.h"

namespace pelomir {
using namespace platform;

namespace {
Ref<SceneObject>& SharedCurCard() {
    static Ref<SceneObject> card;
    return card;
}

Tween TurnY(SceneObject& side, float by, std::function<void()> onEnd) {
    Transform& t = side.GetTransform();
    // The turn is added to the current angle, so from 0 a turn by 90 ends edge-on.
    Vec3 to = t.LocalEulerAngles() + Vec3{0, by, 0};
    return tween::LocalRotate(t, to, Lv6Card::TURN_SECONDS, RotateMode::FastBeyond360)
        .SetEase(Ease::Linear)
        .OnComplete(std::move(onEnd));
}
}  // namespace

SceneObject* Lv6Card::CurCard() { return SharedCurCard().Get(); }

// A new board starts with no half-made pair, whatever the last play left behind.
void Lv6Card::OnCreate() { SharedCurCard() = nullptr; }

int Lv6Card::ShownFaces() const {
    SceneObject* root = cardRoot.Get();
    if (!root) return 0;
    int n = 0;
    for (SceneObject* o : root->Descendants(false))
        if (o->Name() == FACE_NAME && o->ActiveInHierarchy()) ++n;
    return n;
}

void Lv6Card::SetCurCard(SceneObject& card) {
    // With 0, 2 or 4 faces up this card opens a new pair; with 1 or 3 it is the second, and the
    // first stays current.
    if (ShownFaces() % 2 == 0) SharedCurCard() = &card;
}

void Lv6Card::TurnCard(SceneObject& card) {
    if (card.ChildCount() < 2) return;
    SceneObject& face = card.Child(0);
    SceneObject& back = card.Child(1);
    SceneObject& out = face.ActiveSelf() ? face : back;
    SceneObject& in = &out == &face ? back : face;
    if (SceneObject* stop = transStopTouch.Get()) stop->SetActive(true);
    // A card in mid-turn takes no taps. The end of the turn allows them again only if the back is
    // showing.
    if (auto* g = card.GetComponent<Graphic>()) g->RaycastTarget = false;
    if (SoundManager* s = SoundManager::Instance()) s->PlaySoundEffect(AudioTypeDefault::Audio_Bubble);
    Ref<Lv6Card> self(this);
    Ref<SceneObject> cardRef(&card), outRef(&out), inRef(&in);
    // Tweens left from an earlier turn would pull the same sides to other angles.
    KillTweensOf(out);
    KillTweensOf(in);
    // The callbacks hold Refs and test them, because the card or board may be destroyed during the
    // turn.
    TurnY(out, 90, [self, cardRef, outRef, inRef] {
        SceneObject* o = outRef.Get();
        SceneObject* i = inRef.Get();
        if (!o || !i) return;
        o->SetActive(false);
        // The incoming side starts edge-on, wherever an earlier turn left it.
        Vec3 e = i->GetTransform().LocalEulerAngles();
        i->GetTransform().SetLocalEulerAngles({e.x, 90, e.z});
        i->SetActive(true);
        // From 90 by -90 brings the incoming side flat at 0.
        TurnY(*i, -90, [self, cardRef, inRef] {
            Lv6Card* s = self.Get();
            SceneObject* c = cardRef.Get();
            SceneObject* in = inRef.Get();
            if (!s || !c || !in) return;
            // The face is child 0, so the sibling index tells which side came up.
            bool faceUp = in->SiblingIndex() == 0;
            if (auto* g = c->GetComponent<Graphic>()) g->RaycastTarget = !faceUp;
            if (SceneObject* stop = s->transStopTouch.Get()) stop->SetActive(false);
            s->CheckLink(*c);
        });
    });
}

void Lv6Card::CheckLink(SceneObject& card) {
    SceneObject* cur = CurCard();
    if (cur && cur->Name() != card.Name()) {
        // Cleared before the cards turn back, so the CheckLink that ends each backward turn finds
        // no current card and reports no second mismatch. After a match it stays set until
        // SetCurCard replaces it.
        SharedCurCard() = nullptr;
        // Both faces stay up long enough to be remembered; no other card turns meanwhile.
        if (SceneObject* stop = transStopTouch.Get()) stop->SetActive(true);
        if (NodeController* nc = ncMismatch.Get()) nc->CheckCompletion();
        StartRoutine(*this, TurnBackLater(Ref<SceneObject>(cur), Ref<SceneObject>(&card)));
        return;
    }
    if (ShownFaces() == FACES_TO_WIN)
        InGameEventsHandler::OnShowLevelResult().OnNext({GetTransform().Position(), true});
}

Routine Lv6Card::TurnBackLater(Ref<SceneObject> first, Ref<SceneObject> second) {
    co_await Wait(MISMATCH_HOLD_SECONDS);
    if (SceneObject* c = first.Get()) TurnCard(*c);
    if (SceneObject* c = second.Get()) TurnCard(*c);
}

bool Lv6Card::InvokeMethod(std::string_view method, const EventCall& call) {
    SceneObject* card = &Owner();
    if (!call.String.empty()) {
        SceneObject* root = cardRoot.Get();
        card = root ? root->Find(call.String) : nullptr;
        // A path that finds no card is logged and reported as handled, whatever the method name.
        if (!card) {
            LogWarn("level", "Lv6Card: no card '{}' under the board", call.String);
            return true;
        }
    }
    if (method == "SetCurCard") SetCurCard(*card);
    else if (method == "TurnCard") TurnCard(*card);
    else if (method == "CheckLink") CheckLink(*card);
    else return false;
    return true;
}

}  // namespace pelomir
