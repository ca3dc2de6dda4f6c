#pragma once
// Tweens: timed interpolations of any float-backed property through a getter and a
// setter, driven by the frame loop (Phase::Tweens). Main thread only.
//
//   tween::LocalMove(t, {0, 200, 0}, 0.5f).SetEase(Ease::OutBack).OnComplete([] { ... });
//
// Timeline of a tween: its delay (once), then `loops` times its duration. A tween made
// during a frame first moves in the next frame; start values are read when it starts
// (after the delay). At the end of every loop and at completion the property gets the
// exact end value (or the start value for the even legs of a yoyo), never a float sum.
// A tween with a target (a scene object or component) that was destroyed kills itself
// quietly: no callback and no setter runs after that.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/ReentrantList.h"
#include "platform/core/Ref.h"
#include "platform/tween/Ease.h"

namespace pelomir::platform {
class Context;
class Transform;
struct Tick;
}  // namespace pelomir::platform

namespace pelomir::platform::tween {

enum class LoopType : int { Restart = 0, Yoyo = 1, Incremental = 2 };
// How a rotation tween reads its end angles (Euler degrees).
enum class RotateMode : int {
    Fast = 0,           // the shortest way on each axis
    FastBeyond360 = 1,  // exactly the angles given, turning more than once if asked
    WorldAxisAdd = 2,   // adds the angles to the current ones
    LocalAxisAdd = 3,   // adds the angles to the current ones
};

namespace detail {

class TweenCore : public std::enable_shared_from_this<TweenCore> {
public:
    using Callback = std::function<void()>;
    virtual ~TweenCore();

    // ---- settings ----
    float duration = 0;
    float delay = 0;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    Ease ease = DEFAULT_EASE;
    EaseCurve curve;
    float overshoot = DEFAULT_OVERSHOOT;
    float timeScale = 1;
    bool ignoreTimeScale = false;
    bool autoKill = true;
    bool speedBased = false;
    bool relative = false;
    Handle target{};
    Callback onStart, onUpdate, onStepComplete, onComplete, onKill;

    // ---- control ----
    void Advance(float dt);
    void Play() { playing_ = !killed_; }
    void Pause() { playing_ = false; }
    void PlayForward();
    void PlayBackwards();
    void Rewind();
    void Restart();
    // Jumps to `position` seconds of the tween's own time (after the delay).
    void Goto(double position, bool andPlay);
    void Complete();
    void Kill(bool complete);
    // Killed because the target is gone: nothing of the user's runs any more.
    void KillQuietly();

    // ---- state ----
    bool IsPlaying() const { return playing_ && !killed_; }
    bool IsActive() const { return !killed_; }
    bool IsComplete() const { return complete_; }
    bool IsBackwards() const { return backwards_; }
    bool HasStarted() const { return started_; }
    double Position() const { return position_; }
    int CompletedLoops() const;
    // One loop, or delay + every loop (infinite for -1 loops).
    double Duration(bool includeLoops) const;
    bool TargetAlive() const { return target.generation == 0 || HandleTable::Alive(target); }

    // Ends of the tween for ToObservable: f(killed) once, at completion or kill.
    uint64_t WatchEnd(std::function<void(bool killed)> f);
    void UnwatchEnd(uint64_t id);

    // Owned and driven by a sequence instead of the manager.
    bool inSequence = false;
    uint64_t createdFrame = 0;
    // The sequence moves its children to a time of their own timeline (delay included).
    void SequenceGoto(double time);

protected:
    // Reads start values; false when the target is gone.
    virtual bool Startup() = 0;
    // Shows the state at `t` (0..1, yoyo already applied) of loop `loop`.
    virtual void Render(int loop, float t) = 0;
    // A new loop begins (sequences reset their callbacks).
    virtual void OnNewLoop() {}
    virtual void OnKilled() {}
    float Eased(float t) const;

private:
    bool EnsureStarted();
    void SetPosition(double p, bool callbacks);
    void RenderAt(double p);
    void Finish();
    void Call(const Callback& cb);
    void NotifyEnd(bool killed);
    void ReleaseCallbacks();

