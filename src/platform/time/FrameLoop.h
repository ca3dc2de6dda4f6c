#pragma once
// One FrameLoop owns the frame. Each frame runs these phases in order:
//   Input -> Update -> Routines -> Tweens -> Physics -> AfterUpdate -> Dispatchers
//   -> EndOfFrame (deferred destroys, scene loads) -> Render.
// Modules add handlers to phases; handlers of a phase run by ascending order value.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/time/Time.h"

namespace pelomir::platform {

class Context;

enum class Phase : int { Input, Update, Routines, Tweens, Physics, AfterUpdate, Dispatchers, EndOfFrame, Render, Count };

class FrameLoop {
public:
    using Handler = std::function<void(const Tick&)>;
    using Id = uint64_t;

    explicit FrameLoop(Context& context);
    ~FrameLoop();
    static FrameLoop& Current();

    Id Add(Phase phase, Handler handler, int order = 0);
    void Remove(Id id);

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
    struct Entry {
        Id id;
        int order;
        Handler fn;
    };
    void RunPhase(Phase p, const Tick& t);

    Context& context_;
    std::vector<Entry> phases_[static_cast<int>(Phase::Count)];
    Id nextId_ = 0;
    ManualClock manual_;
    Clock* clock_ = &manual_;
    double lastReal_ = -1;
};

}  // namespace pelomir::platform
