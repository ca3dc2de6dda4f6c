#include "ui/PanelQueue.h"

#include <algorithm>
#include <deque>
#include <exception>

#include "platform/core/Context.h"
#include "platform/core/ReentrantList.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/time/FrameLoop.h"

namespace pelomir {

using namespace platform;

namespace {

struct Waiting {
    Ref<SceneObject> panel;
    PanelTurn turn;
    PanelQueue::Opener open;
};

bool Gone(const Ref<SceneObject>& r) {
    SceneObject* o = r.Get();
    return !o || o->IsDestroying();
}

struct QueueState {
    std::deque<Waiting> waiting;
    Ref<SceneObject> showing;
    Connection pump;

    QueueState() {
        // After the frame's updates: every request of the frame is in, and a panel
        // switched off by its closing motion this frame makes room at once.
        pump = FrameLoop::Current().Add(Phase::AfterUpdate, [this](const Tick&) { Pump(); });
    }

    void Pump() {
        if (!Gone(showing) && showing->ActiveSelf()) return;
        showing.Reset();
        while (!waiting.empty()) {
            Waiting next = std::move(waiting.front());
            waiting.pop_front();
            if (Gone(next.panel)) continue;  // its screen was left: it asks again on the next
            SceneObject* panel = next.panel.Get();
            // Opened by the player meanwhile: it is on screen, so it is the turn taken.
            bool shown = panel->ActiveSelf();
            if (!shown && next.open) {
                try {
                    shown = next.open();
                } catch (const std::exception& e) {
                    LogError("ui", "{}: opening failed: {}", panel->Path(), e.what());
                    shown = false;
                }
            }
            if (shown && !Gone(next.panel) && next.panel->ActiveSelf()) {
                showing = next.panel;
                return;
            }
        }
    }
};

QueueState& State() { return Context::Current().Service<QueueState>(); }

}  // namespace

void PanelQueue::Request(SceneObject& panel, PanelTurn turn, Opener open) {
    auto& s = State();
    if (s.showing == &panel || IsWaiting(panel)) return;
    auto at = std::upper_bound(s.waiting.begin(), s.waiting.end(), turn,
                               [](PanelTurn t, const Waiting& w) { return t < w.turn; });
    s.waiting.insert(at, Waiting{Ref<SceneObject>(&panel), turn, std::move(open)});
}

SceneObject* PanelQueue::Showing() {
    auto& s = State();
    return Gone(s.showing) ? nullptr : s.showing.Get();
}

bool PanelQueue::IsWaiting(const SceneObject& panel) {
    auto& s = State();
    return std::any_of(s.waiting.begin(), s.waiting.end(), [&](const Waiting& w) { return w.panel == &panel; });
}

size_t PanelQueue::WaitingCount() { return State().waiting.size(); }

}  // namespace pelomir