    double position_ = 0;
    float delayElapsed_ = 0;
    int loop_ = 0;
    bool playing_ = true;
    bool backwards_ = false;
    bool started_ = false;
    bool complete_ = false;
    bool killed_ = false;
    bool releasePending_ = false;
    int calling_ = 0;
    std::vector<std::pair<uint64_t, std::function<void(bool)>>> endWatchers_;
    uint64_t nextWatch_ = 0;
};

// Value arithmetic for the tweened types.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
float Distance(float a, float b);
float Distance(Vec2 a, Vec2 b);
float Distance(Vec3 a, Vec3 b);
float Distance(Color a, Color b);
inline float Add(float a, float b) { return a + b; }
inline Vec2 Add(Vec2 a, Vec2 b) { return a + b; }
inline Vec3 Add(Vec3 a, Vec3 b) { return a + b; }
inline Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

template <class T>
class ValueTween final : public TweenCore {
public:
    std::function<T()> get;
    std::function<void(const T&)> set;
    T endValue{};
    std::optional<T> fromValue;      // From(value)
    bool from = false;               // from endValue to the current value
    std::function<void(const T& start, T& end)> adjustEnd;  // rotation modes

protected:
    bool Startup() override {
        if (!TargetAlive()) return false;
        if (!resolved_) {
            start_ = get();
            end_ = relative ? Add(start_, endValue) : endValue;
            if (adjustEnd) adjustEnd(start_, end_);
            resolved_ = true;
        }
        if (speedBased && duration > 0) {
            // The duration was a speed in units per second.
            float d = Distance(start_, end_);
            duration = d / duration;
            speedBased = false;
        }
        return true;
    }
    void Render(int loop, float t) override {
        float e = Eased(t);
        T a = start_, b = end_;
        if (loopType == LoopType::Incremental && loop > 0) {
            a = Lerp(start_, end_, static_cast<float>(loop));
            b = Lerp(start_, end_, static_cast<float>(loop + 1));
        }
        set(e == 0 ? a : e == 1 ? b : Lerp(a, b, e));
    }

public:
    // From: resolved at once, the property jumps to the start now.
    void ResolveFrom() {
        T current = get();
        T startValue = fromValue ? *fromValue : (relative ? Add(current, endValue) : endValue);
        start_ = startValue;
        end_ = current;
        resolved_ = true;
        set(start_);
    }
    const T& StartValue() const { return start_; }
    const T& EndValue() const { return end_; }

private:
    T start_{}, end_{};
    bool resolved_ = false;
};

// start + offset(t): punch and shake, which end where they began.
template <class T>
class OffsetTween final : public TweenCore {
public:
    std::function<T()> get;
    std::function<void(const T&)> set;
    std::function<T(float t)> offset;

protected:
    bool Startup() override {
        if (!TargetAlive()) return false;
        start_ = get();
        return true;
    }
    void Render(int, float t) override { set(t <= 0 || t >= 1 ? start_ : Add(start_, offset(t))); }

private:
    T start_{};
};

class SequenceCore final : public TweenCore {
public:
    struct Item {
        double at;
        std::shared_ptr<TweenCore> tween;
        std::function<void()> callback;
    };
    void Insert(double at, std::shared_ptr<TweenCore> t);
    void InsertCallback(double at, std::function<void()> cb);
    // Moves everything later by `by` seconds.
    void Shift(double by);
    double Length() const { return length_; }
    void SetLength(double l) { length_ = l; duration = static_cast<float>(l); }
    double lastStart = 0;
    const std::vector<Item>& Items() const { return items_; }

protected:
    bool Startup() override { return TargetAlive(); }
    void Render(int loop, float t) override;
    void OnNewLoop() override { last_ = -1; }
    void OnKilled() override;

private:
    std::vector<Item> items_;
    double length_ = 0;
    double last_ = -1;
};

}  // namespace detail

// A handle to a tween (shared; stays valid after the tween ended).
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> c) : core_(std::move(c)) {}

    Tween& SetEase(Ease e) { core_->ease = e == Ease::Unset ? DEFAULT_EASE : e; core_->curve = nullptr; return *this; }
    Tween& SetEase(Ease e, float overshoot) { SetEase(e); core_->overshoot = overshoot; return *this; }
    Tween& SetEase(EaseCurve curve) { core_->curve = std::move(curve); return *this; }
    Tween& SetDelay(float seconds) { core_->delay = seconds; return *this; }
    // loops: -1 forever.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart) { core_->loops = loops == 0 ? 1 : loops; core_->loopType = type; return *this; }
    Tween& SetRelative(bool relative = true) { core_->relative = relative; return *this; }
    // The duration given is a speed (units per second); the real duration follows
    // from the distance when the tween starts.
    Tween& SetSpeedBased(bool speedBased = true) { core_->speedBased = speedBased; return *this; }
    Tween& SetTimeScale(float scale) { core_->timeScale = scale; return *this; }
    // Runs on unscaled time, ignoring the game's time scale.
    Tween& SetIgnoreTimeScale(bool ignore = true) { core_->ignoreTimeScale = ignore; return *this; }
    // Kept (not killed) after completion, so it can be played again.
    Tween& SetAutoKill(bool autoKill) { core_->autoKill = autoKill; return *this; }
    Tween& SetTarget(const Object* target) { core_->target = target ? target->GetHandle() : Handle{}; return *this; }
    Tween& OnStart(std::function<void()> f) { core_->onStart = std::move(f); return *this; }
    Tween& OnUpdate(std::function<void()> f) { core_->onUpdate = std::move(f); return *this; }
    // At the end of every loop (the last one included).
    Tween& OnStepComplete(std::function<void()> f) { core_->onStepComplete = std::move(f); return *this; }
    Tween& OnComplete(std::function<void()> f) { core_->onComplete = std::move(f); return *this; }
    Tween& OnKill(std::function<void()> f) { core_->onKill = std::move(f); return *this; }

    void Play() { core_->Play(); }
    void Pause() { core_->Pause(); }
    void TogglePause() { IsPlaying() ? Pause() : Play(); }
    void PlayForward() { core_->PlayForward(); }
    void PlayBackwards() { core_->PlayBackwards(); }
    // Back to the start (delay included), paused.
    void Rewind() { core_->Rewind(); }
    // From the start (delay included), playing.
    void Restart() { core_->Restart(); }
    void Goto(float seconds, bool andPlay = false) { core_->Goto(seconds, andPlay); }
    // Jumps to the end and completes (not for infinite loops).
    void Complete() { core_->Complete(); }
    // Stops for good; with `complete`, jumps to the end (and completes) first.
    void Kill(bool complete = false) { core_->Kill(complete); }

    bool IsValid() const { return static_cast<bool>(core_); }
    bool IsActive() const { return core_ && core_->IsActive(); }
    bool IsPlaying() const { return core_ && core_->IsPlaying(); }
    bool IsComplete() const { return core_ && core_->IsComplete(); }
    bool IsBackwards() const { return core_ && core_->IsBackwards(); }
    float Duration(bool includeLoops = true) const { return static_cast<float>(core_->Duration(includeLoops)); }
    float Elapsed() const { return static_cast<float>(core_->Position()); }
    int CompletedLoops() const { return core_->CompletedLoops(); }
    const std::shared_ptr<detail::TweenCore>& Core() const { return core_; }

