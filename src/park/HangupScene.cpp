/*
 * Builds the park's tree and elements from the state kept by HangupManager_New, then answers taps
 * on them. The scene component subscribes to its messages in OnCreate and builds once in OnStart,
 * so the manager's lists should be filled by then; an empty trunk list leaves the template's
 * single trunk. Trunks and outfits redraw themselves by reading the manager again, and a gift
 * taken on a trunk goes through the manager before that redraw. A tapped element does not call the
 * scene but publishes a message, which the scene turns into a dialog over the outfit.
 */
#include "park/HangupScene.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/MainSceneController.h"
#include "park/ElementOpenPanel.h"
#include "park/HangupManager_New.h"
#include "park/ParkMessages.h"
#include "park/ParkScrollRect.h"
#include "park/ParkUi.h"
#include "platform/audio/Audio.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/log/Log.h"
#include "platform/rx/MessageBroker.h"
#include "platform/rx/Sources.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "sdk/VorkanSdk.h"

namespace pelomir {

using namespace platform;
namespace tw = platform::tween;

namespace {
constexpr const char* LOG = "park";

using park::OnClick;
using park::PlaySound;
using park::SetActive;

// Moves an object up by dy in its parent: through its rectangle when it has one (the
// layout would put the transform back otherwise).
void MoveBy(SceneObject& o, float dx, float dy) {
    if (auto* r = o.GetComponent<RectTransform>()) {
        r->AnchoredPosition.x += dx;
        r->AnchoredPosition.y += dy;
        r->Refresh();
        return;
    }
    Vec3 p = o.GetTransform().LocalPosition();
    o.GetTransform().SetLocalPosition({p.x + dx, p.y + dy, p.z});
}
void RaiseBy(SceneObject& o, float dy) { MoveBy(o, 0, dy); }

// Reads the same coordinate that MoveBy changes, so a difference of two LocalY values can be
// passed straight to RaiseBy.
float LocalY(SceneObject& o) {
    if (auto* r = o.GetComponent<RectTransform>()) return r->AnchoredPosition.y;
    return o.GetTransform().LocalPosition().y;
}

// UI world positions are canvas pixels (y up), so heights compare directly.
Vec2 CanvasPoint(SceneObject& o) {
    Vec3 p = o.GetTransform().Position();
    return {p.x, p.y};
}
}  // namespace

// ---- ParkPopIn ----

void ParkPopIn::OnEnable() {
    GetTransform().SetLocalScale({0, 0, rest.z});
    tw::Scale(GetTransform(), rest, 0.3f).SetEase(tw::Ease::OutBack);
}

// ---- HangupPanelScript ----

void HangupPanelScript::OnStart() {
    auto* main = MainSceneController::Instance();
    // Without a main scene or canvas the parent is null and the template is still instantiated. A
    // failure is only logged, so the music below starts either way.
    SceneObject* parent = main && main->GameCanvas ? main->GameCanvas.Get() : nullptr;
    if (auto r = Instantiate(HangupScene.key, parent); !r) LogError(LOG, "park scene: {}", r.error());
    if (auto* sound = SoundManager::Instance(); sound && !ParkMusic.empty()) {
        if (auto clip = AudioSystem::Current().LoadClip(ParkMusic.key)) sound->PlayBackgroundMusic(*clip, 0.5f);
    }
}

// ---- Trunk ----

void Trunk::OnCreate() {
    // UpdateTrunk only switches its own gift's decoration on and never another one off, so all of
    // them have to start switched off.
    if (auto* left = TrunkLeft.Get())
        for (auto* c : left->Children()) c->SetActive(false);
    // The three buttons share one handler because the gift is identified by trunkData, not by the
    // button pressed.
    for (auto* b : {btnExtraLevel.Get(), btnExtraLevelNew.Get(), btnKey.Get()}) OnClick(b, *this, [this] { TakeGift(); });
}

// The redraw must follow the manager call: UpdateTrunk reads the gift's state back from the
// manager, so the trunk shows whatever the manager decided.
void Trunk::TakeGift() {
    HangupManager_New::GetTreeGift(trunkData);
    UpdateTrunk();
}

void Trunk::UpdateTrunk() {
    if (trunkData.gifts.empty()) return;
    const Gift& gift = trunkData.gifts.front();
    const auto& states = HangupManager_New::trunkDataState();
    // TreeLevel is the index into the state list. A negative level is read as 0, and a level past
    // the end counts as state 0, which means no gift is waiting.
    auto level = static_cast<size_t>(std::max(trunkData.TreeLevel, 0));
    int32_t s = level < states.size() ? states[level] : 0;
    // The gift type doubles as the child index under TrunkLeft, so the order of those children
    // matters. A type without a matching child shows no decoration.
    auto g = static_cast<size_t>(gift.giftType);
    if (auto* left = TrunkLeft.Get(); left && g < left->ChildCount()) left->Child(g).SetActive(true);
    // A clone carries the other kind's parts too: only this gift's are shown.
    bool key = gift.giftType == GiftType::Key, extra = gift.giftType == GiftType::ExtraLevel;
    if (!key) {
        SetActive(NewFlag2, false);
        SetActive(btnKey, false);
    }
    if (!extra) {
        SetActive(NewFlag1, false);
        SetActive(btnExtraLevel, false);
        SetActive(btnExtraLevelNew, false);
    }
    if (key) {
        SetActive(NewFlag2, s == 1);
        SetActive(btnKey, s == 1);
    } else if (extra) {
        SetActive(NewFlag1, s == 1);
        SetActive(btnExtraLevelNew, s == 1);
        // Unlike the key button, which is there only in state 1, an extra-level trunk keeps a
        // button in every state: the new one in state 1 and the plain one otherwise.
        SetActive(btnExtraLevel, s != 1);
        // The marks follow nExtraTrunkIndex, not the tree level. Level states of 2, 2 and 1 light
        // the first two marks; a trunk outside the lists yields 0 and lights none.
        const Ref<SceneObject>* passed[] = {&ExtraPassed1, &ExtraPassed2, &ExtraPassed3};
        for (int32_t i = 0; i < 3; ++i)
            SetActive(*passed[i], HangupManager_New::ExtraLevelState(gift.nExtraTrunkIndex, i) == 2);
    }
}

// ---- ElementDressController ----

void ElementDressController::UpdateView() {
    const auto* data = HangupManager_New::FindElementDressData(elementName);
    // An unknown element keeps its objects as they are. For a known one, objects beyond the data
    // are hidden: with three objects and two entries, the third is switched off.
    if (!data) return;
    for (size_t i = 0; i < listGoDress.size(); ++i) {
        bool worn = i < data->listDressData.size() && data->listDressData[i].bUsing;
        SetActive(listGoDress[i], worn);
    }
}

// ---- HangupElement ----

int32_t HangupElement::levelIndex() const { return GameManager::GetLevelIndex(levelInfo.get()); }

// The result can be null, when there is no controller, no outfit or an empty first reference, so
// callers must test it.
SceneObject* HangupElement::curDress() const {
    auto* dress = GetComponent<ElementDressController>();
    if (!dress || dress->listGoDress.empty()) return nullptr;
    for (const auto& g : dress->listGoDress)
        if (g && g->ActiveSelf()) return g.Get();
    return dress->listGoDress.front().Get();
}

void HangupElement::OnCreate() {
    for (auto* child : Owner().Children()) {
        // Every part pops in when it is switched on.
        Vec3 rest = child->GetTransform().LocalScale();
        if (!child->GetComponent<ParkPopIn>()) child->AddComponent<ParkPopIn>().rest = rest;
        // The handler holds a Ref rather than the raw pointer, so a part destroyed in the meantime
        // is skipped.
        Ref<SceneObject> part(child);
        OnClick(child->GetComponent<Button>(), *this, [this, part, rest] {
            if (part) Tapped(*part, rest);
        });
    }
}

void HangupElement::Tapped(SceneObject& child, Vec3 restScale) {
    // A second tap can land in the middle of a punch. Stopping the old tween and restoring the
    // scale first keeps the new punch from starting at a distorted size.
    park::Kill(tw);
    child.GetTransform().SetLocalScale(restScale);
    tw = tw::PunchScale(child.GetTransform(), {0.1f, 0.2f, 0}, 0.2f, 10, 1);
    if (!TapDialogTexts.empty()) rx::MessageBroker::Current().Publish(ShowTapDialogMsg{Ref<HangupElement>(this)});
    PlaySound(AudioTypeDefault::Audio_Bubble);
}

// ---- bubbles ----

namespace {
float RandomIn(float lo, float hi) { return lo + (hi - lo) * Random::Current().Value(); }
constexpr float UNIT = HangupScene_new::LOCAL_UNIT;
}  // namespace

void BubbleScript::AddBubble(float power) {
    auto& t = GetTransform();
    // With UNIT at 100, a bubble starts up to 20 pixels to either side of its origin and up to 30
    // above it.
    MoveBy(Owner(), RandomIn(-0.2f, 0.2f) * UNIT, RandomIn(0.0f, 0.3f) * UNIT);
    // The fourth root flattens the effect of power: 10 gives 0.5 and 160 gives only 1.0, each
    // varied by 15 percent either way. Negative power is read as 0, which a fractional exponent
    // needs to avoid NaN.
    float size = std::pow(std::max(power, 0.0f) / 10.0f, 0.25f) * RandomIn(0.85f, 1.15f) * 0.5f;
    t.SetLocalScale({size, size, 1});
    t.SetLocalEulerAngles({0, 0, static_cast<float>(Random::Current().Range(0, 359))});
    rdmStep = RandomIn(0.0f, 3.14159265f);
    sway_ = RandomIn(0.004f, 0.005f);
    rise_ = RandomIn(0.008f, 0.01f);
    // The copy comes from an inactive original, so it is switched on here. Update does nothing
    // until rising_ is set, by which time the random values are in place.
    Owner().SetActive(true);
    rising_ = true;
    if (auto* img = GetComponent<Image>()) {
        Ref<SceneObject> self(&Owner());
        // Delay and fade add up to a life of 2.5 to 4.5 seconds, and the end of the fade destroys
        // the object.
        fade_ = tw::To<float>(
                    &Owner(), [img] { return img->Tint.a; }, [img](float a) { img->Tint.a = a; }, 0.0f, RandomIn(1.0f, 2.0f))
                    .SetDelay(RandomIn(1.5f, 2.5f))
                    .SetEase(tw::Ease::Linear)
                    .OnComplete([self] {
                        if (auto* o = self.Get()) o->Destroy();
                    });
    }
}

void BubbleScript::Update() {
    if (!rising_) return;
    auto& time = Time::Current();
    // Each bubble has its own phase, so several on screen do not sway in step. The result is added
    // to the position as a small step, not set as an offset from the start.
    float x = std::sin(static_cast<float>(time.TimeSinceStart()) + rdmStep) * sway_ * UNIT;
    float y = std::abs(std::cos(time.UnscaledDeltaTime())) * rise_ * UNIT;
    MoveBy(Owner(), x, y);
}

void BubbleSpawner::Update() {
    wait_ -= Time::Current().DeltaTime();
    if (wait_ > 0 || !bubble) return;
    wait_ = RandomIn(minSeconds, maxSeconds);
    // The copy shares the original's parent and starts from its position; AddBubble then scatters
    // it, sizes it and switches it on.
    auto copy = Clone(*bubble, bubble->Parent());
    if (!copy) {
        LogError(LOG, "bubble: {}", copy.error());
        bubble.Reset();  // once is enough to say so
        return;
    }
    if (auto* b = (*copy)->GetComponent<BubbleScript>()) b->AddBubble(power);
}

// ---- HangupScene_new ----

void HangupScene_new::OnCreate() {
    SetActive(TapDialog, false);
    OnClick(btnShowRanking, *this, [] { rx::MessageBroker::Current().Publish(ShowRankingPanelMsg{}); });
    auto& broker = rx::MessageBroker::Current();
    // The handlers capture this, so every subscription is tied to the component with AddTo and
    // ends with it.
    broker.Messages<ScrollToObjectMsg>()
        .Subscribe([this](const ScrollToObjectMsg& m) { ScrollToObject(m.goTarget.Get(), m.onComplete); })
        .AddTo(*this);
    broker.Messages<ShowTapDialogMsg>()
        .Subscribe([this](const ShowTapDialogMsg& m) {
            if (auto* e = m.element.Get()) ShowTapDialog(*e);
        })
        .AddTo(*this);
    broker.Messages<UpdateDressMsg>()
        .Subscribe([this](const UpdateDressMsg&) {
            // The message's content is not read: one change of outfit redraws every element that
            // has a dress controller.
            if (auto* root = ElementRoot.Get())
                for (auto* c : root->Children())
                    if (auto* d = c->GetComponent<ElementDressController>()) d->UpdateView();
        })
        .AddTo(*this);
}

void HangupScene_new::OnStart() {
    goLastTrunk = firstTrunk;
    // Elements: shown once opened; unlocked ones wait for their box.
    if (auto* root = ElementRoot.Get()) {
        for (auto* child : root->Children()) {
            if (auto* element = child->GetComponent<HangupElement>()) {
                // Above 1 the element is shown. At 1 it stays hidden and joins the queue, in child
                // order. At 0, also the answer for an index outside the catalogue, it is just
                // hidden.
                int32_t s = HangupManager_New::ElementState(element->levelIndex());
                child->SetActive(s > 1);
                if (s == 1) queElementToOpen.emplace_back(element);
            }
            // Hidden elements are updated too, so they already wear the right outfit when they are
            // opened later.
            if (auto* dress = child->GetComponent<ElementDressController>()) dress->UpdateView();
        }
    }
    hasOpenedElement_ = !queElementToOpen.empty();
    if (hasOpenedElement_) ElementOpenPanel::PushElements(queElementToOpen);

    // Tree: one trunk per tree level, each a clone of the last one, then the crown.
    const auto& trunks = HangupManager_New::trunkDatas();
    int32_t level = HangupManager_New::CurrentTreeLevel();
    // The range includes the current level: level 2 gives three trunks, the template's own for 0
    // and two clones 330 and 660 units above it.
    for (int32_t i = 0; i <= level && static_cast<size_t>(i) < trunks.size() && goLastTrunk; ++i) {
        if (i > 0) {
            auto* last = goLastTrunk.Get();
            auto copy = Clone(*last, last->Parent());
            if (!copy) {
                LogError(LOG, "trunk {}: {}", i, copy.error());
                // Growth stops at the last trunk that was made, and the crown below is placed on
                // that one.
                break;
            }
            RaiseBy(**copy, TrunkInterval * LOCAL_UNIT);  // a clone starts where its original is
            goLastTrunk = *copy;
        }
        if (auto* trunk = goLastTrunk->GetComponent<Trunk>()) {
            // The data must be set before UpdateTrunk, which takes both the gift and the tree
            // level from it.
            trunk->trunkData = trunks[static_cast<size_t>(i)];
            trunk->UpdateTrunk();
        }
    }
    // Moves the crown by the difference to its target height. With the last trunk at 660 and the
    // crown at 700, the target is 660 + 619 = 1279, so it rises by 579. Both must lie in the same
    // parent space.
    if (auto* top = TreeTop.Get(); top && goLastTrunk)
        RaiseBy(*top, LocalY(*goLastTrunk) + TrunkTopInterval * LOCAL_UNIT - LocalY(*top));
    if (auto* root = Root.Get()) {
        // Three levels add 1800 to the content height. This has to come before the scroll below,
        // which works from the view's scroll range.
        root->SizeDelta.y += static_cast<float>(std::max(level, 0)) * ROOT_GROWTH_PER_LEVEL;
        root->Refresh();
    }

    // Waiting elements take precedence: the view moves to a gift only when none is queued for
    // opening.
    if (!hasOpenedElement_ && HangupManager_New::IsMoveToTop()) {
        SceneObject* target = nullptr;
        if (auto* troot = TrunkRoot.Get()) {
            for (auto* c : troot->Children()) {
                auto* trunk = c->GetComponent<Trunk>();
                if (!trunk) continue;
                auto l = static_cast<size_t>(std::max(trunk->trunkData.TreeLevel, 0));
                const auto& st = HangupManager_New::trunkDataState();
                // Later children overwrite earlier ones, so the last trunk with a waiting gift is
                // chosen. If there is none, the target stays null and ScrollToObject returns at
                // once.
                if (l < st.size() && st[l] == 1) target = c;
            }
        }
        ScrollToObject(target, {});
    }
    if (auto* t = txtIQ.Get()) t->SetText("IQ:" + std::to_string(HangupManager_New::IQ()));
    VorkanSdk::VorkanAdSdkController::HideBannerAd();
}

void HangupScene_new::ScrollToObject(SceneObject* target, std::function<void()> onComplete) {
    auto* scroll = scrollRect.Get();
    if (!target || !scroll) return;
    Vec2 point = CanvasPoint(*target);
    Vec2 centre = CanvasPoint(scroll->Owner());
    float start = scroll->VerticalNormalizedPosition();
    float end = park::CentreOnPoint(start, scroll->ScrollRange(), point.y, centre.y);
    // Input is off while the tween drives the position, so a drag cannot fight it. Only the
    // completion below switches it on again.
    scroll->InputEnabled = false;
    park::Kill(scrollTween_);
    Ref<ParkScrollRect> ref(scroll);
    scrollTween_ = tw::To<float>(
                       scroll, [ref] { return ref ? ref->VerticalNormalizedPosition() : 0.0f; },
                       [ref](float v) {
                           if (ref) ref->SetVerticalNormalizedPosition(v);
                       },
                       end, 0.4f)
                       .OnComplete([ref, done = std::move(onComplete)] {
                           // The callback runs while input is still off.
                           if (done) done();
                           if (ref) ref->InputEnabled = true;
                       });
}

void HangupScene_new::ShowTapDialog(HangupElement& element) {
    // The dialog closes in two phases, the pop-in tween and then the timer. Both are dropped here,
    // or an earlier tap's timer could hide the new dialog too soon.
    park::Kill(tw);
    timerDispose.Set({});
    // Whatever the previous tap paused is set going before its references are dropped; otherwise
    // that outfit would stay frozen once another is tapped.
    if (auto* a = animPre.Get()) a->SetSpeed(1);
    if (auto* t = tweenPre.Get()) t->Play();
    animPre.Reset();
    tweenPre.Reset();
    auto* dress = element.curDress();
    if (dress) {
        if (auto* a = dress->GetComponentInChildren<Animator>()) {
            // The paused animator is remembered so that HideTapDialog or the next tap can resume
            // it.
            animPre = a;
            a->SetSpeed(0);
        }
        if (auto* t = dress->GetComponentInChildren<tw::TweenAnimation>()) {
            tweenPre = t;
            t->Pause();
        }
    }
    if (auto* text = txtTapDialog.Get(); text && !element.TapDialogTexts.empty()) {
        auto n = static_cast<int>(element.TapDialogTexts.size());
        text->SetText(element.TapDialogTexts[static_cast<size_t>(Random::Current().Range(0, n - 1))].Text());
    }
    auto* dialog = TapDialog.Get();
    if (!dialog) return;
    SceneObject& over = dress ? *dress : element.Owner();
    Vec3 at = over.GetTransform().Position();
    // Half the height is added to the position, which assumes a pivot in the middle: an outfit 200
    // high at y 300 puts the dialog at 300 + 50 + 100 = 450.
    float above = 50;  // half a local unit over the outfit
    if (auto* r = over.GetComponent<RectTransform>()) above += r->Size().y * 0.5f;
    dialog->GetTransform().SetPosition({at.x, at.y + above, dialog->GetTransform().Position().z});
    dialog->SetActive(true);
    dialog->GetTransform().SetLocalScale({0, 0, 1});
    tw = tw::Scale(dialog->GetTransform(), Vec3{1, 1, 1}, 0.2f).SetEase(tw::Ease::OutBack).OnComplete([this] {
        // The timer starts only once the pop-in has ended, so the dialog closes about 2.2 seconds
        // after the tap.
        timerDispose.Set(rx::Timer(TAP_DIALOG_SECONDS).TakeUntilDestroyed(*this).Subscribe([this](long) { HideTapDialog(); }));
    });
}

void HangupScene_new::HideTapDialog() {
    // The outfit may have been destroyed while the dialog was open, so each reference is tested
    // before it is resumed.
    if (auto* a = animPre.Get()) a->SetSpeed(1);
    if (auto* t = tweenPre.Get()) t->Play();
    animPre.Reset();
    tweenPre.Reset();
    SetActive(TapDialog, false);
}

}  // namespace pelomir
