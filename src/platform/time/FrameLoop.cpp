/*
 * Drives one frame: Time is advanced once, then the handlers of each phase are walked in enum
 * order, all with the same Tick. The constructor connects the World's update passes and the
 * RoutineRunner as built-in handlers. Step takes its dt from the caller, while RunFrame measures
 * it on the clock.
 */
#include "platform/time/FrameLoop.h"

#include <algorithm>
#include <exception>

#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/time/Routine.h"

namespace pelomir::platform {

FrameLoop::FrameLoop(Context& context) : context_(context) {
    World& world = World::Current();
    builtIn_[0] = Add(Phase::Update, [&world](const Tick&) { world.RunUpdate(); });
    builtIn_[1] = Add(Phase::AfterUpdate, [&world](const Tick&) { world.RunAfterUpdate(); });
    builtIn_[2] = Add(Phase::EndOfFrame, [&world](const Tick&) { world.RunEndOfFrame(); });
    RoutineRunner& routines = RoutineRunner::Current();
    builtIn_[3] = Add(Phase::Routines, [&routines](const Tick&) { routines.Run(); });
}

FrameLoop::~FrameLoop() = default;

FrameLoop& FrameLoop::Current() {
    Context& ctx = Context::Current();
    if (FrameLoop* f = ctx.Find<FrameLoop>()) return *f;
    return ctx.Emplace<FrameLoop>(ctx);
}

Connection FrameLoop::Add(Phase phase, Handler handler, int order) {
    return phases_[static_cast<int>(phase)].Connect(std::move(handler), order);
}

void FrameLoop::RunPhase(Phase p, const Tick& t) {
    phases_[static_cast<int>(p)].Walk([&](Handler& fn) {
        // Caught for each handler, so one that throws does not cost the others or the later phases
        // their turn.
        try {
            fn(t);
        } catch (const std::exception& e) {
            LogError("time", "frame phase {} threw: {}", static_cast<int>(p), e.what());
        } catch (...) {
            LogError("time", "frame phase {} threw", static_cast<int>(p));
        }
    });
}

void FrameLoop::Step(float dt) {
    // Moved before Now() is read, so this frame's real time already includes dt.
    if (clock_ == &manual_) manual_.Advance(dt);
    Tick t = Time::Current().Advance(dt, clock_->Now());
    for (int p = 0; p < static_cast<int>(Phase::Count); ++p) RunPhase(static_cast<Phase>(p), t);
}

void FrameLoop::RunFrame() {
    double now = clock_->Now();
    // lastReal_ starts at -1, so the first frame has nothing to measure from and takes one nominal
    // frame, 1/60 s at the default rate.
    float dt = lastReal_ < 0 ? 1.0f / Time::Current().TargetFrameRate() : static_cast<float>(now - lastReal_);
    lastReal_ = now;
    // After a 2 s stall game time moves by 0.1 s, but the real time passed on is the full reading.
    Tick t = Time::Current().Advance(std::clamp(dt, 0.0f, 0.1f), now);
    for (int p = 0; p < static_cast<int>(Phase::Count); ++p) RunPhase(static_cast<Phase>(p), t);
}

uint64_t FrameLoop::FrameCount() const { return Time::Current().FrameCount(); }

}  // namespace pelomir::platform
