#include "platform/rx/FrameTasks.h"

#include <exception>
#include <vector>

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

    uint64_t Add(Phase phase, FrameTask task) {
        auto& list = lists_[static_cast<int>(phase)];
        if (!handlers_[static_cast<int>(phase)])
            handlers_[static_cast<int>(phase)] =
                FrameLoop::Current().Add(phase, [this, phase](const Tick&) { Run(phase); }, 1000);
        uint64_t id = ++nextId_;
        Entry e{id, Time::Current().FrameCount(), std::move(task), false};
        (list.running ? list.added : list.entries).push_back(std::move(e));
        return id;
    }

    void Remove(uint64_t id) {
        for (auto& list : lists_) {
            for (auto* v : {&list.entries, &list.added})
                for (auto& e : *v) {
                    if (e.id != id || e.dead) continue;
                    e.dead = true;
                    list.holes = true;
                    // The running task is released when it returns.
                    if (&e != list.current) {
                        auto fn = std::move(e.fn);
                        e.fn = nullptr;
                    }
                    return;
                }
        }
    }

private:
    struct Entry {
        uint64_t id;
        uint64_t addedFrame;
        FrameTask fn;
        bool dead;
    };
    struct List {
        std::vector<Entry> entries;
        std::vector<Entry> added;
        Entry* current = nullptr;
        bool running = false;
        bool holes = false;
    };

    void Run(Phase phase) {
        List& list = lists_[static_cast<int>(phase)];
        uint64_t frame = Time::Current().FrameCount();
        list.running = true;
        for (size_t i = 0; i < list.entries.size(); ++i) {
            Entry& e = list.entries[i];
            if (e.dead || e.addedFrame >= frame) continue;
            list.current = &e;
            bool keep = false;
            try {
                keep = e.fn();
            } catch (const std::exception& ex) {
                LogError("rx", "frame task threw: {}", ex.what());
            } catch (...) {
                LogError("rx", "frame task threw");
            }
            list.current = nullptr;
            if (!keep || e.dead) {
                e.dead = true;
                list.holes = true;
                auto fn = std::move(e.fn);
                e.fn = nullptr;
            }
        }
        list.running = false;
        if (list.holes) {
            list.holes = false;
            std::erase_if(list.entries, [](const Entry& e) { return e.dead; });
        }
        for (auto& e : list.added)
            if (!e.dead) list.entries.push_back(std::move(e));
        list.added.clear();
    }

    List lists_[static_cast<int>(Phase::Count)];
    FrameLoop::Id handlers_[static_cast<int>(Phase::Count)] = {};
    uint64_t nextId_ = 0;
};

FrameTasks& Tasks() {
    Context& ctx = Context::Current();
    if (auto* t = ctx.Find<FrameTasks>()) return *t;
    return ctx.Emplace<FrameTasks>(ctx);
}

class TaskDisposer final : public Disposer {
public:
    explicit TaskDisposer(uint64_t id) : id_(id) {}
    void Dispose() noexcept override {
        if (!id_) return;
        uint64_t id = id_;
        id_ = 0;
        if (Context* ctx = Context::CurrentOrNull())
            if (auto* t = ctx->Find<FrameTasks>()) t->Remove(id);
    }

private:
    uint64_t id_;
};

}  // namespace

uint64_t AddFrameTask(Phase phase, FrameTask task) { return Tasks().Add(phase, std::move(task)); }

void RemoveFrameTask(uint64_t id) {
    if (Context* ctx = Context::CurrentOrNull())
        if (auto* t = ctx->Find<FrameTasks>()) t->Remove(id);
}

Disposable FrameTaskHandle(uint64_t id) { return Disposable::Owning(std::make_shared<TaskDisposer>(id)); }

double Now(TimeKind kind) {
    Time& t = Time::Current();
    return kind == TimeKind::Scaled ? t.TimeSinceStart() : t.UnscaledTime();
}

}  // namespace pelomir::platform::rx::detail
