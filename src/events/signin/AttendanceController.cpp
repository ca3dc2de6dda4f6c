/*
 * Keeps one panel in step with GameManager's sign-in state. OnCreate wires the events, OnStart
 * hides the panel and may queue its automatic opening, and Open serves both that and the sign-up
 * button. Refresh reads the state and sets stamps, buttons and countdown, while the events merely
 * call it. Between refreshes Update counts remainTime down locally and, at zero, has Refresh fetch
 * a new value.
 */
#include "events/signin/AttendanceController.h"

#include <cmath>
#include <fmt/core.h>

#include "engine/InGameEventsHandler.h"
#include "game/GameManager.h"
#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/rx/Rx.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "sdk/MainLoopDispatcher.h"
#include "ui/PanelAnimationController.h"
#include "ui/PanelQueue.h"

namespace pelomir {

using namespace platform;

namespace {
struct SigninState {
    bool autoShow = true;  // per run (per Context, so every test starts fresh)
};
SigninState& State() { return Context::Current().Service<SigninState>(); }

void Show(SceneObject* o, bool shown) {
    if (o) o->SetActive(shown);
}
}  // namespace

bool AttendanceController::AutoShow() { return State().autoShow; }
void AttendanceController::SetAutoShow(bool value) { State().autoShow = value; }

// Negative time shows as zero, and hours are not wrapped into days. 3724.5 rounds to 3724 and
// gives "01:02:04"; 90000 gives "25:00:00".
std::string AttendanceController::CountdownText(double seconds) {
    long long secs = std::llrint(std::nearbyint(seconds));  // halves to even
    if (secs < 0) secs = 0;
    return fmt::format("{:02}:{:02}:{:02}", secs / 3600, (secs % 3600) / 60, secs % 60);
}

void AttendanceController::OnCreate() {
    Ref<AttendanceController> self(this);
    InGameEventsHandler::OnSignupButtonClick()
        .AsObservable()
        .Subscribe([self](rx::Unit) {
            if (auto* p = self.Get()) p->Open();
        })
        .AddTo(*this);
    // The number sent is ignored, because Refresh reads the count again itself.
    GameManager::OnSignup()
        .Subscribe([self](int32_t) {
            if (auto* p = self.Get()) p->Refresh();
        })
        .AddTo(*this);
    // Only regained focus passes the filter. remainTime is counted from frame times, so it is read
    // afresh after time away.
    MainLoopDispatcher::OnAppFocusChange()
        .Where([](bool focus) { return focus; })
        .Subscribe([self](bool) {
            if (auto* p = self.Get()) p->Refresh();
        })
        .AddTo(*this);
    // Both buttons share one handler, which is not told which of them was tapped.
    for (Button* b : {NoAdSignupButton.Get(), AdSignupButton.Get()})
        if (b)
            b->OnClick()
                .Subscribe([self](rx::Unit) {
                    if (auto* p = self.Get()) p->Tapped();
                })
                .AddTo(*this);
}

void AttendanceController::OnStart() {
    Owner().SetActive(false);
    Refresh();
    if (!GameManager::CanSignup() || !AutoShow()) return;
    // Opens by itself in its turn; the run's one showing is spent when it is seen.
    Ref<AttendanceController> self(this);
    PanelQueue::Request(Owner(), PanelTurn::SignIn, [self] {
        auto* p = self.Get();
        // The wait in the queue can be long: the player may have opened the panel or signed in
        // meanwhile, so both conditions are tested again. False means nothing was shown.
        if (!p || !AutoShow() || !GameManager::CanSignup()) return false;
        p->Open();
        return true;
    });
}

void AttendanceController::OnEnable() { Refresh(); }

// Opening by button also spends the automatic showing, so a request still queued gives up its
// turn.
void AttendanceController::Open() {
    SetAutoShow(false);
    Owner().SetActive(true);
}

void AttendanceController::Tapped() {
    // A tap on a closing calendar is not a sign-in.
    auto* ac = GetComponent<PanelAnimationController>();
    if (ac && ac->IsClosing()) return;
    // Nothing is redrawn here; the OnSignup subscription does that.
    GameManager::SignUp();
}

void AttendanceController::Refresh() {
    remainTime = GameManager::GetSignUpDateDiff();
    int32_t count = GameManager::SignupCount();
    // With a count of 3, the stamps at indexes 0 to 2 show and the rest are hidden.
    for (size_t i = 0; i < FinishImageList.size(); ++i) Show(FinishImageList[i].Get(), static_cast<int32_t>(i) < count);
    SceneObject* remain = RemainText.Get() ? &RemainText.Get()->Owner() : nullptr;
    // When a sign-in is due exactly one button shows, the free one only at count 0. Otherwise both
    // hide, and the countdown shows until all seven days are done.
    if (GameManager::CanSignup()) {
        Show(NoAdSignupButton.Get() ? &NoAdSignupButton.Get()->Owner() : nullptr, count == 0);
        Show(AdSignupButton.Get() ? &AdSignupButton.Get()->Owner() : nullptr, count != 0);
        Show(remain, false);
    } else {
        Show(NoAdSignupButton.Get() ? &NoAdSignupButton.Get()->Owner() : nullptr, false);
        Show(AdSignupButton.Get() ? &AdSignupButton.Get()->Owner() : nullptr, false);
        Show(remain, count < 7);
        if (Text* t = RemainText.Get()) t->SetText(CountdownText(remainTime));
    }
}

void AttendanceController::Update() {
    // Zero means no countdown is running, which also keeps Refresh from being called every frame.
    if (remainTime <= 0) return;
    // Unscaled time, so slowing or pausing the game does not hold the countdown back.
    remainTime -= Time::Current().UnscaledDeltaTime();
    if (remainTime > 0) {
        if (Text* t = RemainText.Get()) t->SetText(CountdownText(remainTime));
        return;
    }
    // The next day has come: look again, so the sign-in is offered without reopening.
    remainTime = 0;
    Refresh();
}

void RegisterSigninTypes(TypeRegistry& reg) {
    reg.AddComponent<AttendanceController>("AttendanceController", {
        Field("FinishImageList", &AttendanceController::FinishImageList),
        Field("NoAdSignupButton", &AttendanceController::NoAdSignupButton),
        Field("AdSignupButton", &AttendanceController::AdSignupButton),
        Field("RemainText", &AttendanceController::RemainText),
    });
}

}  // namespace pelomir
