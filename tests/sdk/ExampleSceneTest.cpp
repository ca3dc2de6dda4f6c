/*
 * Builds a screen from a template inside the simulated SDK world and drives it by object path,
 * pressing buttons and reading the labels back. Saves, type registration and the SDK must all be
 * set up before the template is instantiated, and the world is then stepped past the sound
 * manager's delay so music is already playing when a test starts. Adverts are answered from other
 * threads, so a press on the watch button shows its result only after Settle.
 */
#include <gtest/gtest.h>

#include "AppSetup.h"
#include "SdkFixture.h"
#include "audio/SoundManager.h"
#include "language/GameLanguageManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/Template.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "save/SaveHandler.h"
#include "sdk/RewardedVideoButton.h"
#include "sdk/VorkanSdk.h"

namespace pelomir {
namespace {

using L = GameLanguageManager::SupportedLanguage;

// The example screen: the sound manager, the language choice, translated labels and a
// rewarded-video button, all from one template.
struct ExampleScene : testing::SdkWorld {
    platform::SceneObject* root = nullptr;
    void SetUp() override {
        SdkWorld::SetUp();
        // Files go to the test's own directory, which TearDown deletes.
        platform::storage::DataFolder::Set(dir);
        SaveHandler::Configure({});
        SaveHandler::Initialize();
        app::RegisterAllTypes(platform::TypeRegistry::Global());
        VorkanSdk::VorkanSdkController::Init();
        auto made = platform::Instantiate("templates/examples/sound_language_adverts");
        // A failed assertion here makes gtest skip the test body, so no test runs with root still
        // null.
        ASSERT_TRUE(made.ok()) << made.error();
        root = *made;
        world.Step();
        world.StepSeconds(1.05);  // the sound manager's start delay
    }
    platform::SceneObject& Obj(const char* path) {
        platform::SceneObject* o = root->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    std::string TextOf(const char* path) { return Obj(path).GetComponent<platform::Text>()->GetText(); }
    void Press(const char* path) { Obj(path).GetComponent<platform::Button>()->Press(); }
};

TEST_F(ExampleScene, MusicPlaysAndLanguageButtonsSwitchEveryLabelLive) {
    auto& audio = platform::AudioSystem::Current();
    ASSERT_FALSE(audio.Records().empty());
    EXPECT_EQ(audio.Records()[0].clip, "sound/music_main");
    EXPECT_FLOAT_EQ(audio.Records()[0].volume, 0.8f);
    EXPECT_EQ(TextOf("Canvas/Title"), "语言");
    EXPECT_EQ(TextOf("Canvas/Watch/Label"), "观看视频");

    Press("Canvas/Languages/English");
    EXPECT_EQ(GameLanguageManager::CurrentLanguage(), L::English);
    EXPECT_EQ(TextOf("Canvas/Title"), "Language");
    EXPECT_EQ(TextOf("Canvas/Notice"), "This level is not unlocked yet");
    EXPECT_EQ(TextOf("Canvas/Watch/Label"), "Watch a video");
    Press("Canvas/Languages/Korean");
    EXPECT_EQ(TextOf("Canvas/Title"), "언어");
    world.Step();
    size_t clicks = 0;
    // Each comparison adds 0 or 1. The two language presses above should leave exactly two click
    // records, whatever else was played.
    for (auto& r : audio.Records()) clicks += r.clip == "sound/click";
    EXPECT_EQ(clicks, 2u);
}

TEST_F(ExampleScene, AWatchedVideoIsCountedAndAFailedOneIsNot) {
    Press("Canvas/Watch");
    Settle();
    ASSERT_NE(sdk->Overlay(), nullptr);
    world.StepSeconds(5.1);
    EXPECT_TRUE(sdk->CloseOverlay());
    Settle();
    EXPECT_EQ(TextOf("Canvas/Count"), "× 1");

    SetConfig([](platform::DesktopSdkConfig& c) { c.failAdverts = true; });
    Press("Canvas/Watch");
    Settle();
    EXPECT_EQ(sdk->Overlay(), nullptr);
    EXPECT_EQ(TextOf("Canvas/Count"), "× 1");

    // SetConfig edits a copy of the current settings, so failAdverts is still on here. Getting the
    // notice shows that readiness is checked before any attempt to show.
    SetConfig([](platform::DesktopSdkConfig& c) { c.rewardReady = false; });
    Press("Canvas/Watch");
    Settle();
    EXPECT_EQ(Obj("Canvas/Watch").GetComponent<RewardedVideoButton>()->LastNotice(), "暂无广告，请稍后重试～");
}

}  // namespace
}  // namespace pelomir
