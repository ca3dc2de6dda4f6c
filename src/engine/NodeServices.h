#pragma once
// What nodes need from a module built above the engine: the sound manager's click
// effect. That module installs it at start-up; until it has, the call does nothing.
// Per Context, so tests start clean.
#include <functional>

namespace pelomir {

class NodeServices {
public:
    // The standard click effect, for taps on nodes.
    static void PlayClickSound();
    static void SetPlayClickSound(std::function<void()> fn);
};

}  // namespace pelomir
