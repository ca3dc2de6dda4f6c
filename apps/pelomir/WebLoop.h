#pragma once
// The page owns the frame loop: the browser calls the game once per animation frame.
#include <functional>

namespace pelomir::platform {
class Window;
}

namespace pelomir::app {

// Runs `frame` once per animation frame, for the page's lifetime (it returns false to
// stop the loop). Never returns: main's stack is unwound without running its destructors
// and its memory is reused by the next calls, so everything the game keeps (the context,
// the window, the clock) must live on the heap, captured by `frame` or owned there.
[[noreturn]] void RunInBrowser(std::function<bool()> frame);

// What the page's browser test reads through Module.ccall: pelomir_point_of(path) gives
// "x,y", where on the window to click the object at that path ("" when there is none);
// pelomir_clears() counts the levels cleared since the page loaded;
// pelomir_passed_levels() is the saved progress (levels passed), pelomir_key_count()
// the keys, pelomir_most_fingers() the most fingers down at once so far,
// pelomir_acceleration() "x,y,z,real" (real: the device's, not the simulation),
// pelomir_frame_times() the frames' work since its last call (scripts/bench-web).
// Also listens to the device's motion and orientation where the browser has them.
void ExposeToPage(platform::Window& window);

}  // namespace pelomir::app
