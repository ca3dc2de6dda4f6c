#pragma once
// How the level on screen is built again from its templates. In the game the main
// scene does it (its roots cleared, the screen's loaded templates instantiated again);
// a level played on its own (replays, previews) has no main scene, and whoever built
// it installs a builder for as long as it plays.
#include <functional>

#include "platform/rx/Disposable.h"

namespace pelomir {

class LevelRebuild {
public:
    using Builder = std::function<void()>;
    // The builder used when there is no main scene, until the subscription is disposed.
    static platform::rx::Disposable InstallStandalone(Builder builder);
    // Builds the level again; false (logged) when nothing on screen can be rebuilt.
    static bool Run();
    // Lays out every canvas now. A level built in the middle of a frame, or played
    // headless where nothing draws, would otherwise start its tweens and physics with
    // every rectangle at its parent's centre.
    static void LayOutCanvases();
};

}  // namespace pelomir
