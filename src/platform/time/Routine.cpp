#include "platform/time/Routine.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/time/FrameLoop.h"
#include "platform/time/Time.h"

namespace pelomir::platform {

void WaitAwaiter::await_suspend(Routine::Handle h) {
    auto& root = *h.promise().root;
    Time& t = Time::Current();
    root.leaf = h;
    root.wait = kind;
    root.waitFrame = t.FrameCount();
    root.until = std::move(until);
    if (kind == Routine::WaitKind::Seconds) root.resumeAt = t.TimeSinceStart() + seconds;
    if (kind == Routine::WaitKind::Realtime) root.resumeAt = FrameLoop::Current().GetClock().Now() + seconds;
}

RoutineRunner& RoutineRunner::Current() { return Context::Current().Service<RoutineRunner>(); }

RoutineRunner::~RoutineRunner() {
    for (auto& e : entries_) Kill(e);
    for (auto& e : added_) Kill(e);
}

static std::string OwnerPath(const Ref<Component>& owner) {
    Component* c = owner.Get();
    if (!owner.IsSet()) return "(detached)";
    return c ? c->Owner().Path() : std::string("(destroyed)");
}

RoutineId RoutineRunner::Start(Component& owner, Routine routine) {
    if (!routine.Valid()) return 0;
    if (!owner.IsActiveAndEnabled()) {
        LogWarn("time", "routine not started: {} on {} is not active and enabled", owner.TypeName(), owner.Owner().Path());
        return 0;
    }
    Handle h = owner.GetHandle();
    if (std::find(watched_.begin(), watched_.end(), h) == watched_.end()) {
        watched_.push_back(h);
        owner.OnDestroyed([h] {
            Context* ctx = Context::CurrentOrNull();
            RoutineRunner* r = ctx ? ctx->Find<RoutineRunner>() : nullptr;
            if (!r) return;
            r->watched_.erase(std::remove(r->watched_.begin(), r->watched_.end(), h), r->watched_.end());
            auto kill = [&](std::vector<Entry>& list) {
                for (auto& e : list)
                    if (e.owner.GetHandle() == h) r->Kill(e);
            };
            kill(r->entries_);
            kill(r->added_);
        });
    }
    Entry e{++nextId_, routine.Release(), Ref<Component>(&owner), owner.LifeEpoch()};
    // Runs at once up to the first wait, like a plain call.
    if (!Resume(e)) return e.id;
    (running_ ? added_ : entries_).push_back(std::move(e));
    return e.id;
}

RoutineId RoutineRunner::StartDetached(Routine routine) {
    if (!routine.Valid()) return 0;
    Entry e{++nextId_, routine.Release(), Ref<Component>(), 0};
    e.detached = true;
    if (!Resume(e)) return e.id;
    (running_ ? added_ : entries_).push_back(std::move(e));
    return e.id;
}

void RoutineRunner::Kill(Entry& e) {
    if (e.stopped) return;
    e.stopped = true;
    // A routine stopped from inside its own step is destroyed when the step returns.
    if (std::find(resuming_.begin(), resuming_.end(), &e) != resuming_.end()) return;
    if (e.root) e.root.destroy();
    e.root = {};
}

void RoutineRunner::Stop(RoutineId id) {
    for (Entry* e : resuming_)
        if (e->id == id) Kill(*e);
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (e.id == id) Kill(e);
}

void RoutineRunner::StopAll(Component& owner) {
    Handle h = owner.GetHandle();
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (e.owner.GetHandle() == h) Kill(e);
}

bool RoutineRunner::IsRunning(RoutineId id) const {
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (e.id == id && !e.stopped) return true;
    return false;
}

bool RoutineRunner::Ready(Routine::promise_type& p) const {
    Time& t = Time::Current();
    if (t.FrameCount() <= p.waitFrame) return false;
    switch (p.wait) {
        case Routine::WaitKind::None:
        case Routine::WaitKind::Frame: return true;
        case Routine::WaitKind::Seconds: return t.TimeSinceStart() + TIME_EPSILON >= p.resumeAt;
        case Routine::WaitKind::Realtime:
            return FrameLoop::Current().GetClock().Now() + TIME_EPSILON >= p.resumeAt;
        case Routine::WaitKind::Until: return !p.until || p.until();
    }
    return true;
}

bool RoutineRunner::Resume(Entry& e) {
    auto& root = e.root.promise();
    Routine::Handle leaf = root.leaf ? root.leaf : e.root;
    root.wait = Routine::WaitKind::None;
    root.until = nullptr;
    resuming_.push_back(&e);
    leaf.resume();
    resuming_.pop_back();
    if (e.stopped) {  // stopped itself while running
        if (e.root) e.root.destroy();
        e.root = {};
        return false;
    }
    if (!root.done) return true;
    if (root.error) {
        try {
            std::rethrow_exception(root.error);
        } catch (const std::exception& ex) {
            LogError("time", "routine on {} failed: {}", OwnerPath(e.owner), ex.what());
        } catch (...) {
            LogError("time", "routine on {} failed", OwnerPath(e.owner));
        }
    }
    Kill(e);
    return false;
}

void RoutineRunner::Run() {
    running_ = true;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.stopped) continue;
        Component* c = e.owner.Get();
        if (!e.detached && (!c || c->LifeEpoch() != e.epoch || !c->IsActiveAndEnabled())) {
            Kill(e);
            continue;
        }
        if (Ready(e.root.promise())) Resume(entries_[i]);
    }
    running_ = false;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.stopped; }),
                   entries_.end());
    for (auto& e : added_)
        if (!e.stopped) entries_.push_back(std::move(e));
    added_.clear();
}

RoutineId StartRoutine(Component& owner, Routine routine) {
    return RoutineRunner::Current().Start(owner, std::move(routine));
}
void StopRoutine(RoutineId id) { RoutineRunner::Current().Stop(id); }
void StopAllRoutines(Component& owner) { RoutineRunner::Current().StopAll(owner); }

}  // namespace pelomir::platform
