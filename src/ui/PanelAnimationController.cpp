/*
 * Plays the opening, closing and press motions of a pop-up panel by running tweens on its parts.
 * OnCreate does the wiring: it works out the two total times, records where each part rests and
 * connects watchers that replay a part's opening whenever it is switched on. A close travels
 * through onClose_, whose subscriber here marks the panel as closing, starts the closing tweens
 * and runs the sender's action once the longest has had its time. Each setting keeps its own tween
 * and kills it before starting the next, so an opening and a closing never pull on one setting
 * together.
 */
#include "ui/PanelAnimationController.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/core/Signal.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/rx/Rx.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace pelomir {

using namespace platform;
namespace tw = platform::tween;

// Relays an object's switching on and its pointer presses as signals. It knows nothing of the
// panel: the handlers connected in PanelAnimationController::OnCreate decide what plays.
class PanelPartWatcher : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    Signal<> enabled;
    Signal<bool> pressed;  // true on pointer down, false on pointer up

    // Reuses a watcher already on the object, so a part that both fades and scales carries one
    // watcher with two handlers connected to it.
    static PanelPartWatcher& On(SceneObject& o) {
        if (auto* w = o.GetComponent<PanelPartWatcher>()) return *w;
        return o.AddComponent<PanelPartWatcher>();
    }
    void PointerDown(PointerEvent&) override { pressed.Emit(true); }
    void PointerUp(PointerEvent&) override { pressed.Emit(false); }

protected:
    void OnEnable() override { enabled.Emit(); }
};

namespace {
double Now() { return Time::Current().UnscaledTime(); }

// Panels move on unscaled time: a paused game still opens and closes its panels.
tw::Tween Unscaled(tw::Tween t, Component& owner) {
    t.SetTarget(&owner).SetIgnoreTimeScale(true);
    return t;
}
}  // namespace

// With an opening time of 0.4, a panel switched on at 10.0 settles at 10.4. The epsilon lets a
// frame that lands a hair early through rounding still count.
bool PanelAnimationController::IsSettled() const {
    return IsActiveAndEnabled() && !closing_ && Now() - openedAt_ >= openingTime_ - TIME_EPSILON;
}

