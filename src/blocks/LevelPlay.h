#pragma once
// Playing a level template with an input script: where objects are on the screen,
// the level's result notices fed to the script player, and the digest of the state
// the level ends in. Used by the replay test and the developer level runner.
#include <string>
#include <string_view>

#include "platform/core/Result.h"
#include "platform/input/InputScript.h"
#include "platform/rx/Disposable.h"

namespace pelomir {

// Canvas pixels of an object's centre: its rectangle on UI objects, its collider (or
// position) under the main camera otherwise.
Result<platform::Vec2> ObjectScreenCentre(platform::SceneObject& object);

// Feeds OnShowLevelResult to a player for as long as the returned subscription lives.
platform::rx::Disposable WatchLevelResults(platform::InputScriptPlayer& player);

struct ReplayOutcome {
    platform::ScriptReport report;
    std::string stateHash;  // StateHashText of the level's root after the script
    std::string expectedHash;  // "stateHash" of the script file, empty when it has none
};

// Loads content/<scriptKey>.json, instantiates its template and plays it headless on
// the fixed step. The level's objects stay in the scene.
Result<ReplayOutcome> ReplayLevelScript(std::string_view scriptKey);

}  // namespace pelomir
