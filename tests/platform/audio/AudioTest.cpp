/*
 * Checks clip loading, playback, pausing and the choice of sound backend through AudioSource
 * components in a test world. Tests set a clip on a source and play it, step the world to move
 * time on, then read the source's own state and the audio system's list of started sounds. Waits
 * are derived from the clip's length, so they hold whatever the shipped clips last. The final test
 * needs SDL's dummy driver and is skipped without it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/Audio.h"
#include "testing/TestWorld.h"

namespace pelomir::platform {
namespace {

struct AudioFixture : ::testing::Test {
    testing::TestWorld world;
    AudioSystem& audio = AudioSystem::Current();
    // Returns null after recording a failure, since EXPECT does not stop the test; a caller that
    // cannot go on should assert on the result.
    AudioClipPtr Clip(const char* key) {
        auto c = audio.LoadClip(key);
        EXPECT_TRUE(c.ok()) << (c.ok() ? "" : c.error());
        return c.ok() ? *c : nullptr;
    }
    AudioSource& Source(const char* name = "Speaker") { return world.Create(name).AddComponent<AudioSource>(); }
};

TEST_F(AudioFixture, ShippedClipsLoadWithTheirLengths) {
    // Wide bounds: they tell a short effect from a music track without tying the test to exact
    // lengths.
    struct Case {
        const char* key;
        double minSeconds, maxSeconds;
    } cases[] = {{"sound/click", 0.01, 0.2}, {"sound/success", 0.3, 2}, {"sound/music_main", 10, 60},
                 {"sound/music_park", 10, 60}};
    for (const auto& c : cases) {
        AudioClipPtr clip = Clip(c.key);
        ASSERT_NE(clip, nullptr) << c.key;
        EXPECT_GE(clip->length, c.minSeconds) << c.key;
        EXPECT_LE(clip->length, c.maxSeconds) << c.key;
    }
    EXPECT_EQ(Clip("sound/click"), Clip("sound/click"));  // decoded once
    auto missing = audio.LoadClip("sound/no_such_clip");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("sound/no_such_clip"), std::string::npos);
}

TEST_F(AudioFixture, SilentPlaybackEndsAfterTheClipUnlessLooping) {
    AudioClipPtr click = Clip("sound/click");
    ASSERT_NE(click, nullptr);
    AudioSource& once = Source("Once");
    AudioSource& looped = Source("Looped");
    world.Step();
    once.clip = click;
    once.SetVolume(0.5f);
    once.Play();
    looped.clip = click;
    looped.Play();
    looped.SetLoop(true);  // same frame as Play: one looping start
    EXPECT_TRUE(once.IsPlaying());
    world.Step();
    // Records are in order of starting, so index 0 is the single play and index 1 the looping one.
    ASSERT_EQ(audio.Records().size(), 2u);
    EXPECT_FLOAT_EQ(audio.Records()[0].volume, 0.5f);
    EXPECT_FALSE(audio.Records()[0].loop);
    EXPECT_TRUE(audio.Records()[1].loop);
    // The extra 0.05 seconds keeps frame rounding from stopping just short of the clip's end.
    world.StepSeconds(click->length + 0.05);
    EXPECT_FALSE(once.IsPlaying());
    EXPECT_TRUE(looped.IsPlaying());
    EXPECT_EQ(audio.Records().size(), 2u);  // looping is not a new start
    // Ending the loop lets the current pass finish. At most one clip length is left of it, so the
    // same wait is enough.
    looped.SetLoop(false);
    world.StepSeconds(click->length + 0.05);
    EXPECT_FALSE(looped.IsPlaying());
}

TEST_F(AudioFixture, PauseHoldsPositionAndDisableStops) {
    AudioClipPtr clip = Clip("sound/success");
    AudioSource& s = Source();
    world.Step();
    s.clip = clip;
    s.Play();
    world.StepSeconds(0.1);
    s.Pause();
    // Twice the clip's length: if the position moved while paused, the clip would be over and the
    // source could not be playing after UnPause.
    world.StepSeconds(clip->length * 2);
    EXPECT_TRUE(s.IsPaused());
    s.UnPause();
    world.Step();
    EXPECT_TRUE(s.IsPlaying());
    s.Owner().SetActive(false);
    // Checked without a step in between, so disabling the owner must stop the sound at once.
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(audio.SoundingCount(), 0u);
}

TEST_F(AudioFixture, APausedApplicationHoldsEverySound) {
    AudioClipPtr clip = Clip("sound/click");
    AudioSource& s = Source();
    world.Step();
    s.clip = clip;
    s.Play();
    world.Step();
    audio.SetPaused(true);
    world.StepSeconds(clip->length * 3);
    // Three clip lengths have passed, yet the source still counts as playing because the system
    // held its position.
    EXPECT_TRUE(s.IsPlaying());
    audio.SetPaused(false);
    world.StepSeconds(clip->length + 0.05);
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(AudioFixture, OneShotsOverlapAndVolumeClamps) {
    AudioClipPtr clip = Clip("sound/bubble");
    AudioSource& s = Source();
    world.Step();
    s.SetVolume(3);
    EXPECT_FLOAT_EQ(s.Volume(), 1);
    s.SetVolume(0.8f);
    s.PlayOneShot(clip, 0.5f);
    s.PlayOneShot(clip);
    world.Step();
    // Two shots from one source sound together; the second does not cut off the first.
    EXPECT_EQ(audio.SoundingCount(), 2u);
    ASSERT_EQ(audio.Records().size(), 2u);
    // The shot's volume is multiplied by the source's: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(audio.Records()[0].volume, 0.4f);
    world.StepSeconds(clip->length + 0.05);
    EXPECT_EQ(audio.SoundingCount(), 0u);
}

TEST_F(AudioFixture, OpeningFailsSoftToTheSilentBackend) {
    EXPECT_EQ(audio.Open(false), AudioBackendKind::Silent);
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied because the setenv below may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(audio.Open(true), AudioBackendKind::Silent);
    // One message in total, so only the failed request for a real device logged it; Open(false)
    // did not.
    EXPECT_EQ(world.Log().Count("no sound device"), 1u);
    // Puts the environment back for later tests in this process, and unsets the variable if it was
    // not there before.
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
    AudioSource& s = Source();
    world.Step();
    s.clip = Clip("sound/click");
    s.Play();
    world.Step();
    EXPECT_EQ(audio.Records().size(), 1u);
}

TEST_F(AudioFixture, DummyDeviceOpensTheMixer) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
    ASSERT_EQ(audio.Open(true), AudioBackendKind::Mixer);
    AudioSource& s = Source();
    world.Step();
    s.clip = Clip("sound/music_main");
    ASSERT_NE(s.clip, nullptr);
    // Looping keeps the clip from running out, so the sound can only end through Stop.
    s.SetLoop(true);
    s.Play();
    world.Step();
    EXPECT_TRUE(s.IsPlaying());
    ASSERT_EQ(audio.Records().size(), 1u);
    s.Stop();
    world.Step();
    EXPECT_FALSE(s.IsPlaying());
}

}  // namespace
}  // namespace pelomir::platform