void PanelAnimationController::OnCreate() {
    closingTime_ = 0;
    openingTime_ = 0;
    // The three lists hold different types with the same timing fields, hence the generic lambda.
    // A fade ending at 0 + 0.25 beside a scale ending at 0.1 + 0.2 gives a closing time of 0.3:
    // the latest end counts, not the sum. Button presses add nothing to either time.
    auto extend = [this](const auto& list) {
        for (auto& s : list) {
            closingTime_ = std::max(closingTime_, s.endDelay + s.endDuration);
            openingTime_ = std::max(openingTime_, s.startDelay + s.startDuration);
        }
    };
    extend(canvasGroupAnimations);
    extend(transformMovementAnimation);
    extend(transformScaleAnimation);
    Ref<PanelAnimationController> self(this);

    if (Button* b = CloseButton.Get()) {
        // The first click in any closing time; one close per opening.
        double window = closingTime_;
        // Shared so that every copy of the handler sees the same last click; the huge negative
        // start lets the first click through. It outlives closing_, which OnEnable clears: with a
        // window of 0.25, a click at 5.0 still blocks one at 5.1 even if the panel was switched on
        // again in between.
        auto last = std::make_shared<double>(-1e18);
        b->Clicked().Connect([self, window, last] {
            PanelAnimationController* p = self.Get();
            if (!p || p->closing_) return;
            if (Now() - *last < window - TIME_EPSILON) return;
            *last = Now();
            // The panel's object is held by its own Ref because the action runs later and must
            // check again that the object still exists.
            Ref<SceneObject> panel(&p->Owner());
            p->Close([panel] {
                if (SceneObject* o = panel.Get()) o->SetActive(false);
            });
        }).Release();
    }

    // Handlers here and below capture an index rather than a reference to the setting, and check
    // it against the list on each call, so a list that is resized later can't leave them pointing
    // at freed memory.
    for (size_t i = 0; i < buttonAnimations.size(); ++i) {
        Button* b = buttonAnimations[i].button.Get();
        if (!b) continue;
        // The resting scale has to be read before a press can change it, since both press motions
        // are computed from it.
        buttonAnimations[i].OriginScale = b->GetTransform().LocalScale();
        // The panel's swell replaces the button's own shrink; the darker tint stays.
        b->PressScale = 1;
        PanelPartWatcher::On(b->Owner()).pressed.Connect([self, i](bool down) {
            if (auto* p = self.Get(); p && i < p->buttonAnimations.size()) p->Pressed(p->buttonAnimations[i], down);
        }).Release();
    }

    for (size_t i = 0; i < canvasGroupAnimations.size(); ++i) {
        CanvasGroup* g = canvasGroupAnimations[i].canvasGroup.Get();
        if (!g) continue;
        PanelPartWatcher::On(g->Owner()).enabled.Connect([self, i] {
            if (auto* p = self.Get(); p && i < p->canvasGroupAnimations.size()) p->OpenFade(p->canvasGroupAnimations[i]);
        }).Release();
        // A part that is already on may not signal again until it is switched off and on, so its
        // first opening is started here. The slides and scales below do the same.
        if (g->Owner().ActiveInHierarchy()) OpenFade(canvasGroupAnimations[i]);
    }

    for (size_t i = 0; i < transformMovementAnimation.size(); ++i) {
        SceneObject* o = transformMovementAnimation[i].transform.Get();
        if (!o) continue;
        // A UI part's local position follows its rectangle: lay it out before reading.
        if (auto* rt = o->GetComponent<RectTransform>()) rt->Refresh();
        // Must come before OpenSlide, which moves the part to startLocalPos; read afterwards, the
        // start would be recorded as the resting place and the slide would go nowhere.
        transformMovementAnimation[i].OriginPos = o->GetTransform().LocalPosition();
        PanelPartWatcher::On(*o).enabled.Connect([self, i] {
            if (auto* p = self.Get(); p && i < p->transformMovementAnimation.size())
                p->OpenSlide(p->transformMovementAnimation[i]);
        }).Release();
        if (o->ActiveInHierarchy()) OpenSlide(transformMovementAnimation[i]);
    }

    for (size_t i = 0; i < transformScaleAnimation.size(); ++i) {
        SceneObject* o = transformScaleAnimation[i].transform.Get();
        if (!o) continue;
        // Also read before its opening starts: after OpenScale a part resting at 1 would be
        // recorded as 0.8 and come out smaller.
        transformScaleAnimation[i].OriginScale = o->GetTransform().LocalScale();
        PanelPartWatcher::On(*o).enabled.Connect([self, i] {
            if (auto* p = self.Get(); p && i < p->transformScaleAnimation.size())
                p->OpenScale(p->transformScaleAnimation[i]);
        }).Release();
        if (o->ActiveInHierarchy()) OpenScale(transformScaleAnimation[i]);
    }

    double delay = closingTime_;
    onClose_.AsObservable()
        .Subscribe([self, delay](const CloseAction& action) {
            PanelAnimationController* p = self.Get();
            if (!p) return;
            // Set before the action can run. With no delay the action runs inside this call, and
            // if it switches the panel on again, OnEnable's reset of closing_ must be the last
            // word.
            p->closing_ = true;
            p->PlayClosing();
            // An empty action still plays the closing motions, but nothing here then switches the
            // panel off.
            if (!action) return;
            if (delay <= 0) {
                action();
                return;
            }
            // Each close sent starts a timer of its own, so a second one sent during the closing
            // replays the motions from where they stand and has its action wait the full delay
            // again. Destroying the panel ends the wait without running the action.
            rx::Timer(delay, rx::TimeKind::Unscaled).TakeUntilDestroyed(*p).Subscribe([action](long) { action(); }).AddTo(*p);
        })
        .AddTo(*this);
}

void PanelAnimationController::OnEnable() {
    closing_ = false;
    openedAt_ = Now();
}