protected:
    std::shared_ptr<detail::TweenCore> core_;
};

// A tween of tweens on one timeline.
class Sequence : public Tween {
public:
    Sequence();
    // After everything so far.
    Sequence& Append(Tween t);
    // Alongside the tween appended (or inserted) last, starting with it.
    Sequence& Join(Tween t);
    Sequence& Insert(float at, Tween t);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> f);
    Sequence& InsertCallback(float at, std::function<void()> f);

private:
    detail::SequenceCore& Seq() const { return static_cast<detail::SequenceCore&>(*core_); }
};

// Drives every tween once per frame in Phase::Tweens. One per context.
class TweenManager {
public:
    static TweenManager& Current();
    explicit TweenManager(Context& context);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    void Add(std::shared_ptr<detail::TweenCore> t);
    void Update(float dt, float unscaledDt);
    // Kills the tweens whose target is `target` (also inside sequences); returns how many.
    int KillAll(const Object* target, bool complete = false);
    int KillAll(bool complete = false);
    int CountOf(const Object* target) const;
    size_t ActiveCount() const;
    // Scales every tween (on top of the game's time scale).
    float timeScale = 1;

private:
    ReentrantList<std::shared_ptr<detail::TweenCore>> tweens_;
    Connection phase_;
};

// ---- making tweens ----

