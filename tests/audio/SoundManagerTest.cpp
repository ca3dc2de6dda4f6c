/*
 * Runs the sound manager through simulated frames and checks what reached the audio system:
 * delayed music, saved volumes, muting, effect sources, fades and the shipped template. The
 * fixture supplies the world and the save store, and StartedSoundManager steps past the start
 * delay, so the music is already playing when a test goes on. The audio system's records are the
 * evidence of what was played; tests step the world before reading them and clear them where the
 * music's own record would get in the way.
 */
#include <gtest/gtest.h>

#include "SoundFixture.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"

namespace pelomir {
namespace {

using testing::SoundWorld;
using A = AudioTypeDefault;

struct SoundManagerTest : SoundWorld {
    // Counts recorded starts of the clip, not sources that are playing now.
    size_t Plays(const std::string& clip) {
        size_t n = 0;
        for (auto& r : Audio().Records()) n += r.clip == clip;
        return n;
    }
};

TEST_F(SoundManagerTest, MusicStartsAfterTheDelayAtTheSavedVolumes) {
    SoundManager& sm = MakeSoundManager(2);
    world->Step();
    ASSERT_EQ(SoundManager::Instance(), &sm);
    EXPECT_TRUE(sm.Owner().IsKeptAcrossScenes());
    // 1.5 s is short of the 2 s delay; another 0.6 s makes 2.1 s and passes it.
    world->StepSeconds(1.5);
    EXPECT_EQ(Plays("sound/music_main"), 0u);
    world->StepSeconds(0.6);
    ASSERT_EQ(Plays("sound/music_main"), 1u);
    EXPECT_FLOAT_EQ(Audio().Records()[0].volume, 0.8f);  // fresh profile
    EXPECT_TRUE(Audio().Records()[0].loop);
    EXPECT_FLOAT_EQ(sm.EffectSoundVolume(), 1.0f);
}

TEST_F(SoundManagerTest, VolumesSavedAreTheOnesTheNextRunPlaysAt) {
    {
        SoundManager& sm = StartedSoundManager();
        sm.SetBackgroundMusicVolume(0.3f);
        sm.SetEffectSoundVolume(0.6f);
        sm.Save();
    }
    // The world and the manager in it are destroyed here, so the reference from the first run is
    // confined to the block above.
    Restart();
    SoundManager& sm = StartedSoundManager();
    EXPECT_FLOAT_EQ(sm.BackgroundMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(sm.EffectSoundVolume(), 0.6f);
    // Drops the music's record so that the click becomes record 0.
    Audio().ClearRecords();
    sm.PlaySoundEffect(A::Audio_Click);
    world->Step();
    ASSERT_EQ(Audio().Records().size(), 1u);
    EXPECT_FLOAT_EQ(Audio().Records()[0].volume, 0.6f);
}

TEST_F(SoundManagerTest, MusicWaitsForALateSaveStore) {
    world.reset();
    world.emplace();
    platform::storage::DataFolder::Set(dir);
    // Initialize is left out, unlike in the fixture's Restart, so the start delay runs out while
    // the store is not ready.
    SaveHandler::Configure({});
    MakeSoundManager(1);
    world->Step();
    world->StepSeconds(2);
    EXPECT_EQ(Plays("sound/music_main"), 0u);
    SaveHandler::Initialize();
    // Two frames are enough: the delay has already passed and is not waited for again once the
    // store is there.
    world->Step(2);
    EXPECT_EQ(Plays("sound/music_main"), 1u);
    // The message says that system data was not loaded; waiting must not cause it.
    EXPECT_FALSE(world->Log().Contains("未加载系统数据"));
}

TEST_F(SoundManagerTest, UndoRestoresWhatWasSaved) {
    SoundManager& sm = StartedSoundManager();
    sm.SetBackgroundMusicVolume(0.1f);
    sm.SetEffectSoundVolume(0.2f);
    // Nothing has been saved yet, so this goes back to a fresh profile's 0.8 and 1. After the Save
    // below, the same call returns to 0.5.
    sm.Undo();
    EXPECT_FLOAT_EQ(sm.BackgroundMusicVolume(), 0.8f);
    EXPECT_FLOAT_EQ(sm.EffectSoundVolume(), 1.0f);
    sm.SetBackgroundMusicVolume(0.5f);
    sm.Save();
    sm.SetBackgroundMusicVolume(0.9f);
    sm.Undo();
    EXPECT_FLOAT_EQ(sm.BackgroundMusicVolume(), 0.5f);
}

// Each volume is switched by itself: above zero becomes 0, and 0 becomes 1. So music 0 with
// effects 0.4 turns into 1 and 0, and the volume before muting is not remembered.
TEST_F(SoundManagerTest, MuteTogglesBothToZeroAndBackToFullAndSaves) {
    struct Case {
        float music, effects, musicAfter, effectsAfter;
    } cases[] = {{0.8f, 1, 0, 0}, {0, 0, 1, 1}, {0, 0.4f, 1, 0}, {0.5f, 0, 0, 1}};
    SoundManager& sm = StartedSoundManager();
    for (const auto& c : cases) {
        sm.SetBackgroundMusicVolume(c.music);
        sm.SetEffectSoundVolume(c.effects);
        sm.Mute();
        EXPECT_FLOAT_EQ(sm.BackgroundMusicVolume(), c.musicAfter);
        EXPECT_FLOAT_EQ(sm.EffectSoundVolume(), c.effectsAfter);
        // The fallback of -1 is no possible volume, so a missing entry cannot pass for a muted 0.
        EXPECT_FLOAT_EQ(SaveHandler::GetSystemData<float>(SoundManager::SOUND_BGVOL, -1), c.musicAfter);
        EXPECT_FLOAT_EQ(SaveHandler::GetSystemData<float>(SoundManager::SOUND_EFFVOL, -1), c.effectsAfter);
    }
}

TEST_F(SoundManagerTest, EffectSourcesGrowToTheMostPlayingAtOnceAndAreReused) {
    SoundManager& sm = StartedSoundManager();
    sm.PlaySoundEffect(A::Audio_Click);
    sm.PlaySoundEffect(A::Audio_Success);
    sm.PlaySoundEffect(A::Audio_Wrong);
    EXPECT_EQ(sm.EffectSounds.size(), 3u);
    world->StepSeconds(2);  // all three have finished
    // With all three sources idle, the next effect must take the first one and swap its clip
    // instead of adding a fourth.
    platform::AudioSource* first = sm.EffectSounds[0].Get();
    sm.PlaySoundEffect(A::Audio_Wrong);
    EXPECT_EQ(sm.EffectSounds.size(), 3u);
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_EQ(first->clip->key, "sound/wrong");
    sm.SetEffectSoundVolume(0.25f);
    // Two of the three sources are idle here and must follow the new volume as well.
    for (auto& s : sm.EffectSounds) EXPECT_FLOAT_EQ(s->Volume(), 0.25f);
}

TEST_F(SoundManagerTest, AnUnmappedEffectPlaysNothing) {
    SoundManager& sm = StartedSoundManager();
    Audio().ClearRecords();
    sm.PlaySoundEffect(A::Audio_GetKey);    // key without a value (lists of unequal length)
    sm.PlaySoundEffect(A::Audio_KeyReady);  // not in the map at all
    world->Step();
    EXPECT_TRUE(Audio().Records().empty());
    // An effect without a clip must not even cause a source to be made.
    EXPECT_TRUE(sm.EffectSounds.empty());
    sm.PlayButtonSound();
    world->Step();
    EXPECT_EQ(Plays("sound/click"), 1u);
}

TEST_F(SoundManagerTest, ASecondSoundManagerRemovesItself) {
    SoundManager& first = StartedSoundManager();
    // The second manager is destroyed during the steps below, and a Ref can still be asked about
    // that afterwards, where a plain reference would dangle.
    platform::Ref<SoundManager> second = &MakeSoundManager(1, "Sound2");
    world->Step(2);
    EXPECT_TRUE(second.IsDestroyed());
    EXPECT_EQ(SoundManager::Instance(), &first);
}

TEST_F(SoundManagerTest, StoppingAnEffectFadesItOutThenStops) {
    SoundManager& sm = StartedSoundManager();
    auto clip = Audio().LoadClip("sound/music_park");
    ASSERT_TRUE(clip.ok());
    sm.PlaySoundEffect(*clip, true);
    world->Step();
    platform::AudioSource* s = sm.EffectSounds[0].Get();
    sm.StopPlayingSoundEffect(*clip, 0.5f);
    // Halfway through the 0.5 s fade the effect is still heard at a lower volume; the next step
    // brings the total to 0.55 s, past its end.
    world->StepSeconds(0.25);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_GT(s->Volume(), 0.0f);
    EXPECT_LT(s->Volume(), 1.0f);
    world->StepSeconds(0.3);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_FLOAT_EQ(s->Volume(), 0);
    sm.PlaySoundEffect(A::Audio_Click);  // reuse sets the volume again
    EXPECT_FLOAT_EQ(s->Volume(), 1);
}

TEST_F(SoundManagerTest, ChangingMusicFadesOutSwapsAndFadesBack) {
    SoundManager& sm = StartedSoundManager();
    auto park = Audio().LoadClip("sound/music_park");
    ASSERT_TRUE(park.ok());
    // The 0.5 s apply to each half of the change. At 0.3 s the old clip is still fading, at 0.6 s
    // the new one is in, and at 1.2 s the volume is back at the 0.8 it had before, not at 1.
    sm.PlayBackgroundMusic(*park, 0.5f);
    world->StepSeconds(0.3);
    EXPECT_LT(sm.BackgroundMusicVolume(), 0.8f);
    EXPECT_EQ(sm.BackgroundMusic->clip->key, "sound/music_main");
    world->StepSeconds(0.3);
    EXPECT_EQ(sm.BackgroundMusic->clip->key, "sound/music_park");
    world->StepSeconds(0.6);
    EXPECT_FLOAT_EQ(sm.BackgroundMusicVolume(), 0.8f);
    EXPECT_EQ(Plays("sound/music_park"), 1u);
    sm.StopBackgroundMusic();
    EXPECT_FALSE(sm.BackgroundMusic->IsPlaying());
}

TEST(SerializableDictionary, PairsUpToTheShorterList) {
    SerializableDictionary<int, std::string> d;
    d._keys = {1, 2, 3};
    d._values = {"a", "b"};
    // Pairs the two lists by position; key 3 has no third value and is not found.
    d.OnAfterDeserialize();
    EXPECT_EQ(d.map.size(), 2u);
    ASSERT_NE(d.Find(2), nullptr);
    EXPECT_EQ(*d.Find(2), "b");
    EXPECT_EQ(d.Find(3), nullptr);
}

}  // namespace
}  // namespace pelomir

namespace pelomir {
namespace {

TEST_F(SoundManagerTest, TheShippedTemplateMapsEveryStandardEffect) {
    // The template names its components by type, so the types are registered before it is built.
    RegisterAudioTypes(platform::TypeRegistry::Global());
    auto made = platform::Instantiate("templates/common/sound_manager");
    ASSERT_TRUE(made.ok()) << made.error();
    world->Step();
    world->StepSeconds(1.05);
    SoundManager* sm = SoundManager::Instance();
    ASSERT_NE(sm, nullptr);
    EXPECT_EQ(Plays("sound/music_main"), 1u);
    // The loop relies on the enumerators running from 0 without gaps up to Audio_KeyReady. An
    // effect added after that one is not tested until this bound moves.
    for (int i = 0; i <= static_cast<int>(A::Audio_KeyReady); ++i) {
        Audio().ClearRecords();
        sm->PlaySoundEffect(static_cast<A>(i));
        world->Step();
        EXPECT_EQ(Audio().Records().size(), 1u) << i;
    }
}

}  // namespace
}  // namespace pelomir

#include "platform/ui/Button.h"

namespace pelomir {
namespace {

TEST_F(SoundManagerTest, AButtonWithClickSoundClicks) {
    StartedSoundManager();
    auto& o = world->Create("Button");
    // The object stays inactive while it is put together, so both components are in place when it
    // becomes active.
    o.SetActive(false);
    auto& button = o.AddComponent<platform::Button>();
    o.AddComponent<ButtonClickSound>();
    o.SetActive(true);
    Audio().ClearRecords();
    button.Press();
    world->Step();
    EXPECT_EQ(Plays("sound/click"), 1u);
}

}  // namespace
}  // namespace pelomir
