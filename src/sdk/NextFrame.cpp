/*
 * Keeps actions stamped with a frame number and runs those that are due in the Update phase. An
 * action that throws a std::exception is logged and the rest still run.
 */
#include "sdk/NextFrame.h"

#include <exception>
#include <vector>

#include "platform/core/Context.h"
#include "platform/log/Log.h"
#include "platform/time/FrameLoop.h"

namespace pelomir {

using namespace platform;

namespace {
struct NextFrameQueue {
    struct Entry {
        uint64_t frame;
        std::function<void()> action;
    };
    std::vector<Entry> entries;
    Connection frame;
    NextFrameQueue() {
        frame = FrameLoop::Current().Add(Phase::Update, [this](const Tick& t) { Run(t.frame); }, -500);
    }
    void Run(uint64_t frame) {
        // Due actions are moved out first, because one may call RunNextFrame, and that push into
        // entries would invalidate the loop's iterators.
        std::vector<Entry> due;
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->frame <= frame) {
                due.push_back(std::move(*it));
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& e : due) {
            try {
                e.action();
            } catch (const std::exception& ex) {
                LogError("sdk", "next-frame action threw: {}", ex.what());
            }
        }
    }
};
}  // namespace

void RunNextFrame(std::function<void()> action) {
    auto& q = Context::Current().Service<NextFrameQueue>();
    // Asked for while FrameCount() is 41, an action is stamped 42: Run(41) leaves it and Run(42)
    // takes it.
    q.entries.push_back({FrameLoop::Current().FrameCount() + 1, std::move(action)});
}

}  // namespace pelomir
