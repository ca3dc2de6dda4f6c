/*
 * Presents queued park elements as boxes, one at a time. A pushed queue is copied into the panel,
 * which shows the first closed box at once if it is already up, or else waits for its turn in
 * PanelQueue. Clicking the box opens it and records the element as opened in HangupManager_New;
 * the ok button then makes the element visible in the park and moves on to the next box. When no
 * live element remains, the panel hides and asks for tour step 0.
 */
#include "park/ElementOpenPanel.h"

#include "park/HangupManager_New.h"
#include "park/HangupScene.h"
#include "park/ParkMessages.h"
#include "park/ParkUi.h"
#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/log/Log.h"
#include "platform/rx/MessageBroker.h"
#include "ui/PanelQueue.h"
#include "platform/rx/Sources.h"
#include "platform/rx/Subjects.h"

namespace pelomir {

using namespace platform;
namespace tw = platform::tween;

namespace {
// Held by the Context and not by a panel, so a queue can be pushed without knowing the panel.
struct OpenElementHub {
    rx::Subject<ElementOpenPanel::Queue> subject;
};
OpenElementHub& Hub() { return Context::Current().Service<OpenElementHub>(); }
}  // namespace

const rx::Observable<ElementOpenPanel::Queue>& ElementOpenPanel::OnOpenElement() { return Hub().subject.AsObservable(); }
void ElementOpenPanel::PushElements(const Queue& queue) { Hub().subject.OnNext(queue); }

void ElementOpenPanel::OnCreate() {
    Owner().SetActive(false);
    OnOpenElement()
        .Subscribe([this](const Queue& q) {
            // The new queue replaces the old one and is not appended to it, so a push must carry
            // each element still waiting.
            queReadyToOpen = q;
            if (Owner().ActiveSelf()) return ShowClosedBox();
            // Opens by itself: in its turn.
            Ref<ElementOpenPanel> self(this);
            // The request may run after the panel is gone, so it holds a Ref and checks it where a
            // captured this would dangle.
            PanelQueue::Request(Owner(), PanelTurn::ParkBoxes, [self] {
                auto* p = self.Get();
                if (!p) return false;
                p->Owner().SetActive(true);
                p->ShowClosedBox();
                return true;
            });
        })
        .AddTo(*this);
    park::OnClick(btnOpen, *this, [this] {
        // A visible ok button means the box is already open; without this test a second click
        // would open it again.
        if (!elementReadyToOpen || (btnOk && btnOk->Owner().ActiveSelf())) return;
        // Rewinding before the kill puts the box upright; a kill alone would leave it at the angle
        // of the moment.
        if (BoxTween.IsValid()) BoxTween.Rewind();
        park::Kill(BoxTween);
        pauseTimer_.Set({});
        OpenBox();
    });
    park::OnClick(btnOk, *this, [this] { Confirm(); });
}

SceneObject* ElementOpenPanel::ElementInBox() const {
    auto* e = elementReadyToOpen.Get();
    return e ? &e->Owner() : nullptr;
}

void ElementOpenPanel::ShowClosedBox() {
    // Drop elements destroyed since they were queued (the scene was left).
    while (!queReadyToOpen.empty() && !queReadyToOpen.front()) queReadyToOpen.pop_front();
    if (queReadyToOpen.empty()) return;
    auto* box = btnOpen.Get();
    if (box) {
        // Shakes, rests half a second, shakes again, until it is opened.
        park::Kill(BoxTween);
        box->GetTransform().SetLocalEulerAngles({0, 0, 0});
        BoxTween = tw::ShakeRotation(box->GetTransform(), 0.8f, {0, 0, 20}, 50).SetLoops(-1);
        BoxTween.OnStepComplete([this] {
            if (BoxTween.IsValid()) BoxTween.Pause();
            // The serial holder keeps one pending timer, so OpenBox can cancel the pause by
            // setting an empty one.
            pauseTimer_.Set(rx::Timer(0.5).TakeUntilDestroyed(*this).Subscribe([this](long) {
                if (BoxTween.IsValid()) BoxTween.Play();
            }));
        });
    }
    elementReadyToOpen = queReadyToOpen.front();
    queReadyToOpen.pop_front();
    if (auto* holder = imgElement.Get()) {
        for (auto* c : holder->Children()) c->Destroy();
        if (auto* dress = elementReadyToOpen->curDress()) {
            if (auto copy = Clone(*dress, holder)) {
                (*copy)->SetActive(true);
                // The copy is centred on the holder in x and y but keeps its own depth.
                Vec3 z = (*copy)->GetTransform().LocalPosition();
                (*copy)->GetTransform().SetLocalPosition({0, 0, z.z});
            } else {
                LogError("park", "box preview: {}", copy.error());
            }
        }
    }
    park::SetActive(btnOk, false);
    if (auto* anim = animOpen.Get()) {
        anim->Rewind();
        anim->Stop();
    }
    if (box) {
        Vec3 rest{1, 1, 1};
        box->GetTransform().SetLocalScale({0, 0, 1});
        popTween_ = tw::Scale(box->GetTransform(), rest, 0.2f).SetEase(tw::Ease::OutBack);
    }
}

void ElementOpenPanel::OpenBox() {
    park::SetActive(btnOk, true);
    if (auto* anim = animOpen.Get()) anim->Play();
    park::PlaySound(AudioTypeDefault::Audio_GetKey);
    // State 2 is saved at the opening, so it holds even if the ok button is never pressed.
    if (auto* e = elementReadyToOpen.Get()) HangupManager_New::OpenElement(e->levelIndex());
}

void ElementOpenPanel::Confirm() {
    if (auto* e = elementReadyToOpen.Get()) {
        // The scroll callback can run after elementReadyToOpen is reset below, so it needs its own
        // reference.
        Ref<SceneObject> target(&e->Owner());
        // The park's own element (its gate level) stands beside the first trunk.
        if (e->levelIndex() == HangupManager_New::PARK_GATE_LEVEL) {
            target->SetActive(true);
        } else {
            rx::MessageBroker::Current().Publish(ScrollToObjectMsg{target, [target] {
                                                                   if (target) target->SetActive(true);
                                                               }});
        }
    }
    elementReadyToOpen.Reset();
    while (!queReadyToOpen.empty() && !queReadyToOpen.front()) queReadyToOpen.pop_front();
    if (!queReadyToOpen.empty()) {
        ShowClosedBox();
        return;
    }
    Owner().SetActive(false);
    rx::MessageBroker::Current().Publish(ShowCourseStepMsg{0});
}

}  // namespace pelomir
