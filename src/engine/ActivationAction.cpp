/*
 * Shows and hides two lists of objects, optionally with alpha fades. Without a fade, OnComplete
 * goes straight to Apply; with one, it starts the tweens and a realtime wait, and Apply runs when
 * the wait ends. Apply sets the final states and only then raises FinishActing. Targets with an
 * ActivationRecorder normally go through it, so the state is also saved and linked objects follow.
 * The checks at the end only read object states and share one helper.
 */
#include "engine/ActivationAction.h"

#include <algorithm>
#include <cmath>

#include "engine/TweenGlue.h"
#include "platform/core/Result.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/time/Routine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "save/SaveHandler.h"

namespace pelomir {
using namespace platform;

namespace {
using Objects = std::vector<Ref<SceneObject>>;

// Keeps set entries, first occurrence of each.
void Dedupe(Objects& list) {
    // The order of the list survives: A, unset, B, A becomes A, B.
    Objects out;
    for (auto& r : list) {
        if (!r.IsSet()) continue;
        if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
    }
    list = std::move(out);
}

const char* FadeTypeName(FadeType t) {
    switch (t) {
        case FadeType::Image: return "Image";
        case FadeType::CanvasGroup: return "CanvasGroup";
        case FadeType::Sprite: return "SpriteRenderer";
        case FadeType::SpriteGourp: return "SpriteRenderer";
    }
    // Reached only by a value outside the enum.
    return "?";
}

// The alpha channels a fade drives on one object; an authoring error when missing.
std::vector<AlphaChannel> Channels(SceneObject& go, FadeType type) {
    std::vector<AlphaChannel> out;
    switch (type) {
        case FadeType::Image:
            if (auto* img = go.GetComponent<Image>()) out.push_back(AlphaChannel::Of(*img));
            break;
        case FadeType::CanvasGroup:
            if (auto* cg = go.GetComponent<CanvasGroup>()) out.push_back(AlphaChannel::Of(*cg));
            break;
        case FadeType::Sprite:
            if (auto* sr = go.GetComponent<SpriteRenderer>()) out.push_back(AlphaChannel::Of(*sr));
            break;
        case FadeType::SpriteGourp:
            // The object itself and its active descendants.
            for (auto* sr : go.GetComponentsInChildren<SpriteRenderer>(false)) out.push_back(AlphaChannel::Of(*sr));
            // Returns before the emptiness check, so a group without any active sprite is allowed
            // and simply has nothing to tween.
            return out;
    }
    if (out.empty())
        throw Error(go.Path() + ": ActivationAction fades by " + FadeTypeName(type) + " but the object has none");
    return out;
}

// The parameters are taken by value because the coroutine outlives the call that made it. The
// callback holds a raw pointer to the action, so self has to be tested after the wait; if the
// action is gone, nothing is applied.
Routine FadeThenApply(Ref<ActivationAction> self, double waitSeconds, std::function<void()> apply) {
    co_await WaitRealtime(waitSeconds);
    if (self) apply();
}
}  // namespace

void ActivationAction::OnCreate() {
    // With duplicates gone, a fade starts one set of tweens per object in each list.
    Dedupe(ActivateGos);
    Dedupe(DeactivateGos);
}

void ActivationAction::OnComplete() {
    // A fade is worth waiting for only if at least one target would really change. If all of them
    // are already in their final state, Apply runs at once, which still records the states.
    bool needsFade = false;
    if (FadeTime != 0) {
        for (auto& r : ActivateGos)
            if (auto* go = r.Get(); go && !go->ActiveSelf()) needsFade = true;
        for (auto& r : DeactivateGos)
            if (auto* go = r.Get(); go && go->ActiveSelf()) needsFade = true;
    }
    if (!needsFade) {
        Apply();
        return;
    }
    for (auto& r : ActivateGos) {
        SceneObject* go = r.Get();
        if (!go || go->ActiveSelf()) continue;
        if (fadeType == FadeType::SpriteGourp) {
            // Activation comes first here because Channels collects only active sprites; on an
            // inactive object it would miss them. The alphas are zeroed directly afterwards.
            go->SetActive(true);
            for (auto& ch : Channels(*go, fadeType)) {
                ch.Set(0);
                TweenAlphaTo(ch, 1, FadeTime, fadeEase);
            }
        } else {
            // Channels are fetched and zeroed before activation, so the object never becomes
            // active at full alpha. A missing component also throws while the object is still
            // hidden.
            auto chans = Channels(*go, fadeType);
            for (auto& ch : chans) ch.Set(0);
            go->SetActive(true);
            for (auto& ch : chans) TweenAlphaTo(ch, 1, FadeTime, fadeEase);
        }
    }
    for (auto& r : DeactivateGos) {
        SceneObject* go = r.Get();
        // Objects to hide stay active while they fade, since Apply deactivates them after the
        // wait. Those already inactive get no tween.
        if (!go || !go->ActiveSelf()) continue;
        for (auto& ch : Channels(*go, fadeType)) TweenAlphaTo(ch, 0, FadeTime, fadeEase);
    }
    // Rounds up to a whole millisecond so the wait does not end before the tweens. A float 0.25
    // stays 0.25, while 0.3, stored as slightly more than 0.3, becomes 0.301.
    double wait = std::ceil(static_cast<double>(FadeTime) * 1000.0) / 1000.0;
    Ref<ActivationAction> self(this);
    StartRoutine(*this, FadeThenApply(self, wait, [this] { Apply(); }));
}

void ActivationAction::Apply() {
    // A target destroyed meanwhile is skipped; the others still change, so the node
    // does not wait forever on an action that cannot finish.
    for (auto& r : ActivateGos) {
        SceneObject* go = r.Get();
        if (!go) continue;
        // With IgnoreActivationRecorder set, only the object itself changes: nothing is saved, and
        // the recorder's PairGos and AdverseGos stay as they are.
        auto* rec = go->GetComponent<ActivationRecorder>();
        if (rec && !IgnoreActivationRecorder)
            rec->SetActive(true);
        else
            go->SetActive(true);
    }
    // This list runs second, so an object present in both lists ends up hidden.
    for (auto& r : DeactivateGos) {
        SceneObject* go = r.Get();
        if (!go) continue;
        auto* rec = go->GetComponent<ActivationRecorder>();
        if (rec && !IgnoreActivationRecorder)
            rec->SetActive(false);
        else
            go->SetActive(false);
    }
    FinishActing = true;
}

// ---- recorder ----

void ActivationRecorder::CheckActivation() {
    bool s = DefaultActivation;
    // The default serves twice: as the result without an ID, and as the fallback passed to the
    // store. System data is looked up by ID alone, temp data by ID and GroupID.
    if (ID) {
        s = ID->IsSystemData ? SaveHandler::GetSystemData<bool>(ID->ID, DefaultActivation)
                             : SaveHandler::GetTempData<bool>(ID->ID, DefaultActivation, ID->GroupID);
    } else {
        LogWarn("level", "{}: ActivationRecorder without an ID; using its default", Owner().Path());
    }
    ApplyState(s);
}

// Uses the same choice of store and the same keys as CheckActivation; the two must stay in step or
// a recorded state is not found again. Without an ID the state still takes effect but is not
// stored.
void ActivationRecorder::SetActive(bool active) {
    if (ID) {
        if (ID->IsSystemData)
            SaveHandler::SetSystemData<bool>(ID->ID, active, false);
        else
            SaveHandler::SetTempData<bool>(ID->ID, active, ID->GroupID, false);
    } else {
        LogWarn("level", "{}: ActivationRecorder without an ID; state not recorded", Owner().Path());
    }
    ApplyState(active);
}

// Linked objects are switched directly, not through recorders of their own, so their states are
// not saved and links do not chain. AdverseGos comes last and wins for an object in both lists:
// with s true it ends inactive.
void ActivationRecorder::ApplyState(bool s) {
    Owner().SetActive(s);
    for (auto& r : PairGos)
        if (auto* go = r.Get()) go->SetActive(s);
    for (auto& r : AdverseGos)
        if (auto* go = r.Get()) go->SetActive(!s);
}

// Method names must match exactly. False tells InvokeCall that the name is unknown, and it logs an
// error.
bool ActivationRecorder::InvokeMethod(std::string_view method, const EventCall& call) {
    if (method == "CheckActivation") CheckActivation();
    else if (method == "SetActive") SetActive(call.Bool);
    else return false;
    return true;
}

// ---- checks ----

namespace {
// Unset entries are ignored, so two empty lists pass. The active argument decides what counts as
// active, which is the only difference between the two checks.
template <class Active>
bool CheckStates(const Objects& on, const Objects& off, Active active) {
    // Logged first, all of them, so an author sees every object that is off.
    for (auto& r : on)
        if (auto* go = r.Get(); go && !active(*go)) LogInfo("level", "should be active: {}", go->Path());
    for (auto& r : off)
        if (auto* go = r.Get(); go && active(*go)) LogInfo("level", "should be inactive: {}", go->Path());
    // A destroyed object is neither active nor inactive: it fails both lists.
    for (auto& r : on)
        if (auto* go = r.Get(); r.IsSet() && (!go || !active(*go))) return false;
    for (auto& r : off)
        if (auto* go = r.Get(); r.IsSet() && (!go || active(*go))) return false;
    return true;
}
}  // namespace

// Looks at the object's own flag: an object switched on under an inactive parent counts as active
// here but not in the hierarchy check.
bool ActivationCheck::Check() {
    return CheckStates(ActiveGo, InactiveGo, [](SceneObject& go) { return go.ActiveSelf(); });
}

bool ActiveHierarchyChecktionCheck::Check() {
    return CheckStates(ActiveGo, InactiveGo, [](SceneObject& go) { return go.ActiveInHierarchy(); });
}

}  // namespace pelomir
