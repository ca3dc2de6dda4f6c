#pragma once
// Touches, the back key, application focus and pause. One per Context (Input::Current()).
// Raw events (the window's SDL events, scripts, tests) are queued as they arrive and
// turned into this frame's touch list once per frame in Phase::Input, so every
// component sees the same list for the whole frame.
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Signal.h"
#include "platform/input/Sensors.h"

union SDL_Event;

namespace pelomir::platform {

class Context;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;       // logical px of the 720x1280 canvas, origin top-left
    Vec2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
    Vec2 startPosition;  // where the finger went down
    double beganAt = 0;  // unscaled game time of the press
};

class Input {
public:
    explicit Input(Context& context);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    static Input& Current();

    // This frame's touches, in the order the fingers went down. A touch is reported
    // Ended or Canceled for exactly one frame and is gone the frame after.
    const std::vector<Touch>& Touches() const { return touches_; }
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int i) const;
    const Touch* FindTouch(int fingerId) const;

    // Injection (scripts, tests, the window). Takes effect at the next Phase::Input.
    // A finger that goes down and up before a frame has seen it is still reported
    // Began for one frame and Ended the next.
    void BeginTouch(int fingerId, Vec2 canvasPos);
    void MoveTouch(int fingerId, Vec2 canvasPos);
    void EndTouch(int fingerId);
    void EndTouch(int fingerId, Vec2 canvasPos);
    void CancelTouch(int fingerId);
    // Ends every finger still down or queued to go down (focus loss, script end).
    void CancelAllTouches();

    // Desktop input: left mouse button = finger 0; Ctrl held adds finger 1 mirrored
    // around the press point; Escape = back; window focus; sensor keys (see Sensors).
    // Touch-screen fingers get ids from 2 up (their mouse echoes are ignored).
    void FeedSdlEvent(const SDL_Event& event);
    // Window pixels -> canvas pixels (letterboxing); identity until the window sets it.
    void SetScreenToCanvas(std::function<Vec2(Vec2)> mapping);
    Vec2 ScreenToCanvas(Vec2 windowPos) const;
    static constexpr int MOUSE_FINGER = 0;
    static constexpr int MIRROR_FINGER = 1;

    // Back key: true during the one frame after it was pressed; BackKey() also fires then.
    void PressBack();
    bool BackKeyDown() const { return backDown_; }
    Signal<>& BackKey() { return backSignal_; }

    // Focus and pause. Losing focus pauses (audio mutes on PauseChanged) and cancels
    // the touches in progress, since their release may never arrive.
    bool HasFocus() const { return focus_; }
    bool IsPaused() const { return paused_; }
    void SetFocus(bool focus);
    void SetPaused(bool paused);
    Signal<bool>& FocusChanged() { return focusChanged_; }
    Signal<bool>& PauseChanged() { return pauseChanged_; }

    // While a text field has focus, typing must not tilt or shake the phone.
    void SetTextInputFocus(bool focused) { textFocus_ = focused; }
    bool TextInputFocus() const { return textFocus_; }

    Sensors& GetSensors() { return sensors_; }

    // How many live level parts want two fingers at once (the desktop strip then
    // shows how to make a second finger). Parts add themselves while enabled.
    void AddTwoFingerReader(int delta) { twoFingerReaders_ += delta; }
    bool TwoFingersInUse() const { return twoFingerReaders_ > 0; }

    // Runs the Phase::Input work for one frame; the FrameLoop calls it.
    void Advance(float unscaledDt, double unscaledNow);
    // Raised at the end of Advance, after the touch list and sensors are up to date
    // (the gesture recogniser and the pointer event system hang here).
    Signal<>& Updated() { return updated_; }

private:
    enum class Kind { Begin, Move, End, Cancel };
    struct RawEvent {
        Kind kind;
        int id;
        Vec2 pos;
        bool hasPos;
    };
    Touch* Find(int id);
    void HandleKey(int sdlKey, bool down, bool repeat, uint16_t mod);
    void MouseDown(Vec2 p, bool mirror);
    void MouseMove(Vec2 p);
    void MouseUp(Vec2 p);
    void SetMirror(bool on);
    void FingerEvent(const SDL_Event& e);

    Context& context_;
    Connection phaseHandler_;
    std::vector<Touch> touches_;
    std::deque<RawEvent> pending_;
    std::function<Vec2(Vec2)> screenToCanvas_;
    double now_ = 0;

    // Desktop mouse state.
    bool mouseDown_ = false;
    bool mirrorDown_ = false;
    bool ctrlHeld_ = false;
    Vec2 pressPoint_;
    Vec2 mousePos_;
    std::vector<std::pair<int64_t, int>> screenFingers_;  // touch-screen finger -> our id

    bool backQueued_ = false;
    bool backDown_ = false;
    bool focus_ = true;
    bool paused_ = false;
    bool textFocus_ = false;
    Signal<> backSignal_;
    Signal<bool> focusChanged_;
    Signal<bool> pauseChanged_;
    Signal<> updated_;
    Sensors sensors_;
    int twoFingerReaders_ = 0;
};

}  // namespace pelomir::platform
