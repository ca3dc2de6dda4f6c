/*
 * Advances scaled and unscaled game time by one frame, reads the steady clock as seconds since its
 * construction, and splits frame deltas into fixed steps, carrying the rest over to the next call.
 */
#include "platform/time/Time.h"

#include <chrono>

#include "platform/core/Context.h"

namespace pelomir::platform {

Time& Time::Current() { return Context::Current().Service<Time>(); }

Tick Time::Advance(float unscaledDt, double realNow) {
    unscaledDelta_ = unscaledDt;
    delta_ = unscaledDt * timeScale_;
    time_ += delta_;
    unscaledTime_ += unscaledDt;
    realtime_ = realNow;
    ++frame_;
    return {delta_, unscaledDelta_, frame_};
}

static int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SteadyClock::SteadyClock() : start_(NowNs()) {}
double SteadyClock::Now() const { return static_cast<double>(NowNs() - start_) * 1e-9; }

// With a step of 0.02, a first dt of 1/60 gives 0 steps; a second brings the sum to 0.0333, which
// gives 1 step and leaves 0.0133.
int FixedStepper::Steps(float dt) {
    accumulator_ += dt;
    int n = 0;
    // A small tolerance so 1/50 steps from 1/60 frames land exactly on whole steps.
    while (accumulator_ + 1e-6f >= step_ && n < maxSteps_) {
        accumulator_ -= step_;
        ++n;
    }
    if (n == maxSteps_ && accumulator_ > step_) accumulator_ = 0;  // spiral of death: drop the backlog
    // The tolerance can take a step slightly early and leave a tiny negative rest, which would
    // make Alpha negative.
    if (accumulator_ < 0) accumulator_ = 0;
    return n;
}

}  // namespace pelomir::platform
