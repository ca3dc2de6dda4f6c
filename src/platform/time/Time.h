#pragma once
// Game time: scaled and unscaled deltas, time scale, frame count. One time source for
// the whole game: the FrameLoop advances it; nothing in game code reads the wall clock.
#include <cstdint>

namespace pelomir::platform {

// Slack for due times, so that sums of float frame deltas land on the time they aim at.
// Routines, stream timers and tweens share it, so equal waits end on the same frame.
inline constexpr double TIME_EPSILON = 1e-6;

struct Tick {
    float dt;           // scaled seconds
    float unscaledDt;   // seconds, ignoring the time scale
    uint64_t frame;
};

class Time {
public:
    static Time& Current();

    float DeltaTime() const { return delta_; }
    float UnscaledDeltaTime() const { return unscaledDelta_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    // Scaled seconds since start (sum of scaled deltas).
    double TimeSinceStart() const { return time_; }
    double UnscaledTime() const { return unscaledTime_; }
    // Seconds of the real (or manual) clock since start.
    double RealtimeSinceStartup() const { return realtime_; }
    uint64_t FrameCount() const { return frame_; }
    float FixedDeltaTime() const { return fixedDelta_; }
    void SetFixedDeltaTime(float s) { fixedDelta_ = s; }
    float TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(float fps) { targetFrameRate_ = fps; }

    // Called by the FrameLoop at the start of a frame.
    Tick Advance(float unscaledDt, double realNow);

private:
    float delta_ = 0, unscaledDelta_ = 0, timeScale_ = 1;
    double time_ = 0, unscaledTime_ = 0, realtime_ = 0;
    uint64_t frame_ = 0;
    float fixedDelta_ = 0.02f;
    float targetFrameRate_ = 60;
};

// Real seconds; the desktop uses the steady clock, tests and headless runs a manual one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

class SteadyClock final : public Clock {
public:
    SteadyClock();
    double Now() const override;

private:
    int64_t start_;
};

class ManualClock final : public Clock {
public:
    double Now() const override { return now_; }
    void Advance(double seconds) { now_ += seconds; }

private:
    double now_ = 0;
};

// Turns variable frame deltas into a whole number of fixed steps.
class FixedStepper {
public:
    explicit FixedStepper(float step = 0.02f, int maxSteps = 5) : step_(step), maxSteps_(maxSteps) {}
    int Steps(float dt);
    float Step() const { return step_; }
    // How far into the next step we are, 0..1 (for interpolation).
    float Alpha() const { return accumulator_ / step_; }

private:
    float step_;
    int maxSteps_;
    float accumulator_ = 0;
};

}  // namespace pelomir::platform
