#pragma once
// A headless world for the in-game interface: every type registered, a save store in a
// fresh folder, the desktop SDK simulation, a sound manager with the standard clips.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AppSetup.h"
#include "audio/SoundManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "platform/storage/DataFolder.h"
#include "save/SaveHandler.h"
#include "support/TempDir.h"
#include "testing/TestWorld.h"

namespace pelomir::testing {

struct IngameWorld : ::testing::Test {
    TempDir dir;
    std::optional<TestWorld> world{std::in_place};

    IngameWorld() {
        app::RegisterAllTypes(platform::TypeRegistry::Global());
        platform::storage::DataFolder::Set(dir.Path());
        SaveHandler::Configure({});
        SaveHandler::Initialize();
        auto& sm = world->Create("Sound").AddComponent<SoundManager>();
        using A = AudioTypeDefault;
        sm.dictAudioClipDefault._keys = {A::Audio_Correct, A::Audio_Wrong, A::Audio_Success, A::Audio_LevelUp};
        sm.dictAudioClipDefault._values = {{"sound/correct"}, {"sound/wrong"}, {"sound/success"}, {"sound/levelup"}};
        world->Step();
    }

    // Clips started since the last call, in order (sounds reach the device at the end
    // of a frame, so this steps one).
    std::vector<std::string> TakeSounds() {
        world->Step();
        std::vector<std::string> out;
        for (auto& r : platform::AudioSystem::Current().Records()) out.push_back(r.clip);
        platform::AudioSystem::Current().ClearRecords();
        return out;
    }
};

}  // namespace pelomir::testing
