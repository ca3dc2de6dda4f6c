#pragma once
// The park's guided first visit: a fixed series of overlay steps (children of stepRoot,
// each with a canvas group) played once, after the boxes of new park elements have
// been opened. The steps' buttons call the handlers below.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/tween/Tween.h"

namespace pelomir {

class HangupCourse;

// What a step's button does, in order.
enum class CourseAction : int32_t {
    ShowNextStep = 0,
    CloseCourse = 1,
    StepUnlockDuck = 2,
    StepOpenDressPanel = 3,
    StepCloseDressPanel = 4,
    CloseAllStep = 5,
};

// On a step's button: runs its actions on the tour when clicked.
class HangupCourseButton : public platform::Component {
public:
    platform::Ref<HangupCourse> course;
    std::vector<CourseAction> actions;

protected:
    void OnCreate() override;
};

class HangupCourse : public platform::Component {
public:
    static constexpr const char* SAVE_HANGUP_PLAYCOURSE = "save_hangup_playcourse";
    // The element that the tour dresses up, and the outfit it gets.
    static constexpr const char* DUCK_ELEMENT = "鸭子";
    static constexpr int32_t DUCK_DRESS = 1;

    platform::Ref<platform::SceneObject> stepRoot;

    // Run after the tour closes (the festival announces itself there).
    static void SetOnCourseClosed(std::function<void()> action);

    int32_t CurStepIndex() const { return curStepIndex; }
    bool PlayCourse() const { return bPlayCouse; }

    void ShowNextStep();
    void ShowStep(int32_t nStepIndex);
    void CloseCourse();
    void StepUnlockDuck();
    void StepOpenDressPanel();
    void StepCloseDressPanel();
    void CloseAllStep();
    void Run(CourseAction action);

protected:
    void OnCreate() override;

private:
    int32_t curStepIndex = -1;
    bool bPlayCouse = true;
    platform::tween::Tween fade_;
};

}  // namespace pelomir
