/*
 * Animates values over time, singly or grouped in sequences. TweenManager::Update runs in the
 * Tweens phase and calls Advance on each top-level tween; Advance spends the delay, starts the
 * tween and hands the new position to SetPosition, which works out the loop, renders, fires
 * callbacks and calls Finish at the end. A sequence is itself a tween, whose Render places its
 * children through SequenceGoto. Callbacks may kill the tween they belong to, so killed_ is tested
 * again after them before work goes on.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/time/FrameLoop.h"
#include "platform/time/Time.h"

namespace pelomir::platform::tween {
namespace detail {

namespace {
constexpr double EPSILON = 1e-6;
}

TweenCore::~TweenCore() = default;

// A custom curve takes precedence over `ease`, and fixed ends make the tween land on its target
// whatever the curve returns there.
float TweenCore::Eased(float t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return curve ? curve(t) : Evaluate(ease, t, overshoot);
}

double TweenCore::Duration(bool includeLoops) const {
    if (!includeLoops) return duration;
    if (loops < 0) return std::numeric_limits<double>::infinity();
    // The delay counts once, not per loop: a delay of 0.5 with 3 loops of 1 s gives 3.5.
    return delay + static_cast<double>(duration) * loops;
}

int TweenCore::CompletedLoops() const {
    if (complete_) return loops;
    if (duration <= 0) return 0;
    // The tolerance counts a loop that rounding left just short: 1.9999995 with a duration of 1 is
    // 2 loops.
    return static_cast<int>(std::floor(position_ / duration + EPSILON));
}

// calling_ counts nested callbacks. While it is above 0, ReleaseCallbacks only sets
// releasePending_, because clearing a std::function during its own call would destroy the closure
// that is running. The outermost call does the release afterwards.
void TweenCore::Call(const Callback& cb) {
    if (!cb) return;
    ++calling_;
    try {
        cb();
    } catch (const std::exception& e) {
        LogError("tween", "tween callback threw: {}", e.what());
    } catch (...) {
        LogError("tween", "tween callback threw");
    }
    if (--calling_ == 0 && releasePending_) {
        releasePending_ = false;
        ReleaseCallbacks();
    }
}

void TweenCore::ReleaseCallbacks() {
    if (calling_) {
        releasePending_ = true;
        return;
    }
    onStart = onUpdate = onStepComplete = onComplete = onKill = nullptr;
}

// Returns false when the tween must not go on: either Startup failed or onStart killed it.
// started_ is set before onStart, so a Goto or Complete from that callback does not start the
// tween again.
bool TweenCore::EnsureStarted() {
    if (started_) return true;
    if (!Startup()) {
        KillQuietly();
        return false;
    }
    started_ = true;
    Call(onStart);
    return !killed_;
}

void TweenCore::Advance(float dt) {
    if (killed_) return;
    // Tested before playing_, so a paused tween whose target is gone is cleaned up as well.
    if (!TargetAlive()) return KillQuietly();
    if (!playing_) return;
    double step = static_cast<double>(dt) * timeScale;
    if (!backwards_) {
        if (delayElapsed_ < delay) {
            double d = delayElapsed_ + step;
            if (d + EPSILON < delay) {
                delayElapsed_ = static_cast<float>(d);
                return;
            }
            // Time left over from the delay goes into the tween: with a delay of 0.5, 0.45 elapsed
            // and a step of 0.1, the tween starts at 0.05. The max covers a step accepted by the
            // tolerance slightly before the delay is over.
            step = std::max(0.0, d - delay);
            delayElapsed_ = delay;
        }
        if (!EnsureStarted()) return;
        SetPosition(position_ + step, true);
    } else {
        if (!started_) return;
        SetPosition(position_ - step, true);
    }
}

// Moves to p, in seconds over all loops without the delay, clamped to 0..total. Advance and
// SequenceGoto pass callbacks = true; Goto and Complete pass false, which leaves out onUpdate,
// onStepComplete and the renders at loop ends in between. Finish, and with it onComplete, runs in
// both cases when the end is reached going forward.
void TweenCore::SetPosition(double p, bool callbacks) {
    const double total = loops < 0 ? std::numeric_limits<double>::infinity() : static_cast<double>(duration) * loops;
    if (p < EPSILON) p = 0;
    if (p + EPSILON >= total) p = total;
    if (duration <= 0) {
        // Instant: everything happens at once.
        position_ = p;
        if (!backwards_) {
            // The last loop decides where an instant Yoyo tween lands: with 2 loops it is loop 1,
            // which runs in reverse, so the tween renders its start value.
            int last = std::max(loops, 1) - 1;
            loop_ = last;
            RenderAt(total);
            if (!killed_ && callbacks) Call(onUpdate);
            if (!killed_) {
                if (callbacks) Call(onStepComplete);
                Finish();
            }
        }
        return;
    }
    // At the very end the division would give one loop too many: with 3 loops of 1 s, p = 3
    // belongs to loop 2.
    int newLoop = p >= total ? loops - 1 : static_cast<int>(std::floor(p / duration));
    if (callbacks && !backwards_) {
        // A long step may cross several loops. With a duration of 1, going from loop 0 to p = 2.5
        // renders the ends of loops 0 and 1, each with its own onStepComplete, and then the middle
        // of loop 2. loop_ is set first because RenderAt reads it.
        for (int k = loop_; k < newLoop && !killed_; ++k) {
            loop_ = k;
            RenderAt(static_cast<double>(duration) * (k + 1) - EPSILON / 2);  // lands on loop k's end
            if (killed_) return;
            Call(onStepComplete);
            OnNewLoop();
        }
        if (killed_) return;
    }
    loop_ = newLoop;
    position_ = p;
    RenderAt(p);
    if (killed_) return;
    if (callbacks) Call(onUpdate);
    if (killed_) return;
    if (!backwards_ && p >= total) {
        if (callbacks) Call(onStepComplete);
        Finish();
    } else {
        complete_ = false;
        // Playing backwards to the start only pauses the tween: there is no onComplete and no
        // automatic kill, so it can be played forward again.
        if (backwards_ && p <= 0) playing_ = false;
    }
}

// Uses loop_ instead of deriving the loop from p, because a boundary is ambiguous: with a duration
// of 1, p = 2 may be the end of loop 1 (t = 1) or the start of loop 2 (t = 0).
void TweenCore::RenderAt(double p) {
    if (!TargetAlive()) return KillQuietly();
    float t;
    int loop = loop_;
    if (duration <= 0) {
        t = 1;
    } else {
        double local = p - static_cast<double>(duration) * loop;
        t = static_cast<float>(std::clamp(local / duration, 0.0, 1.0));
        if (local + EPSILON >= duration) t = 1;
    }
    // Odd loops run in reverse: a quarter of the way through loop 1, t is 0.75.
    if (loopType == LoopType::Yoyo && loop % 2 == 1) t = 1 - t;
    Render(loop, t);
}

// The end watchers are told false here, for a normal end. NotifyEnd empties the list, so the Kill
// below does not tell the same watchers again. A child of a sequence is not killed, since the
// sequence may rewind it or play it again.
void TweenCore::Finish() {
    complete_ = true;
    playing_ = false;
    Call(onComplete);
    NotifyEnd(false);
    if (autoKill && !inSequence && !killed_) Kill(false);
}

void TweenCore::PlayForward() {
    if (killed_) return;
    backwards_ = false;
    playing_ = !complete_;
}

void TweenCore::PlayBackwards() {
    if (killed_) return;
    backwards_ = true;
    // A tween that has not started, or is already at its start, has nothing to play back and stays
    // paused.
    playing_ = started_ && (position_ > 0 || loop_ > 0);
}

// started_ stays set, so a replay does not run Startup or onStart again, while the delay is waited
// for once more. Rendering can kill the tween if its target is gone, which is why Restart looks at
// killed_ afterwards.
void TweenCore::Rewind() {
    if (killed_) return;
    position_ = 0;
    delayElapsed_ = 0;
    loop_ = 0;
    backwards_ = false;
    complete_ = false;
    playing_ = false;
    if (started_) RenderAt(0);
}

void TweenCore::Restart() {
    if (killed_) return;
    Rewind();
    playing_ = !killed_;
}

void TweenCore::Goto(double position, bool andPlay) {
    if (killed_ || !EnsureStarted()) return;
    delayElapsed_ = delay;
    bool back = backwards_;
    // SetPosition finishes a tween only when it moves forward, so the direction is switched for
    // the jump and then put back.
    backwards_ = false;
    loop_ = 0;
    SetPosition(position, false);
    if (!killed_) backwards_ = back;
    playing_ = andPlay && !complete_ && !killed_;
}

void TweenCore::Complete() {
    // An endless tween has no end to jump to, so Complete does nothing for it.
    if (killed_ || loops < 0 || complete_) return;
    if (!EnsureStarted()) return;
    delayElapsed_ = delay;
    backwards_ = false;
    // Infinity is clamped to the total length by SetPosition.
    SetPosition(std::numeric_limits<double>::infinity(), false);
}

void TweenCore::Kill(bool complete) {
    if (killed_) return;
    if (complete) Complete();
    // With autoKill, Complete has already killed the tween through Finish; without this second
    // test onKill would be called twice.
    if (killed_) return;
    // Set before the callback, so a Kill from inside onKill returns at once.
    killed_ = true;
    playing_ = false;
    Call(onKill);
    OnKilled();
    NotifyEnd(true);
    ReleaseCallbacks();
}

// Ends the tween without onKill. It is used when the target is gone, Startup failed or an update
// threw. The end watchers are still told, so whoever waits for the end is not left hanging.
void TweenCore::KillQuietly() {
    if (killed_) return;
    killed_ = true;
    playing_ = false;
    OnKilled();
    NotifyEnd(true);
    ReleaseCallbacks();
}

uint64_t TweenCore::WatchEnd(std::function<void(bool)> f) {
    endWatchers_.emplace_back(++nextWatch_, std::move(f));
    return nextWatch_;
}

void TweenCore::UnwatchEnd(uint64_t id) {
    std::erase_if(endWatchers_, [id](const auto& w) { return w.first == id; });
}

void TweenCore::NotifyEnd(bool killed) {
    // The list is moved out first, so watchers may add or remove entries while the loop runs. An
    // UnwatchEnd made by one of them does not hold back others already taken out.
    auto watchers = std::move(endWatchers_);
    endWatchers_.clear();
    for (auto& w : watchers) w.second(killed);
}

// Places a child at `time` seconds after its own start in the sequence, delay included. It can
// move either way, and the direction is taken anew from each call.
void TweenCore::SequenceGoto(double time) {
    if (killed_) return;
    if (time < delay) {
        delayElapsed_ = static_cast<float>(std::max(0.0, time));
        // The sequence went back to before this child's start, so the child returns to position 0
        // once. A child that has not run yet is left alone.
        if (started_ && (position_ > 0 || loop_ > 0 || complete_)) {
            backwards_ = true;
            SetPosition(0, true);
            backwards_ = false;
        }
        return;
    }
    delayElapsed_ = delay;
    if (!EnsureStarted()) return;
    double p = time - delay;
    // A child that stays where it is (before its start or past its end) must not
    // render: that would overwrite a later child driving the same property.
    const double total = loops < 0 ? std::numeric_limits<double>::infinity() : static_cast<double>(duration) * loops;
    if (p + EPSILON >= total && complete_) return;
    // For a child at position 1.0, a sequence that jumps back by 0.8 s gives p = 0.2, so it
    // renders backwards and its complete_ flag is cleared.
    backwards_ = p < position_;
    SetPosition(p, true);
    backwards_ = false;
}

float Distance(float a, float b) { return std::fabs(b - a); }
float Distance(Vec2 a, Vec2 b) { return (b - a).Length(); }
float Distance(Vec3 a, Vec3 b) { return (b - a).Length(); }
float Distance(Color a, Color b) {
    float r = b.r - a.r, g = b.g - a.g, bl = b.b - a.b, al = b.a - a.a;
    return std::sqrt(r * r + g * g + bl * bl + al * al);
}

void SequenceCore::Insert(double at, std::shared_ptr<TweenCore> t) {
    // An endless child would give the sequence an infinite length.
    PELOMIR_ASSERT(t && t->loops >= 0, "a sequence takes tweens with a finite number of loops");
    PELOMIR_ASSERT(!t->inSequence, "a tween belongs to one sequence only");
    t->inSequence = true;
    if (t->speedBased) LogWarn("tween", "speed-based tween in a sequence: its length is known only when it starts");
    // Must come before the move below, which leaves t empty. A 1 s tween put at 2 makes the
    // sequence at least 3 s long.
    SetLength(std::max(length_, at + t->Duration(true)));
    items_.push_back({at, std::move(t), nullptr});
    // The start time that Join uses, so a joined tween begins together with this one.
    lastStart = at;
}

void SequenceCore::Shift(double by) {
    for (auto& item : items_) item.at += by;
    // Moved along with the items, so a later Join still lines up with the last tween.
    lastStart += by;
    SetLength(length_ + by);
}

// lastStart stays as it is, so a Join after a callback still refers to the last tween.
void SequenceCore::InsertCallback(double at, std::function<void()> cb) {
    SetLength(std::max(length_, at));
    items_.push_back({at, nullptr, std::move(cb)});
}

// Turns t into lp, the seconds into the current loop, and brings each child there. Callbacks fire
// only going forward, when their time lies after last_ and up to lp: one at 1.0 fires on the step
// from 0.9 to 1.1 and not on the next step to 1.2.
void SequenceCore::Render(int, float t) {
    double lp = static_cast<double>(t) * length_;
    bool forward = lp >= last_;
    auto step = [&](Item& item) {
        if (item.tween) {
            item.tween->SequenceGoto(lp - item.at);
        } else if (forward && item.callback && item.at <= lp + 1e-9 && item.at > last_ + 1e-9) {
            // Copied, so the closure outlives its own call even if it adds items and items_ moves
            // its storage.
            auto cb = item.callback;
            try {
                cb();
            } catch (const std::exception& e) {
                LogError("tween", "sequence callback threw: {}", e.what());
            }
        }
    };
    // Backwards, later items first, so the earliest one has the last word on a
    // property they share.
    if (forward)
        for (size_t i = 0; i < items_.size() && IsActive(); ++i) step(items_[i]);
    else
        for (size_t i = items_.size(); i-- > 0 && IsActive();) step(items_[i]);
    // Updated after all items, because each of them compares against the previous position.
    last_ = lp;
}

// The manager does not advance or kill children directly when a sequence is killed, so they are
// ended here, each with its own onKill.
void SequenceCore::OnKilled() {
    for (auto& item : items_)
        if (item.tween) item.tween->Kill(false);
}

}  // namespace detail

// ---- Sequence ----

Sequence::Sequence() : Tween(std::make_shared<detail::SequenceCore>()) {
    core_->ease = Ease::Linear;
    TweenManager::Current().Add(core_);
}

Sequence& Sequence::Append(Tween t) {
    Seq().Insert(Seq().Length(), t.Core());
    return *this;
}
Sequence& Sequence::Join(Tween t) {
    Seq().Insert(Seq().lastStart, t.Core());
    return *this;
}
Sequence& Sequence::Insert(float at, Tween t) {
    Seq().Insert(at, t.Core());
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    // An interval adds no item; it only lengthens the sequence, so the next Append starts later.
    Seq().SetLength(Seq().Length() + seconds);
    return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
    Seq().Shift(seconds);
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> f) {
    Seq().InsertCallback(Seq().Length(), std::move(f));
    return *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> f) {
    Seq().InsertCallback(at, std::move(f));
    return *this;
}

// ---- manager ----

TweenManager& TweenManager::Current() {
    Context& ctx = Context::Current();
    if (auto* m = ctx.Find<TweenManager>()) return *m;
    return ctx.Emplace<TweenManager>(ctx);
}

TweenManager::TweenManager(Context&) {
    // phase_ keeps the handler connected, so updates last as long as the manager holds it.
    phase_ = FrameLoop::Current().Add(Phase::Tweens, [this](const Tick& t) { Update(t.dt, t.unscaledDt); });
}

TweenManager::~TweenManager() = default;

void TweenManager::Add(std::shared_ptr<detail::TweenCore> t) {
    t->createdFrame = Time::Current().FrameCount();
    tweens_.Add(std::move(t));
}

void TweenManager::Update(float dt, float unscaledDt) {
    const uint64_t frame = Time::Current().FrameCount();
    // The manager's own timeScale applies to both kinds of tween. With the game paused at scale 0,
    // a manager scale of 0.5 and a frame of 0.02 s, a tween that ignores the time scale moves by
    // 0.01 and the others by 0.
    const float scaled = dt * timeScale, unscaled = unscaledDt * timeScale;
    tweens_.Walk([&](const std::shared_ptr<detail::TweenCore>& p) {
        detail::TweenCore* t = p.get();
        if (!t->IsActive() || t->inSequence) return false;
        // A tween made earlier in this frame waits for the next one, so it is not charged for time
        // that passed before it existed.
        if (t->createdFrame >= frame) return true;
        try {
            t->Advance(t->ignoreTimeScale ? unscaled : scaled);
        } catch (const std::exception& e) {
            LogError("tween", "tween failed and was killed: {}", e.what());
            // Killed, because a getter, setter or curve that throws would probably throw and log
            // again on each frame.
            t->KillQuietly();
        } catch (...) {
            LogError("tween", "tween failed and was killed");
            t->KillQuietly();
        }
        return t->IsActive();
    });
}

// Kills the tweens whose target is this object, looking inside sequences as well. A matching
// sequence is killed whole and counts as one. When only a child matches, the sequence plays on,
// and SequenceGoto skips the dead child. A null target kills nothing.
int TweenManager::KillAll(const Object* target, bool complete) {
    if (!target) return 0;
    Handle h = target->GetHandle();
    int n = 0;
    auto visit = [&](auto& self, const std::shared_ptr<detail::TweenCore>& t) -> void {
        if (!t->IsActive()) return;
        if (t->target == h) {
            t->Kill(complete);
            ++n;
            return;
        }
        if (auto* s = dynamic_cast<detail::SequenceCore*>(t.get()))
            for (auto& item : s->Items())
                if (item.tween) self(self, item.tween);
    };
    tweens_.ForEach([&](const std::shared_ptr<detail::TweenCore>& t) {
        if (!t->inSequence) visit(visit, t);
    });
    return n;
}

int TweenManager::KillAll(bool complete) {
    int n = 0;
    tweens_.ForEach([&](const std::shared_ptr<detail::TweenCore>& t) {
        // Children are skipped: they end with their sequence and are not counted separately.
        if (t->IsActive() && !t->inSequence) {
            t->Kill(complete);
            ++n;
        }
    });
    return n;
}

int TweenManager::CountOf(const Object* target) const {
    if (!target) return 0;
    Handle h = target->GetHandle();
    int n = 0;
    tweens_.ForEach([&](const std::shared_ptr<detail::TweenCore>& t) { n += t->IsActive() && t->target == h; });
    return n;
}

size_t TweenManager::ActiveCount() const {
    size_t n = 0;
    tweens_.ForEach([&](const std::shared_ptr<detail::TweenCore>& t) { n += t->IsActive() && !t->inSequence; });
    return n;
}

int Kill(const Object* target, bool complete) { return TweenManager::Current().KillAll(target, complete); }

// ---- transform shortcuts ----

namespace {
template <class T, class G, class S>
Tween On(Transform& t, G get, S set, T end, float duration) {
    // The target is the owning object, not the Transform, so that object is what Kill must be
    // given to find these tweens.
    return To<T>(&t.Owner(), std::move(get), std::move(set), end, duration);
}

// Brings an angle into -180..180, the shortest way round: 350 becomes -10. fmod keeps the sign, so
// both sides need a correction: -190 becomes 170.
float WrapAngle(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

Tween RotateWith(Transform& t, Vec3 euler, float duration, RotateMode mode, bool local) {
    // The closures hold the Transform by reference; they rely on the target set below, as Advance
    // and RenderAt test TargetAlive before rendering.
    auto get = [&t, local] { return local ? t.LocalEulerAngles() : t.EulerAngles(); };
    auto set = [&t, local](const Vec3& e) { local ? t.SetLocalEulerAngles(e) : t.SetEulerAngles(e); };
    auto c = std::make_shared<detail::ValueTween<Vec3>>();
    c->get = get;
    c->set = set;
    c->endValue = euler;
    c->duration = duration;
    c->target = t.Owner().GetHandle();
    c->relative = mode == RotateMode::WorldAxisAdd || mode == RotateMode::LocalAxisAdd;
    // Fast moves the end so that each axis turns the short way: from 350 to 10 the end becomes
    // 370, a turn of 20 degrees instead of -340.
    if (mode == RotateMode::Fast)
        c->adjustEnd = [](const Vec3& s, Vec3& e) {
            e = {s.x + WrapAngle(e.x - s.x), s.y + WrapAngle(e.y - s.y), s.z + WrapAngle(e.z - s.z)};
        };
    TweenManager::Current().Add(c);
    return Tween(c);
}

// Spreads the bits so that neighbouring inputs give values that look unrelated, while the same
// input gives the same output.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
// Keeps the top 24 bits, which a float holds exactly, and maps them to -1 up to just below 1.
float Unit(uint64_t x) { return static_cast<float>(Mix(x) >> 40) / static_cast<float>(1 << 24) * 2 - 1; }

// Makes `vibrato` half-swings that fade out by 1 - t. With a vibrato of 10, t = 0.05 gives 0.95 of
// the punch, and t = 0.15 gives 0.85 of it the other way, scaled by elasticity. An elasticity of 0
// removes the swing back.
std::function<Vec3(float)> PunchShape(Vec3 punch, int vibrato, float elasticity) {
    vibrato = std::max(vibrato, 1);
    return [punch, vibrato, elasticity](float t) {
        float s = std::sin(t * static_cast<float>(vibrato) * 3.14159265f);
        if (s < 0) s *= elasticity;
        return punch * (s * (1 - t));
    };
}

// Blends between pseudo-random offsets at vibrato + 1 evenly spaced keys and fades them out. With
// a vibrato of 10, t = 0.25 lies halfway between keys 2 and 3, scaled by 0.75. The result depends
// only on the arguments and t, so a seed can be replayed.
std::function<Vec3(float)> ShakeShape(Vec3 strength, int vibrato, uint32_t seed) {
    vibrato = std::max(vibrato, 1);
    return [strength, vibrato, seed](float t) {
        auto at = [&](int k) -> Vec3 {
            // The first and last keys are zero, so the shake begins and ends at rest.
            if (k == 0 || k >= vibrato) return {};
            // Keys are spaced 3 apart to leave a separate input for each axis.
            uint64_t base = (static_cast<uint64_t>(seed) << 32) ^ (static_cast<uint64_t>(k) * 3);
            return {strength.x * Unit(base), strength.y * Unit(base + 1), strength.z * Unit(base + 2)};
        };
        float f = t * static_cast<float>(vibrato);
        // At t = 1 the product equals vibrato, so k is held at the last segment.
        int k = std::min(static_cast<int>(f), vibrato - 1);
        float u = f - static_cast<float>(k);
        return detail::Lerp(at(k), at(k + 1), u) * (1 - t);
    };
}

Tween OffsetOn(Transform& t, std::function<Vec3()> get, std::function<void(const Vec3&)> set,
               std::function<Vec3(float)> shape, float duration) {
    auto c = std::make_shared<detail::OffsetTween<Vec3>>();
    c->get = std::move(get);
    c->set = std::move(set);
    c->offset = std::move(shape);
    c->duration = duration;
    // Linear, because the shapes bring their own fade.
    c->ease = Ease::Linear;
    c->target = t.Owner().GetHandle();
    TweenManager::Current().Add(c);
    return Tween(c);
}
}  // namespace

Tween Move(Transform& t, Vec3 to, float d) {
    return On<Vec3>(t, [&t] { return t.Position(); }, [&t](const Vec3& v) { t.SetPosition(v); }, to, d);
}
// The setter reads the current vector again and replaces one axis. MoveX and MoveY can therefore
// run together on one Transform, where two whole-vector tweens would overwrite each other.
#define PELOMIR_AXIS_TWEEN(Name, Get, Set, axis)                                 \
    Tween Name(Transform& t, float to, float d) {                               \
        return On<float>(                                                       \
            t, [&t] { return t.Get().axis; },                                   \
            [&t](float v) {                                                     \
                Vec3 p = t.Get();                                               \
                p.axis = v;                                                     \
                t.Set(p);                                                       \
            },                                                                  \
            to, d);                                                             \
    }
PELOMIR_AXIS_TWEEN(MoveX, Position, SetPosition, x)
PELOMIR_AXIS_TWEEN(MoveY, Position, SetPosition, y)
PELOMIR_AXIS_TWEEN(MoveZ, Position, SetPosition, z)
PELOMIR_AXIS_TWEEN(LocalMoveX, LocalPosition, SetLocalPosition, x)
PELOMIR_AXIS_TWEEN(LocalMoveY, LocalPosition, SetLocalPosition, y)
PELOMIR_AXIS_TWEEN(LocalMoveZ, LocalPosition, SetLocalPosition, z)
PELOMIR_AXIS_TWEEN(ScaleX, LocalScale, SetLocalScale, x)
PELOMIR_AXIS_TWEEN(ScaleY, LocalScale, SetLocalScale, y)
#undef PELOMIR_AXIS_TWEEN

Tween LocalMove(Transform& t, Vec3 to, float d) {
    return On<Vec3>(t, [&t] { return t.LocalPosition(); }, [&t](const Vec3& v) { t.SetLocalPosition(v); }, to, d);
}
Tween Rotate(Transform& t, Vec3 euler, float d, RotateMode mode) { return RotateWith(t, euler, d, mode, false); }
Tween LocalRotate(Transform& t, Vec3 euler, float d, RotateMode mode) { return RotateWith(t, euler, d, mode, true); }
Tween Scale(Transform& t, Vec3 to, float d) {
    return On<Vec3>(t, [&t] { return t.LocalScale(); }, [&t](const Vec3& v) { t.SetLocalScale(v); }, to, d);
}
Tween Scale(Transform& t, float to, float d) { return Scale(t, Vec3{to, to, to}, d); }

// This and the punches and shakes below work on local values, so they add to the object's place
// under its parent and do not fight the parent's own movement.
Tween PunchPosition(Transform& t, Vec3 punch, float d, int vibrato, float elasticity) {
    return OffsetOn(t, [&t] { return t.LocalPosition(); }, [&t](const Vec3& v) { t.SetLocalPosition(v); },
                    PunchShape(punch, vibrato, elasticity), d);
}
Tween PunchScale(Transform& t, Vec3 punch, float d, int vibrato, float elasticity) {
    return OffsetOn(t, [&t] { return t.LocalScale(); }, [&t](const Vec3& v) { t.SetLocalScale(v); },
                    PunchShape(punch, vibrato, elasticity), d);
}
Tween PunchRotation(Transform& t, Vec3 punch, float d, int vibrato, float elasticity) {
    return OffsetOn(t, [&t] { return t.LocalEulerAngles(); }, [&t](const Vec3& v) { t.SetLocalEulerAngles(v); },
                    PunchShape(punch, vibrato, elasticity), d);
}
Tween ShakePosition(Transform& t, float d, Vec3 strength, int vibrato, uint32_t seed) {
    return OffsetOn(t, [&t] { return t.LocalPosition(); }, [&t](const Vec3& v) { t.SetLocalPosition(v); },
                    ShakeShape(strength, vibrato, seed), d);
}
Tween ShakeScale(Transform& t, float d, Vec3 strength, int vibrato, uint32_t seed) {
    return OffsetOn(t, [&t] { return t.LocalScale(); }, [&t](const Vec3& v) { t.SetLocalScale(v); },
                    ShakeShape(strength, vibrato, seed), d);
}
Tween ShakeRotation(Transform& t, float d, Vec3 strength, int vibrato, uint32_t seed) {
    return OffsetOn(t, [&t] { return t.LocalEulerAngles(); }, [&t](const Vec3& v) { t.SetLocalEulerAngles(v); },
                    ShakeShape(strength, vibrato, seed), d);
}

}  // namespace pelomir::platform::tween
