#pragma once
// A world with a save store in a fresh folder and a sound manager made as a template
// would make it: the standard clips mapped, music after StartDelay seconds.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "audio/SoundManager.h"
#include "platform/storage/DataFolder.h"
#include "save/SaveHandler.h"
#include "support/TempDir.h"
#include "testing/TestWorld.h"

namespace pelomir::testing {

struct SoundWorld : ::testing::Test {
    TempDir saveDir;
    std::filesystem::path dir = saveDir.Path();
    std::optional<TestWorld> world;

    SoundWorld() { Restart(); }
    ~SoundWorld() override { world.reset(); }
    // A new run of the game on the same save folder.
    void Restart() {
        world.reset();
        world.emplace();
        platform::storage::DataFolder::Set(dir);
        SaveHandler::Configure({});
        SaveHandler::Initialize();
    }
    platform::AudioSystem& Audio() { return platform::AudioSystem::Current(); }

    SoundManager& MakeSoundManager(int startDelay = 1, const char* name = "Sound") {
        auto& sm = world->Create(name).AddComponent<SoundManager>();
        sm.StartDelay = startDelay;
        sm.StartBackgroundMusicAudioClip = {"sound/music_main"};
        using A = AudioTypeDefault;
        sm.dictAudioClipDefault._keys = {A::Audio_Click, A::Audio_Success, A::Audio_Wrong, A::Audio_GetKey};
        sm.dictAudioClipDefault._values = {{"sound/click"}, {"sound/success"}, {"sound/wrong"}};  // one short
        return sm;
    }
    // Runs the first frame and the start delay: the music is playing at the saved volume.
    SoundManager& StartedSoundManager() {
        SoundManager& sm = MakeSoundManager();
        world->Step();
        world->StepSeconds(1.05);
        return sm;
    }
};

}  // namespace pelomir::testing
