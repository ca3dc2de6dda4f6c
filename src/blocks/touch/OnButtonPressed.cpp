/*
 * Turns pointer events and raw touches into node runs, events and yes/no checks. Handlers store
 * the start of a press or swipe, and the matching up, exit or frame update judges it and runs the
 * node. Both swipe judges use one shared rule, while the multi-button check counts clicks and
 * settles each when its timer ends. Parts that need several fingers also register with Input while
 * enabled.
 */
#include "blocks/touch/OnButtonPressed.h"

#include <cmath>

#include "blocks/touch/PointerSpace.h"
#include "engine/InGameEventsHandler.h"
#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/rx/Sources.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace pelomir {
using namespace platform;

namespace {
void Run(const Ref<NodeController>& nc) {
    if (auto* n = nc.Get()) n->CheckCompletion();
}
Vec3 Screen3(Vec2 p) { return {p.x, p.y, 0}; }

// While a part that needs several fingers is enabled, the desktop says how to make them.
void CountTwoFingers(bool wants, bool on, bool& counted) {
    // Changes the reader count at most once per enable and disable. counted turns true only after
    // Input was told, so a disable after a failed enable subtracts nothing; wants is ignored when
    // switching off.
    if (on == counted || (on && !wants)) return;
    Input* in = Context::Current().Find<Input>();
    if (!in) return;
    in->AddTwoFingerReader(on ? 1 : -1);
    counted = on;
}

// Fingers on the glass now (a touch that ended this frame is already off).
int FingersDown() {
    int n = 0;
    for (const Touch& t : Input::Current().Touches())
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) ++n;
    return n;
}
}  // namespace

// ---- OnButtonPressed ----

void OnButtonPressed::PointerDown(PointerEvent&) {
    // Set before the node and the event run, so whatever they trigger already reads the new state.
    OnPressed = true;
    Run(PointerDownNC);
    InvokeEvent(PointerDownEvent);
}

void OnButtonPressed::PointerUp(PointerEvent&) {
    OnPressed = false;
    Run(PointerUpNC);
    InvokeEvent(PointerUpEvent);
}

bool OnButtonPressedCheck::Check() { return Btn && Btn->OnPressed; }

// ---- PressAndHoldImage ----

void PressAndHoldImage::OnStart() {
    image = Ref<Image>(GetComponent<Image>());
    tempTime = holdTime;
}

void PressAndHoldImage::PointerDown(PointerEvent& e) {
    if (!image) return;  // without an image it does nothing
    downPos = e.position;
    isPress = true;
}

void PressAndHoldImage::Cancel() {
    isPress = false;
    tempTime = holdTime;
}

void PressAndHoldImage::PointerUp(PointerEvent&) { Cancel(); }
void PressAndHoldImage::PointerExit(PointerEvent&) { Cancel(); }

void PressAndHoldImage::Drag(PointerEvent& e) {
    // Measured straight from the press point, not along the path: a shift of (18, 24) is 30 and
    // cancels.
    if ((e.position - downPos).Length() >= CANCEL_DISTANCE) Cancel();
}

void PressAndHoldImage::Update() {
    if (!isPress) return;
    tempTime -= Time::Current().DeltaTime();
    if (tempTime > 0) return;
    // Cancel comes first: it clears isPress and refills the timer, so a finger that stays down
    // runs the node once and needs a new press for the next.
    Cancel();
    Run(nc);
}

// ---- swipe judges ----

bool SlideRule::Evaluate() {
    float dx = std::fabs(enterPos.x - exitPos.x);
    float dy = std::fabs(enterPos.y - exitPos.y);
    if (isDebug) {
        LogInfo("level", "enter position: ({}, {})", enterPos.x, enterPos.y);
        LogInfo("level", "exit position: ({}, {})", exitPos.x, exitPos.y);
    }
    // Screen y grows downwards: a downward swipe ends lower, at a larger y.
    if (dir == 1) {
        if (isDebug) LogInfo("level", "XLimit: {}", dx);
        // dx is sideways drift here. With isDownCorrect, going from y 200 to 500 passes; equal y
        // counts as not downward.
        if ((enterPos.y < exitPos.y) != isDownCorrect || dx > Xlimit) return false;
    } else if (dir == 0) {
        if (isDebug) LogInfo("level", "YLimit: {}", dy);
        if ((enterPos.x < exitPos.x) != isRightCorrect || dy > Ylimit) return false;
    } else {
        return false;
    }
    float dist = std::sqrt(dx * dx + dy * dy);
    if (isDebug) LogInfo("level", "Distance: {}", dist);
    // Offsets of 30 and 40 give 50, which still passes a minDistance of 50.
    if (dist < minDistance) return false;
    if (auto* n = nc.Get()) n->CheckCompletion();
    return true;
}

