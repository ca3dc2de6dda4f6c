/*
 * Turns raw mouse, finger and key events into a touch list that stays fixed for a frame. The SDL
 * handlers and the injection calls append touch events to one queue; Advance drains it in
 * Phase::Input, sets phases and deltas, steps the sensors and then raises the signals. Mouse,
 * mirror and screen-finger state lives beside that queue and decides which ids get queued, so
 * cancelling touches resets both. Focus and pause changes emit at once, outside Advance.
 */
#include "platform/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <unordered_set>

#include "platform/core/Assert.h"
#include "platform/core/Context.h"
#include "platform/time/FrameLoop.h"

namespace pelomir::platform {

Input::Input(Context& context) : context_(context) {
    // Order -100 lets handlers that inject touches run earlier in the same phase, as the script
    // player does at -200, so their events count in this frame.
    phaseHandler_ = FrameLoop::Current().Add(
        Phase::Input, [this](const Tick& t) { Advance(t.unscaledDt, Time::Current().UnscaledTime()); }, -100);
}

Input::~Input() = default;

Input& Input::Current() {
    Context& ctx = Context::Current();
    if (Input* in = ctx.Find<Input>()) return *in;
    FrameLoop::Current();  // the loop must outlive us: create it first
    return ctx.Emplace<Input>(ctx);
}

const Touch& Input::GetTouch(int i) const {
    PELOMIR_ASSERT(i >= 0 && i < TouchCount(), "touch index out of range");
    return touches_[static_cast<size_t>(i)];
}

// The pointer goes into touches_, so it holds until the next Advance. A finger in its Ended or
// Canceled frame is still found.
const Touch* Input::FindTouch(int fingerId) const {
    for (auto& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

Touch* Input::Find(int id) {
    for (auto& t : touches_)
        if (t.fingerId == id) return &t;
    return nullptr;
}

void Input::BeginTouch(int id, Vec2 p) { pending_.push_back({Kind::Begin, id, p, true}); }
void Input::MoveTouch(int id, Vec2 p) { pending_.push_back({Kind::Move, id, p, true}); }
// With hasPos false, Advance leaves the touch where it last was and ignores the empty position.
void Input::EndTouch(int id) { pending_.push_back({Kind::End, id, {}, false}); }
void Input::EndTouch(int id, Vec2 p) { pending_.push_back({Kind::End, id, p, true}); }
void Input::CancelTouch(int id) { pending_.push_back({Kind::Cancel, id, {}, false}); }

void Input::CancelAllTouches() {
    // Fingers down now, and fingers whose press is still queued.
    std::vector<int> ids;
    for (auto& t : touches_)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) ids.push_back(t.fingerId);
    for (auto& e : pending_)
        if (e.kind == Kind::Begin && std::find(ids.begin(), ids.end(), e.id) == ids.end()) ids.push_back(e.id);
    // The cancels join the back of the queue, so the list changes at the next Advance. A finger
    // whose press is still queued is reported Began first, and its cancel waits a frame.
    for (int id : ids) CancelTouch(id);
    // With this state cleared, the real releases that come later do nothing: MouseUp returns early
    // and FingerEvent finds no entry.
    mouseDown_ = mirrorDown_ = false;
    screenFingers_.clear();
}

void Input::PressBack() { backQueued_ = true; }

void Input::SetFocus(bool focus) {
    if (focus == focus_) return;
    focus_ = focus;
    if (!focus) {
        CancelAllTouches();
        sensors_.ReleaseAllKeys();
        ctrlHeld_ = false;
    }
    focusChanged_.Emit(focus);
    SetPaused(!focus);
}

void Input::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    pauseChanged_.Emit(paused);
}

void Input::Advance(float unscaledDt, double now) {
    now_ = now;
    // Touches reported ended last frame are gone now.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    // Index i matches touches_[i] for the rest of the call, because the erase is done and new
    // touches are appended behind the carried ones.
    std::vector<Vec2> previous;
    previous.reserve(touches_.size());
    for (auto& t : touches_) previous.push_back(t.position);
    const size_t carried = touches_.size();
    std::vector<bool> changed(carried, false);

    // Apply queued events in order. A finger whose press or release was already applied
    // this frame keeps its remaining events for the next frame, so no phase is lost.
    std::unordered_set<int> blocked;
    std::unordered_set<int> beganNow, endedNow;
    std::deque<RawEvent> later;
    while (!pending_.empty()) {
        RawEvent e = pending_.front();
        pending_.pop_front();
        // Once one event of a finger is held back, its later ones must wait too, or they would
        // overtake it. Begin, End, Begin, End queued together for a new finger come out as Began,
        // Ended, Began, Ended over four frames.
        if (blocked.count(e.id)) {
            later.push_back(e);
            continue;
        }
        // The branch that appends to touches_, and may reallocate it, runs with t null, so the
        // index computed from t after the switch stays valid.
        Touch* t = Find(e.id);
        auto defer = [&] {
            blocked.insert(e.id);
            later.push_back(e);
        };
        switch (e.kind) {
            case Kind::Begin:
                if (t && endedNow.count(e.id)) {
                    defer();
                } else if (t) {  // already down: the press is a move
                    t->position = e.pos;
                    // A touch that began this frame keeps Began while its position follows;
                    // startPosition stays at the first press point.
                    if (!beganNow.count(e.id)) t->phase = TouchPhase::Moved;
                } else {
                    touches_.push_back({e.id, e.pos, {}, TouchPhase::Began, e.pos, now});
                    beganNow.insert(e.id);
                }
                break;
            case Kind::Move:
                if (!t) break;  // a move of a finger that is not down
                if (endedNow.count(e.id)) {
                    defer();
                    break;
                }
                t->position = e.pos;
                if (!beganNow.count(e.id)) t->phase = TouchPhase::Moved;
                break;
            case Kind::End:
            case Kind::Cancel:
                if (!t) break;
                if (beganNow.count(e.id) || endedNow.count(e.id)) {
                    defer();
                    break;
                }
                if (e.hasPos) t->position = e.pos;
                t->phase = e.kind == Kind::End ? TouchPhase::Ended : TouchPhase::Canceled;
                endedNow.insert(e.id);
                break;
        }
        if (t) {
            auto i = static_cast<size_t>(t - touches_.data());
            if (i < carried) changed[i] = true;
        }
    }
    // Held-back events come first next frame; what the signal listeners below inject lands behind
    // them.
    pending_ = std::move(later);

    for (size_t i = 0; i < touches_.size(); ++i) {
        Touch& t = touches_[i];
        if (i >= carried) {
            // New touches have no entry in previous, so their delta is zero even if they moved
            // after the press.
            t.deltaPosition = {};
            continue;
        }
        t.deltaPosition = t.position - previous[i];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        // A carried Began becomes Stationary here on a quiet frame. So do moves that cancel out,
        // such as x going 10, 20, 10 within one frame.
        if (!changed[i] || t.deltaPosition == Vec2{}) t.phase = TouchPhase::Stationary;
    }

    backDown_ = backQueued_;
    // Cleared before the signal, so a PressBack from a listener counts for the next frame. Several
    // presses between two frames merge into one.
    backQueued_ = false;
    sensors_.Advance(unscaledDt, now);
    if (backDown_) backSignal_.Emit();
    updated_.Emit();
}

// --- desktop events ---

void Input::SetScreenToCanvas(std::function<Vec2(Vec2)> mapping) { screenToCanvas_ = std::move(mapping); }

Vec2 Input::ScreenToCanvas(Vec2 p) const { return screenToCanvas_ ? screenToCanvas_(p) : p; }

void Input::SetMirror(bool on) {
    if (on == mirrorDown_) return;
    mirrorDown_ = on;
    if (on) {
        // Reflects the mouse through the press point: press (100, 200) and mouse (130, 180) give
        // (70, 220). When Ctrl is held before the press, both fingers start on the same point.
        BeginTouch(MIRROR_FINGER, pressPoint_ * 2.0f - mousePos_);
    } else {
        EndTouch(MIRROR_FINGER);
    }
}

void Input::MouseDown(Vec2 p, bool mirror) {
    if (mouseDown_) return;
    mouseDown_ = true;
    pressPoint_ = mousePos_ = p;
    BeginTouch(MOUSE_FINGER, p);
    SetMirror(mirror);
}

void Input::MouseMove(Vec2 p) {
    mousePos_ = p;
    if (!mouseDown_) return;
    MoveTouch(MOUSE_FINGER, p);
    if (mirrorDown_) MoveTouch(MIRROR_FINGER, pressPoint_ * 2.0f - p);
}

void Input::MouseUp(Vec2 p) {
    if (!mouseDown_) return;
    // Runs while mouseDown_ is still set, so the mirror finger gets its final position too;
    // SetMirror(false) then ends it there.
    MouseMove(p);
    mouseDown_ = false;
    EndTouch(MOUSE_FINGER, p);
    SetMirror(false);
}

void Input::HandleKey(int key, bool down, bool repeat, uint16_t mod) {
    if (key == SDLK_LCTRL || key == SDLK_RCTRL) {
        ctrlHeld_ = down;
        // Pressing Ctrl in the middle of a drag adds the second finger there.
        if (mouseDown_) SetMirror(down);
        return;
    }
    (void)mod;
    if (key == SDLK_ESCAPE) {
        if (down && !repeat) PressBack();
        return;
    }
    SensorKey sk;
    switch (key) {
        case SDLK_LEFT: sk = SensorKey::Left; break;
        case SDLK_RIGHT: sk = SensorKey::Right; break;
        case SDLK_UP: sk = SensorKey::Up; break;
        case SDLK_DOWN: sk = SensorKey::Down; break;
        case SDLK_q: sk = SensorKey::TurnLeft; break;
        case SDLK_e: sk = SensorKey::TurnRight; break;
        case SDLK_f: sk = SensorKey::Flip; break;
        case SDLK_s: sk = SensorKey::Shake; break;
        case SDLK_b: sk = SensorKey::BrightnessDown; break;
        case SDLK_n: sk = SensorKey::BrightnessUp; break;
        default: return;
    }
    if (!down) {
        sensors_.KeyUp(sk);  // releases always count, or a held arrow would stick
        return;
    }
    if (repeat || textFocus_) return;
    sensors_.KeyDown(sk);
}

void Input::FingerEvent(const SDL_Event& e) {
    // Positions come as fractions of the window; our ids start above the mouse's two.
    int w = 0, h = 0;
    if (SDL_Window* win = SDL_GetWindowFromID(e.tfinger.windowID)) SDL_GetWindowSize(win, &w, &h);
    if (w <= 0 || h <= 0) return;
    Vec2 p = ScreenToCanvas({e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h)});
    auto key = static_cast<int64_t>(e.tfinger.fingerId);
    auto it = std::find_if(screenFingers_.begin(), screenFingers_.end(), [&](auto& f) { return f.first == key; });
    if (e.type == SDL_FINGERDOWN) {
        if (it != screenFingers_.end()) return;
        // Takes the lowest free id: with 2 and 3 down, lifting 2 gives 2 to the next finger. If
        // both happen within one frame, Advance holds the new press until the old touch has been
        // reported Ended.
        int id = 2;
        while (std::any_of(screenFingers_.begin(), screenFingers_.end(), [&](auto& f) { return f.second == id; })) ++id;
        screenFingers_.emplace_back(key, id);
        BeginTouch(id, p);
        return;
    }
    if (it == screenFingers_.end()) return;
    if (e.type == SDL_FINGERMOTION) {
        MoveTouch(it->second, p);
    } else {
        EndTouch(it->second, p);
        screenFingers_.erase(it);
    }
}

void Input::FeedSdlEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: FingerEvent(e); break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry it
            if (e.button.button == SDL_BUTTON_LEFT)
                MouseDown(ScreenToCanvas({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}),
                          ctrlHeld_ || (SDL_GetModState() & KMOD_CTRL) != 0);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            MouseMove(ScreenToCanvas({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (e.button.button == SDL_BUTTON_LEFT)
                MouseUp(ScreenToCanvas({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            HandleKey(e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.repeat != 0, e.key.keysym.mod);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetFocus(false);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetFocus(true);
            break;
        // Changes the pause state alone; touches in progress carry on. Regaining focus also clears
        // this pause, as both use paused_.
        case SDL_APP_WILLENTERBACKGROUND: SetPaused(true); break;
        case SDL_APP_DIDENTERFOREGROUND: SetPaused(false); break;
        default: break;
    }
}

}  // namespace pelomir::platform
