#pragma once
// Pressing, holding, swiping and touching with several fingers.
#include <cstdint>
#include <vector>

#include "engine/EditorEvent.h"
#include "engine/INodeCompletionCheck.h"
#include "engine/NodeController.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/PointerEvents.h"

namespace pelomir::platform {
class Button;
class Image;
class RectTransform;
class Camera;
}  // namespace pelomir::platform

namespace pelomir {

class OnButtonPressed : public platform::Component,
                        public platform::PointerDownHandler,
                        public platform::PointerUpHandler {
public:
    bool OnPressed = false;
    platform::Ref<NodeController> PointerDownNC, PointerUpNC;
    EditorEvent PointerDownEvent, PointerUpEvent;

    void PointerDown(platform::PointerEvent& e) override;
    void PointerUp(platform::PointerEvent& e) override;
};

class OnButtonPressedCheck : public platform::Component, public INodeCompletionCheck {
public:
    platform::Ref<OnButtonPressed> Btn;
    bool Check() override;
};

// Hold still on the image for holdTime seconds to run the node; moving 30 pixels or
// lifting the finger cancels.
class PressAndHoldImage : public platform::Component,
                          public platform::PointerDownHandler,
                          public platform::PointerUpHandler,
                          public platform::PointerExitHandler,
                          public platform::DragHandler {
public:
    platform::Ref<platform::Image> image;
    float holdTime = 0;
    float tempTime = 0;
    bool isPress = false;
    platform::Vec2 downPos;
    platform::Ref<NodeController> nc;

    static constexpr float CANCEL_DISTANCE = 30;  // pixels

    void PointerDown(platform::PointerEvent& e) override;
    void PointerUp(platform::PointerEvent& e) override;
    void PointerExit(platform::PointerEvent& e) override;
    void Drag(platform::PointerEvent& e) override;

protected:
    void OnStart() override;
    void Update() override;

private:
    void Cancel();
};

// The swipe rule shared by both judges.
struct SlideRule {
    platform::Vec3 enterPos, exitPos;
    bool isFirst = true;
    int32_t dir = 0;  // 0 horizontal, 1 vertical
    float minDistance = 0;
    bool isRightCorrect = true;
    bool isDownCorrect = true;
    float Xlimit = 0, Ylimit = 0;
    platform::Ref<NodeController> nc;
    bool isDebug = false;
    // True when the node was run.
    bool Evaluate();
};

// A swipe through its rectangle (pointer enter, then exit).
class SlideJudge : public platform::Component,
                   public SlideRule,
                   public platform::PointerEnterHandler,
                   public platform::PointerExitHandler {
public:
    void PointerEnter(platform::PointerEvent& e) override;
    void PointerExit(platform::PointerEvent& e) override;
};

// A swipe that starts on it (pointer down, then up).
class SlideJudgeOnPress : public platform::Component,
                          public SlideRule,
                          public platform::PointerDownHandler,
                          public platform::PointerUpHandler {
public:
    void PointerDown(platform::PointerEvent& e) override;
    void PointerUp(platform::PointerEvent& e) override;
};

// Every button clicked within 50 ms of the first.
class MultiTouchCheck : public platform::Component {
public:
    std::vector<platform::Ref<platform::Button>> Buttons;
    platform::Ref<NodeController> Success, Failed;
    int32_t TouchCount = 0;

    static constexpr double WINDOW_SECONDS = 0.05;

    void OnButtonClicked(platform::Button& button);

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool countedAsTwoFingers_ = false;
    std::vector<platform::Connection> connections_;
    std::vector<platform::rx::Disposable> waits_;
};

class TouchCountCheck : public platform::Component, public INodeCompletionCheck {
public:
    int32_t touchCount = 0;
    bool Check() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool countedAsTwoFingers_ = false;
};

class NoTouchCheck : public platform::Component, public INodeCompletionCheck {
public:
    bool Check() override;
};

// Moves its own rectangle to where the primary button went down.
class ClickPositionToRect : public platform::Component {
public:
    platform::Vec2 pos;
    platform::Ref<platform::RectTransform> rect;
    platform::Ref<platform::Camera> c;

protected:
    void OnStart() override;
    void Update() override;
};

}  // namespace pelomir