void SlideJudge::PointerEnter(PointerEvent& e) {
    // Keeps the first entry point until an exit re-arms isFirst.
    if (!isFirst) return;
    enterPos = Screen3(e.position);
    isFirst = false;
}

void SlideJudge::PointerExit(PointerEvent& e) {
    exitPos = Screen3(e.position);
    isFirst = true;
    Evaluate();
}

void SlideJudgeOnPress::PointerDown(PointerEvent& e) {
    if (!isFirst) return;
    enterPos = Screen3(e.position);
    isFirst = false;
}

void SlideJudgeOnPress::PointerUp(PointerEvent& e) {
    exitPos = Screen3(e.position);
    isFirst = true;
    Evaluate();
}

// ---- MultiTouchCheck ----

void MultiTouchCheck::OnStart() {
    for (auto& r : Buttons) {
        Button* b = r.Get();
        if (!b) {
            // An empty connection keeps the index in step with Buttons.
            connections_.emplace_back();
            continue;
        }
        Ref<MultiTouchCheck> self(this);
        Ref<Button> btn = r;
        connections_.push_back(b->Clicked().Connect([self, btn] {
            if (auto* s = self.Get())
                if (auto* bb = btn.Get()) s->OnButtonClicked(*bb);
        }));
    }
}

void MultiTouchCheck::OnEnable() { CountTwoFingers(Buttons.size() >= 2, true, countedAsTwoFingers_); }
void MultiTouchCheck::OnDisable() { CountTwoFingers(true, false, countedAsTwoFingers_); }

void MultiTouchCheck::OnDestroy() {
    connections_.clear();
    waits_.clear();
}

void MultiTouchCheck::OnButtonClicked(Button& button) {
    // Each click starts its own timer, and the shared count is judged when one ends. With two
    // buttons clicked at 0 and 30 ms, the timer at 50 ms sees 2, resets to 0 and runs Success; the
    // one at 80 ms sees 0 and does nothing. A lone click sees 1, drops to 0 and runs Failed.
    ++TouchCount;
    Vec3 at = button.GetTransform().Position();
    Ref<MultiTouchCheck> self(this);
    // The continuation must not touch a destroyed check: it holds only a weak handle.
    waits_.push_back(rx::Timer(WINDOW_SECONDS, rx::TimeKind::Unscaled).Subscribe([self, at](const long&) {
        MultiTouchCheck* s = self.Get();
        if (!s) return;
        if (s->TouchCount >= static_cast<int32_t>(s->Buttons.size())) {
            s->TouchCount = 0;
            Run(s->Success);
        } else if (s->TouchCount > 0) {
            --s->TouchCount;
            InGameEventsHandler::LevelResult r;
            // The place was taken at the click, so a button that has moved since does not shift
            // it.
            r.ShowPosition = at;
            r.IsClear = false;
            InGameEventsHandler::OnShowLevelResult().OnNext(r);
            Run(s->Failed);
        }
    }));
}

// Exact match: a third finger fails a check for two.
bool TouchCountCheck::Check() { return FingersDown() == touchCount; }
void TouchCountCheck::OnEnable() { CountTwoFingers(touchCount >= 2, true, countedAsTwoFingers_); }
void TouchCountCheck::OnDisable() { CountTwoFingers(true, false, countedAsTwoFingers_); }
bool NoTouchCheck::Check() { return FingersDown() == 0; }

// ---- ClickPositionToRect ----

void ClickPositionToRect::OnStart() {
    rect = Ref<RectTransform>(GetComponent<RectTransform>());
    if (SceneObject* cam = Owner().FindChild("UI Camera")) c = Ref<Camera>(cam->GetComponent<Camera>());
}

void ClickPositionToRect::Update() {
    for (const Touch& t : Input::Current().Touches()) {
        // Only the frame in which finger 0 lands counts; a later drag does not move the rectangle.
        if (t.fingerId != 0 || t.phase != TouchPhase::Began) continue;
        RectTransform* rt = rect.Get();
        if (!rt) return;
        Vec2 local = rt->ScreenToLocal(t.position);
        pos = local;
        LogInfo("level", "{}: pointer at ({}, {})", Owner().Name(), local.x, local.y);
        rt->AnchoredPosition = local;
    }
}

}  // namespace pelomir
