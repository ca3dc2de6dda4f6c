/*
 * Plays the park's guided tour by showing one child of stepRoot at a time. A ShowCourseStepMsg or
 * a step's button leads to ShowStep, which queues for a turn while the panel is hidden and
 * otherwise swaps the visible step and fades it in. Showing the last step stores the tour as
 * played, and from then on ShowStep ignores requests.
 */
#include "park/HangupCourse.h"

#include "park/HangupManager_New.h"
#include "park/ParkMessages.h"
#include "park/ParkUi.h"
#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/rx/MessageBroker.h"
#include "ui/PanelQueue.h"
#include "platform/ui/CanvasGroup.h"
#include "save/SaveHandler.h"

namespace pelomir {

using namespace platform;
namespace tw = platform::tween;

namespace {
// One callback per Context: setting another replaces the first.
struct CourseHooks {
    std::function<void()> onClosed;
};
}  // namespace

void HangupCourse::SetOnCourseClosed(std::function<void()> action) {
    Context::Current().Service<CourseHooks>().onClosed = std::move(action);
}

void HangupCourse::OnCreate() {
    Owner().SetActive(false);
    CloseAllStep();
    // With nothing saved, the member's initial true stands and the tour is due.
    bPlayCouse = SaveHandler::GetSystemData<bool>(SAVE_HANGUP_PLAYCOURSE, bPlayCouse);
    rx::MessageBroker::Current()
        .Messages<ShowCourseStepMsg>()
        .Subscribe([this](const ShowCourseStepMsg& m) { ShowStep(m.nStepIndex); })
        .AddTo(*this);
}

void HangupCourseButton::OnCreate() {
    park::OnClick(GetComponent<Button>(), *this, [this] {
        auto* c = course.Get();
        if (!c) return;
        for (auto a : actions) c->Run(a);
    });
}

void HangupCourse::Run(CourseAction action) {
    switch (action) {
        case CourseAction::ShowNextStep: return ShowNextStep();
        case CourseAction::CloseCourse: return CloseCourse();
        case CourseAction::StepUnlockDuck: return StepUnlockDuck();
        case CourseAction::StepOpenDressPanel: return StepOpenDressPanel();
        case CourseAction::StepCloseDressPanel: return StepCloseDressPanel();
        case CourseAction::CloseAllStep: return CloseAllStep();
    }
}

void HangupCourse::ShowNextStep() { ShowStep(curStepIndex + 1); }

void HangupCourse::ShowStep(int32_t n) {
    auto* root = stepRoot.Get();
    // An index past the end is dropped, so ShowNextStep on the last step changes nothing and that
    // step stays up.
    if (!root || n < 0 || static_cast<size_t>(n) >= root->ChildCount() || !bPlayCouse) return;
    if (!Owner().ActiveSelf()) {
        // The tour opens by itself: in its turn, after the boxes and what else is up.
        Ref<HangupCourse> self(this);
        PanelQueue::Request(Owner(), PanelTurn::ParkTour, [self, n] {
            auto* c = self.Get();
            if (!c || !c->bPlayCouse) return false;
            // Activated before the repeated call, which would otherwise find the panel hidden and
            // queue again.
            c->Owner().SetActive(true);
            c->ShowStep(n);
            return true;
        });
        return;
    }
    CloseAllStep();
    curStepIndex = n;
    SceneObject& step = root->Child(static_cast<size_t>(n));
    step.SetActive(true);
    if (auto* group = step.GetComponent<CanvasGroup>()) {
        group->Alpha = 0;
        park::Kill(fade_);
        fade_ = tw::To<float>(&step, [group] { return group->Alpha; }, [group](float a) { group->Alpha = a; }, 1.0f, 0.2f);
    }
    // With four children this holds at n = 3.
    if (static_cast<size_t>(n) + 1 == root->ChildCount()) {
        // Played: stored now, whether or not the last step's button is pressed.
        bPlayCouse = false;
        SaveHandler::SetSystemData(SAVE_HANGUP_PLAYCOURSE, false, true);
    }
}

// Leaves bPlayCouse alone, so a tour closed before its last step can be started again.
void HangupCourse::CloseCourse() {
    CloseAllStep();
    Owner().SetActive(false);
    if (const auto& closed = Context::Current().Service<CourseHooks>().onClosed) closed();
}

void HangupCourse::StepUnlockDuck() {
    // Unlocking comes first because it marks the outfit as new and UseDress clears that mark; the
    // other order would leave a worn outfit flagged new.
    HangupManager_New::UnlockDress(DUCK_ELEMENT, DUCK_DRESS);
    HangupManager_New::UseDress(DUCK_ELEMENT, DUCK_DRESS);
}

void HangupCourse::StepOpenDressPanel() { rx::MessageBroker::Current().Publish(ShowDressPanelMsg{}); }
void HangupCourse::StepCloseDressPanel() { rx::MessageBroker::Current().Publish(CloseDressPanelMsg{}); }

void HangupCourse::CloseAllStep() {
    if (auto* root = stepRoot.Get())
        for (auto* c : root->Children()) c->SetActive(false);
}

}  // namespace pelomir
