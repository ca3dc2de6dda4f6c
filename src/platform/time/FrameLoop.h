#pragma once
// One FrameLoop owns the frame. Each frame runs these phases in order:
//   Input -> Update -> Routines -> Tweens -> Physics -> AfterUpdate -> Dispatchers
//   -> EndOfFrame (deferred destroys, scene loads) -> Render.
// Modules add handlers to phases; handlers of a phase run by ascending order value.
// A handler added during a phase first runs in the next frame's walk of that phase.
#include <cstdint>
#include <functional>

#include "platform/core/ReentrantList.h"
#include "platform/time/Time.h"

namespace pelomir::platform {

class Context;

enum class Phase : int { Input, Update, Routines, Tweens, Physics, AfterUpdate, Dispatchers, EndOfFrame, Render, Count };

class FrameLoop {
public:
    using Handler = std::function<void(const Tick&)>;

    explicit FrameLoop(Context& context);
    ~FrameLoop();
    static FrameLoop& Current();

    // The handler runs while the returned connection lives.
    Connection Add(Phase phase, Handler handler, int order = 0);

    // Uses this clock for real time (not owned). Default: a manual clock.
    void SetClock(Clock* clock) { clock_ = clock; }
    Clock& GetClock() { return *clock_; }
    ManualClock& Manual() { return manual_; }

    // One frame of `dt` unscaled seconds; advances the manual clock when it is in use.
    void Step(float dt);
    // One frame whose dt is measured on the clock (clamped to 1/10 s).
    void RunFrame();
    uint64_t FrameCount() const;

private:
    void RunPhase(Phase p, const Tick& t);

    Context& context_;
    ReentrantList<Handler> phases_[static_cast<int>(Phase::Count)];
    Connection builtIn_[4];
    ManualClock manual_;
    Clock* clock_ = &manual_;
    double lastReal_ = -1;
};

}  // namespace pelomir::platform