// The animated parts are separate objects, so their tweens are stopped explicitly. A setting that
// has never played holds no valid tween, hence the check.
void PanelAnimationController::OnDestroy() {
    auto kill = [](auto& list) {
        for (auto& s : list)
            if (s.Tweener.IsValid()) s.Tweener.Kill();
    };
    kill(buttonAnimations);
    kill(canvasGroupAnimations);
    kill(transformMovementAnimation);
    kill(transformScaleAnimation);
}

void PanelAnimationController::Pressed(ButtonAnimationSetting& s, bool down) {
    Button* b = s.button.Get();
    if (!b) return;
    if (s.Tweener.IsValid()) s.Tweener.Kill();
    Transform& t = b->GetTransform();
    if (down) {
        // A press starts from rest even if the last release is still swinging, so quick taps can't
        // build up: the target stays 1.1 times OriginScale.
        t.SetLocalScale(s.OriginScale);
        s.Tweener = Unscaled(tw::Scale(t, s.OriginScale * 1.1f, 0.15f), *b).SetEase(tw::Ease::OutBack);
    } else {
        // The release starts from whatever scale the swell has reached, so a short tap doesn't
        // jump.
        s.Tweener = Unscaled(tw::Scale(t, s.OriginScale, 0.4f), *b).SetEase(tw::Ease::OutElastic);
    }
}

void PanelAnimationController::OpenFade(CanvasGroupAnimationSetting& s) {
    CanvasGroup* g = s.canvasGroup.Get();
    if (!g) return;
    if (s.Tweener.IsValid()) s.Tweener.Kill();
    // Applied at once, not when the tween begins, so the group stays invisible through startDelay.
    // The fade ends at full opacity whatever alpha the group had before.
    g->Alpha = 0;
    Ref<CanvasGroup> ref(g);
    s.Tweener = Unscaled(tw::To(
                             g, [ref] { auto* c = ref.Get(); return c ? c->Alpha : 0.f; },
                             [ref](const float& a) { if (auto* c = ref.Get()) c->Alpha = a; }, 1.f, s.startDuration),
                         *g)
                    .SetDelay(s.startDelay)
                    .SetEase(s.startEase);
}

void PanelAnimationController::OpenSlide(TransformMovementAnimationSetting& s) {
    SceneObject* o = s.transform.Get();
    if (!o) return;
    if (s.Tweener.IsValid()) s.Tweener.Kill();
    o->GetTransform().SetLocalPosition(s.startLocalPos);
    s.Tweener = tw::LocalMove(o->GetTransform(), s.OriginPos, s.startDuration)
                    .SetIgnoreTimeScale(true)
                    .SetDelay(s.startDelay)
                    .SetEase(s.startEase);
}

void PanelAnimationController::OpenScale(TransformScaleAnimationSetting& s) {
    SceneObject* o = s.transform.Get();
    if (!o) return;
    if (s.Tweener.IsValid()) s.Tweener.Kill();
    // Both ends derive from OriginScale: a part resting at 2 with startScale 0.8 grows from 1.6 to
    // 2, however often it is replayed.
    o->GetTransform().SetLocalScale(s.OriginScale * s.startScale);
    s.Tweener = tw::Scale(o->GetTransform(), s.OriginScale, s.startDuration)
                    .SetIgnoreTimeScale(true)
                    .SetDelay(s.startDelay)
                    .SetEase(s.startEase);
}

// Sets no starting values, unlike the openings: each part leaves from its present state, so
// closing a half-open panel goes on smoothly from there.
void PanelAnimationController::PlayClosing() {
    for (auto& s : canvasGroupAnimations) {
        CanvasGroup* g = s.canvasGroup.Get();
        if (!g) continue;
        if (s.Tweener.IsValid()) s.Tweener.Kill();
        Ref<CanvasGroup> ref(g);
        s.Tweener = Unscaled(tw::To(
                                 g, [ref] { auto* c = ref.Get(); return c ? c->Alpha : 0.f; },
                                 [ref](const float& a) { if (auto* c = ref.Get()) c->Alpha = a; }, 0.f, s.endDuration),
                             *g)
                        .SetDelay(s.endDelay)
                        .SetEase(s.endEase);
    }
    for (auto& s : transformMovementAnimation) {
        SceneObject* o = s.transform.Get();
        if (!o) continue;
        if (s.Tweener.IsValid()) s.Tweener.Kill();
        s.Tweener = tw::LocalMove(o->GetTransform(), s.endLocalPos, s.endDuration)
                        .SetIgnoreTimeScale(true)
                        .SetDelay(s.endDelay)
                        .SetEase(s.endEase);
    }
    for (auto& s : transformScaleAnimation) {
        SceneObject* o = s.transform.Get();
        if (!o) continue;
        if (s.Tweener.IsValid()) s.Tweener.Kill();
        s.Tweener = tw::Scale(o->GetTransform(), s.OriginScale * s.endScale, s.endDuration)
                        .SetIgnoreTimeScale(true)
                        .SetDelay(s.endDelay)
                        .SetEase(s.endEase);
    }
}