template <class T, class G, class S>
Tween To(const Object* target, G getter, S setter, T end, float duration) {
    auto c = std::make_shared<detail::ValueTween<T>>();
    c->get = std::move(getter);
    c->set = std::move(setter);
    c->endValue = end;
    c->duration = duration;
    c->target = target ? target->GetHandle() : Handle{};
    TweenManager::Current().Add(c);
    return Tween(c);
}

// From `from` to the current value; the property jumps to `from` at once.
template <class T, class G, class S>
Tween From(const Object* target, G getter, S setter, T from, float duration, bool relative = false) {
    auto c = std::make_shared<detail::ValueTween<T>>();
    c->get = std::move(getter);
    c->set = std::move(setter);
    c->endValue = from;
    c->relative = relative;
    c->duration = duration;
    c->target = target ? target->GetHandle() : Handle{};
    if (c->TargetAlive()) c->ResolveFrom();
    TweenManager::Current().Add(c);
    return Tween(c);
}

// Transform shortcuts; their target is the transform's scene object.
Tween Move(Transform& t, Vec3 to, float duration);
Tween MoveX(Transform& t, float to, float duration);
Tween MoveY(Transform& t, float to, float duration);
Tween MoveZ(Transform& t, float to, float duration);
Tween LocalMove(Transform& t, Vec3 to, float duration);
Tween LocalMoveX(Transform& t, float to, float duration);
Tween LocalMoveY(Transform& t, float to, float duration);
Tween LocalMoveZ(Transform& t, float to, float duration);
Tween Rotate(Transform& t, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
Tween LocalRotate(Transform& t, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
Tween Scale(Transform& t, Vec3 to, float duration);
Tween Scale(Transform& t, float to, float duration);
Tween ScaleX(Transform& t, float to, float duration);
Tween ScaleY(Transform& t, float to, float duration);
// Swings out by `punch` and back, `vibrato` times, with decreasing size; ends where it began.
// `elasticity` (0..1): how far it swings back past the start.
Tween PunchPosition(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween PunchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween PunchRotation(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
// Random offsets up to `strength` on each axis, `vibrato` changes per tween, fading out;
// ends where it began. The offsets follow the seed (repeatable).
Tween ShakePosition(Transform& t, float duration, Vec3 strength, int vibrato = 10, uint32_t seed = 1);
Tween ShakeScale(Transform& t, float duration, Vec3 strength, int vibrato = 10, uint32_t seed = 1);
Tween ShakeRotation(Transform& t, float duration, Vec3 strength, int vibrato = 10, uint32_t seed = 1);

// Colour, alpha, fill amount, volume, plain float: To<...>() with the property's
// getter and setter. Alpha only touches the colour's alpha.
template <class G, class S>
Tween ToAlpha(const Object* target, G colorGetter, S colorSetter, float end, float duration) {
    return To<float>(
        target, [g = colorGetter]() -> float { return g().a; },
        [g = colorGetter, s = std::move(colorSetter)](float a) {
            Color c = g();
            c.a = a;
            s(c);
        },
        end, duration);
}

// Kills every tween of `target`; returns how many.
int Kill(const Object* target, bool complete = false);

}  // namespace pelomir::platform::tween
