/*
 * Runs the per-frame work of streams from the frame loop. AddFrameTask finds the current Context's
 * task lists, creating them on first use, and appends the task to its phase's list. One handler
 * per phase then walks that list each frame, dropping tasks that return false or throw.
 */
#include "platform/rx/FrameTasks.h"

#include <exception>

#include "platform/core/Context.h"
#include "platform/log/Log.h"
#include "platform/rx/Observable.h"
#include "platform/time/Time.h"

namespace pelomir::platform::rx::detail {

namespace {

// One frame-loop handler per phase that needs one; it runs after the phase's other
// handlers (order 1000).
class FrameTasks {
public:
    explicit FrameTasks(Context&) {}

    Connection Add(Phase phase, FrameTask task) {
        const int p = static_cast<int>(phase);
        // Installed on the first task of a phase, and again if the handler was disconnected since.
        if (!handlers_[p].Connected())
            handlers_[p] = FrameLoop::Current().Add(phase, [this, p](const Tick&) { Run(lists_[p]); }, 1000);
        return lists_[p].Connect(Entry{Time::Current().FrameCount(), std::move(task)});
    }

private:
    struct Entry {
        uint64_t addedFrame = 0;
        FrameTask fn;
    };

    static void Run(ReentrantList<Entry>& list) {
        const uint64_t frame = Time::Current().FrameCount();
        list.Walk([frame](Entry& e) {
            // Returning true keeps the entry for later: a task added in frame 10 is skipped in
            // frame 10, even if its phase is still to come, and first runs in frame 11.
            if (e.addedFrame >= frame) return true;
            try {
                return e.fn();
            } catch (const std::exception& ex) {
                LogError("rx", "frame task threw: {}", ex.what());
            } catch (...) {
                LogError("rx", "frame task threw");
            }
            // Reached only after an exception, so a throwing task is removed instead of failing
            // again each frame.
            return false;
        });
    }

    ReentrantList<Entry> lists_[static_cast<int>(Phase::Count)];
    Connection handlers_[static_cast<int>(Phase::Count)];
};

FrameTasks& Tasks() {
    Context& ctx = Context::Current();
    if (auto* t = ctx.Find<FrameTasks>()) return *t;
    return ctx.Emplace<FrameTasks>(ctx);
}

// Lets a Disposable end a task by disconnecting its Connection.
class TaskDisposer final : public Disposer {
public:
    explicit TaskDisposer(Connection task) : task_(std::move(task)) {}
    void Dispose() noexcept override { task_.Disconnect(); }

private:
    Connection task_;
};

}  // namespace

Connection AddFrameTask(Phase phase, FrameTask task) { return Tasks().Add(phase, std::move(task)); }

Disposable FrameTaskHandle(Connection task) { return Disposable::Owning(std::make_shared<TaskDisposer>(std::move(task))); }

double Now(TimeKind kind) {
    Time& t = Time::Current();
    return kind == TimeKind::Scaled ? t.TimeSinceStart() : t.UnscaledTime();
}

}  // namespace pelomir::platform::rx::detail