// OriginScale, OriginPos and Tweener are not registered because they are run-time state, filled in
// by OnCreate and the motions.
void RegisterPanelAnimationTypes(TypeRegistry& reg) {
    reg.AddEnum<AnimationType>("AnimationType", {{"Shake", AnimationType::Shake}});
    reg.AddRecord<ButtonAnimationSetting>("ButtonAnimationSetting", {
        Field("button", &ButtonAnimationSetting::button),
        Field("animationType", &ButtonAnimationSetting::animationType),
    });
    reg.AddRecord<CanvasGroupAnimationSetting>("CanvasGroupAnimationSetting", {
        Field("canvasGroup", &CanvasGroupAnimationSetting::canvasGroup),
        Field("startDuration", &CanvasGroupAnimationSetting::startDuration),
        Field("startDelay", &CanvasGroupAnimationSetting::startDelay),
        Field("endDuration", &CanvasGroupAnimationSetting::endDuration),
        Field("endDelay", &CanvasGroupAnimationSetting::endDelay),
        Field("startEase", &CanvasGroupAnimationSetting::startEase),
        Field("endEase", &CanvasGroupAnimationSetting::endEase),
    });
    reg.AddRecord<TransformMovementAnimationSetting>("TransformMovementAnimationSetting", {
        Field("transform", &TransformMovementAnimationSetting::transform),
        Field("startLocalPos", &TransformMovementAnimationSetting::startLocalPos),
        Field("endLocalPos", &TransformMovementAnimationSetting::endLocalPos),
        Field("startDuration", &TransformMovementAnimationSetting::startDuration),
        Field("startDelay", &TransformMovementAnimationSetting::startDelay),
        Field("endDuration", &TransformMovementAnimationSetting::endDuration),
        Field("endDelay", &TransformMovementAnimationSetting::endDelay),
        Field("startEase", &TransformMovementAnimationSetting::startEase),
        Field("endEase", &TransformMovementAnimationSetting::endEase),
    });
    reg.AddRecord<TransformScaleAnimationSetting>("TransformScaleAnimationSetting", {
        Field("transform", &TransformScaleAnimationSetting::transform),
        Field("startScale", &TransformScaleAnimationSetting::startScale),
        Field("endScale", &TransformScaleAnimationSetting::endScale),
        Field("startDuration", &TransformScaleAnimationSetting::startDuration),
        Field("startDelay", &TransformScaleAnimationSetting::startDelay),
        Field("endDuration", &TransformScaleAnimationSetting::endDuration),
        Field("endDelay", &TransformScaleAnimationSetting::endDelay),
        Field("startEase", &TransformScaleAnimationSetting::startEase),
        Field("endEase", &TransformScaleAnimationSetting::endEase),
    });
    reg.AddComponent<PanelAnimationController>("PanelAnimationController", {
        Field("CloseButton", &PanelAnimationController::CloseButton),
        Field("buttonAnimations", &PanelAnimationController::buttonAnimations),
        Field("canvasGroupAnimations", &PanelAnimationController::canvasGroupAnimations),
        Field("transformMovementAnimation", &PanelAnimationController::transformMovementAnimation),
        Field("transformScaleAnimation", &PanelAnimationController::transformScaleAnimation),
    });
    reg.AddComponent<PanelPartWatcher>("PanelPartWatcher", {});
}

}  // namespace pelomir
