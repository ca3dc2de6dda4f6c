#pragma once
// Runs an action at the start of the next frame's Update phase (main thread).
#include <functional>

namespace pelomir {

void RunNextFrame(std::function<void()> action);

}  // namespace pelomir
