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
    Add(Phase::Update, [&world](const Tick&) { world.RunUpdate(); });
    Add(Phase::AfterUpdate, [&world](const Tick&) { world.RunAfterUpdate(); });
    Add(Phase::EndOfFrame, [&world](const Tick&) { world.RunEndOfFrame(); });
    RoutineRunner& routines = RoutineRunner::Current();
    Add(Phase::Routines, [&routines](const Tick&) { routines.Run(); });
}

FrameLoop::~FrameLoop() = default;

FrameLoop& FrameLoop::Current() {
    Context& ctx = Context::Current();
    if (FrameLoop* f = ctx.Find<FrameLoop>()) return *f;
    return ctx.Emplace<FrameLoop>(ctx);
}

FrameLoop::Id FrameLoop::Add(Phase phase, Handler handler, int order) {
    auto& list = phases_[static_cast<int>(phase)];
    Id id = ++nextId_;
    auto at = std::upper_bound(list.begin(), list.end(), order, [](int o, const Entry& e) { return o < e.order; });
    list.insert(at, Entry{id, order, std::move(handler)});
    return id;
}

void FrameLoop::Remove(Id id) {
    for (auto& list : phases_) {
        auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.id == id; });
        if (it != list.end()) {
            it->fn = nullptr;  // may be running: erase lazily
            return;
        }
    }
}

void FrameLoop::RunPhase(Phase p, const Tick& t) {
    auto& list = phases_[static_cast<int>(p)];
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].fn) continue;
        Handler fn = list[i].fn;  // a handler may add or remove handlers
        try {
            fn(t);
        } catch (const std::exception& e) {
            LogError("time", "frame phase {} threw: {}", static_cast<int>(p), e.what());
        } catch (...) {
            LogError("time", "frame phase {} threw", static_cast<int>(p));
        }
    }
    list.erase(std::remove_if(list.begin(), list.end(), [](const Entry& e) { return !e.fn; }), list.end());
}

void FrameLoop::Step(float dt) {
    if (clock_ == &manual_) manual_.Advance(dt);
    Tick t = Time::Current().Advance(dt, clock_->Now());
    for (int p = 0; p < static_cast<int>(Phase::Count); ++p) RunPhase(static_cast<Phase>(p), t);
}

void FrameLoop::RunFrame() {
    double now = clock_->Now();
    float dt = lastReal_ < 0 ? 1.0f / Time::Current().TargetFrameRate() : static_cast<float>(now - lastReal_);
    lastReal_ = now;
    Tick t = Time::Current().Advance(std::clamp(dt, 0.0f, 0.1f), now);
    for (int p = 0; p < static_cast<int>(Phase::Count); ++p) RunPhase(static_cast<Phase>(p), t);
}

uint64_t FrameLoop::FrameCount() const { return Time::Current().FrameCount(); }

}  // namespace pelomir::platform
