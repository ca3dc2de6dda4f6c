#pragma once
// Per-frame work of the stream sources and time operators. Main thread only.
#include <cstdint>
#include <functional>

#include "platform/rx/Disposable.h"
#include "platform/time/FrameLoop.h"

namespace pelomir::platform::rx {
enum class TimeKind;
}

namespace pelomir::platform::rx::detail {

// Called once per frame in its phase, from the frame after it was added, until it
// returns false or is removed. Tasks of one phase run after that phase's other work
// (after every component's Update in Phase::Update), in the order they were added.
// The task runs while the returned connection lives.
using FrameTask = std::function<bool()>;
Connection AddFrameTask(Phase phase, FrameTask task);
// Owns the task: disposing removes it.
Disposable FrameTaskHandle(Connection task);
// Seconds of game time (scaled or not) at the current frame.
double Now(TimeKind kind);
using platform::TIME_EPSILON;

}  // namespace pelomir::platform::rx::detail
