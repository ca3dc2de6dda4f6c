#pragma once
// What nodes need from modules built above the engine (the save store, the sound
// manager). Each of those installs its part at start-up; until one has, that call does
// nothing. Per Context, so tests start clean.
#include <functional>

namespace pelomir {

class NodeServices {
public:
    // Writes the save store's pending changes; called when a node's queued run completes.
    static void ApplyChangesToDatabase();
    // The standard click effect, for taps on nodes.
    static void PlayClickSound();

    static void SetApplyChangesToDatabase(std::function<void()> fn);
    static void SetPlayClickSound(std::function<void()> fn);
};

}  // namespace pelomir
