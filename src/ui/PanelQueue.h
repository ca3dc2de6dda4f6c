#pragma once
// Panels that open by themselves (the festival notice, the day's sign-in, the start
// panel, the park's boxes and tour) take turns, so a first start never stacks them:
// one at a time, the next once the one on screen has been switched off (after its
// closing motion) or destroyed. Requests of one frame are taken by turn, so the order
// does not hang on which template happened to start first. A panel the player opens
// with a button does not queue: it opens at once, on top.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace pelomir::platform {
class SceneObject;
}

namespace pelomir {

// The lowest waiting turn goes first; equal turns keep the order they were asked in.
enum class PanelTurn : int32_t {
    Announcement = 0,  // the festival notice: what is coming
    ParkBoxes = 10,    // elements waiting in their boxes
    ParkTour = 20,     // the park's tour (it follows the boxes)
    SignIn = 30,       // the day's sign-in
    Start = 40,        // the start panel: it leads into a level, so it comes last
};

class PanelQueue {
public:
    // Opens the panel when its turn comes; false when it no longer wants to be seen
    // (the flag that asked for it was cleared meanwhile), and the next one comes.
    using Opener = std::function<bool()>;

    // Asks for `panel`'s turn. A panel on screen or already waiting is not asked twice.
    // When nothing is on screen the panel opens at the end of this frame's update.
    static void Request(platform::SceneObject& panel, PanelTurn turn, Opener open);
    // The queued panel on screen (also while it closes), or null.
    static platform::SceneObject* Showing();
    static bool IsWaiting(const platform::SceneObject& panel);
    static size_t WaitingCount();
};

}  // namespace pelomir
