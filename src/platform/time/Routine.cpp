/*
 * Starts, resumes and stops coroutine routines. Launch stores a routine as an entry and runs it to
 * its first wait; the wait's awaiter writes the condition and the suspended handle into the root
 * promise. Run then goes through the entries each frame, kills those whose owner no longer
 * qualifies, asks Ready about the recorded condition and lets Resume continue the routine. All
 * stops go through Kill, which acts once per entry.
 */
#include "platform/time/Routine.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/time/FrameLoop.h"
#include "platform/time/Time.h"

namespace pelomir::platform {

// The runner holds just the root handle, so a child routine's wait is recorded on the root too,
// with the child as leaf. Resume then continues the child directly, and its parent goes on when
// the child ends.
void WaitAwaiter::await_suspend(Routine::Handle h) {
    auto& root = *h.promise().root;
    Time& t = Time::Current();
    root.leaf = h;
    root.wait = kind;
    root.waitFrame = t.FrameCount();
    root.until = std::move(until);
    // An absolute due time: Wait(0.5) at 2.0 s is due at 2.5 s.
    if (kind == Routine::WaitKind::Seconds) root.resumeAt = t.TimeSinceStart() + seconds;
    if (kind == Routine::WaitKind::Realtime) root.resumeAt = FrameLoop::Current().GetClock().Now() + seconds;
}

RoutineRunner& RoutineRunner::Current() { return Context::Current().Service<RoutineRunner>(); }

RoutineRunner::~RoutineRunner() { entries_.Clear(); }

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
    // One destruction callback per component is enough, however many routines it starts. The
    // callback looks the runner up again, because the context or the runner may be gone by then.
    if (std::find(watched_.begin(), watched_.end(), h) == watched_.end()) {
        watched_.push_back(h);
        owner.OnDestroyed([h] {
            Context* ctx = Context::CurrentOrNull();
            RoutineRunner* r = ctx ? ctx->Find<RoutineRunner>() : nullptr;
            if (!r) return;
            r->watched_.erase(std::remove(r->watched_.begin(), r->watched_.end(), h), r->watched_.end());
            r->entries_.ForEach([&](Entry& e) {
                if (e.owner.GetHandle() == h) r->Kill(e);
            });
        });
    }
    // Run kills the entry once the owner's LifeEpoch differs from this value, even if the owner is
    // active and enabled at that moment.
    return Launch(Entry{std::move(routine), Ref<Component>(&owner), owner.LifeEpoch()});
}

RoutineId RoutineRunner::StartDetached(Routine routine) {
    if (!routine.Valid()) return 0;
    Entry e{std::move(routine), Ref<Component>(), 0};
    e.detached = true;
    return Launch(std::move(e));
}

RoutineId RoutineRunner::Launch(Entry e) {
    // Runs at once up to the first wait, like a plain call; held, so that a stop from
    // inside that step leaves the running frame alone.
    ReentrantList<Entry>::Hold hold(entries_);
    ListKey key = entries_.Add(std::move(e));
    Entry& added = *entries_.Find(key);
    // Must be set before Resume, since Kill finds the entry to remove by its id.
    added.id = key.Packed();
    if (!Resume(added)) Kill(added);
    return key.Packed();
}

void RoutineRunner::Kill(Entry& e) {
    if (e.stopped) return;
    e.stopped = true;
    entries_.Remove(ListKey::Unpack(e.id));
}

void RoutineRunner::Stop(RoutineId id) {
    if (Entry* e = entries_.Find(ListKey::Unpack(id))) Kill(*e);
}

void RoutineRunner::StopAll(Component& owner) {
    Handle h = owner.GetHandle();
    entries_.ForEach([&](Entry& e) {
        if (e.owner.GetHandle() == h) Kill(e);
    });
}

bool RoutineRunner::IsRunning(RoutineId id) const { return id && entries_.Contains(ListKey::Unpack(id)); }

bool RoutineRunner::Ready(Routine::promise_type& p) const {
    Time& t = Time::Current();
    // A wait made in frame 7 is not ready before frame 8, even if it is already due. This also
    // keeps a routine started during Update from taking a second step in the same frame's Routines
    // phase.
    if (t.FrameCount() <= p.waitFrame) return false;
    switch (p.wait) {
        case Routine::WaitKind::None:
        case Routine::WaitKind::Frame: return true;
        case Routine::WaitKind::Seconds: return t.TimeSinceStart() + TIME_EPSILON >= p.resumeAt;
        case Routine::WaitKind::Realtime:
            return FrameLoop::Current().GetClock().Now() + TIME_EPSILON >= p.resumeAt;
        // An empty predicate counts as met, so the routine is not left waiting for good.
        case Routine::WaitKind::Until: return !p.until || p.until();
    }
    return true;
}

bool RoutineRunner::Resume(Entry& e) {
    Routine::Handle h = e.routine.Root();
    auto& root = h.promise();
    // No leaf is set before the first step, which therefore begins at the root's initial suspend.
    Routine::Handle leaf = root.leaf ? root.leaf : h;
    // Cleared before resuming, because the routine writes its next wait into these same fields.
    root.wait = Routine::WaitKind::None;
    root.until = nullptr;
    leaf.resume();
    if (e.stopped) return false;  // stopped itself while running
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
    return false;
}

void RoutineRunner::Run() {
    entries_.Walk([this](Entry& e) {
        Component* c = e.owner.Get();
        // The owner is tested before Ready, so a WaitUntil predicate is not called for an owner
        // that is gone.
        if (!e.detached && (!c || c->LifeEpoch() != e.epoch || !c->IsActiveAndEnabled())) {
            Kill(e);
            return;
        }
        if (Ready(e.routine.Root().promise()) && !Resume(e)) Kill(e);
    });
}

RoutineId StartRoutine(Component& owner, Routine routine) {
    return RoutineRunner::Current().Start(owner, std::move(routine));
}
void StopRoutine(RoutineId id) { RoutineRunner::Current().Stop(id); }
void StopAllRoutines(Component& owner) { RoutineRunner::Current().StopAll(owner); }

}  // namespace pelomir::platform
