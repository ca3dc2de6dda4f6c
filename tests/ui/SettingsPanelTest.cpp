/*
 * Works the settings panel by taps and checks the result on the screen, in the sound manager, in
 * the saved data and in the SDK. Build makes the screen from its template and opens the panel with
 * the gear, and the row helpers reach a switch by its path. Saved values outlive a screen, which
 * lets a test destroy one and build another to see them read back. The last test builds its own
 * small screen from JSON instead.
 */
#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "audio/SoundManager.h"
#include "language/GameLanguageManager.h"
#include "ui/SettingPanelController.h"

namespace pelomir {
namespace {

using L = GameLanguageManager::SupportedLanguage;

struct SettingsPanel : testing::PanelWorld {
    platform::SceneObject* root = nullptr;
    platform::SceneObject* panel = nullptr;
    // A failed ASSERT leaves only Build, not the test that called it. A second call replaces root
    // and panel, so the old screen has to be destroyed first.
    void Build() {
        root = Make("templates/ui/settings_panel");
        ASSERT_NE(root, nullptr);
        panel = root->Find("Settings");
        world.Step(2);
        EXPECT_FALSE(panel->ActiveSelf());  // hidden on its first frame; the gear opens it
        Tap(root, "SettingsButton/Gear");
        world.StepSeconds(0.4);
        ASSERT_TRUE(panel->ActiveSelf());
    }
    bool Off(const char* row) { return Shown(root, (std::string("Settings/Card/") + row + "/Switch/Off").c_str()); }
    void Toggle(const char* row) { Tap(root, (std::string("Settings/Card/") + row + "/Switch").c_str()); }
    // The default comes back when nothing is saved. Tests pass -1, which no expected volume
    // equals, so a value that was never written fails the check.
    static float Saved(const char* key, float def) { return SaveHandler::GetSystemData<float>(key, def); }
};

TEST_F(SettingsPanel, SwitchesChangeTheSoundAndVibrationAndTheNextPanelShowsWhatWasSaved) {
    ASSERT_NE(Make("templates/common/sound_manager"), nullptr);
    world.StepSeconds(1.1);
    Build();
    SoundManager* sm = SoundManager::Instance();
    ASSERT_NE(sm, nullptr);
    EXPECT_FALSE(Off("Music"));
    EXPECT_FALSE(Off("Effects"));
    EXPECT_FALSE(Off("Vibration"));

    // Each row gives the whole state after its toggle, not just the value that changed, so a
    // switch that disturbs another setting is caught. The rows build on one another: once Effects
    // goes off, Music must still be at 0.8.
    struct Step {
        const char* row;
        bool off;
        float music, effects;
        bool vibrationOff;
    } steps[] = {
        {"Music", true, 0.0f, 1.0f, false},   {"Music", false, 0.8f, 1.0f, false},  // back at 0.8, not 1
        {"Effects", true, 0.8f, 0.0f, false}, {"Vibration", true, 0.8f, 0.0f, true},
        {"Effects", false, 0.8f, 1.0f, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.row);
        Toggle(s.row);
        EXPECT_EQ(Off(s.row), s.off);
        EXPECT_FLOAT_EQ(sm->BackgroundMusicVolume(), s.music);
        EXPECT_FLOAT_EQ(sm->EffectSoundVolume(), s.effects);
        EXPECT_FLOAT_EQ(Saved(SoundManager::SOUND_BGVOL, -1), s.music);
        EXPECT_FLOAT_EQ(Saved(SoundManager::SOUND_EFFVOL, -1), s.effects);
        EXPECT_EQ(VibrateController::IsVibrateClose(), s.vibrationOff);
    }
    // A new screen's panel shows what was saved.
    root->Destroy();
    world.Step();
    Build();
    EXPECT_FALSE(Off("Music"));
    EXPECT_FALSE(Off("Effects"));
    // Vibration was on when the first panel opened and was left off, so this is the row that
    // proves the new panel read the save and not its defaults.
    EXPECT_TRUE(Off("Vibration"));
}

TEST_F(SettingsPanel, LanguageButtonsSwitchTheLanguageAndMarkTheCurrentOne) {
    Build();
    EXPECT_TRUE(Shown(root, "Settings/Card/Languages/Chinese/Mark"));
    EXPECT_EQ(TextOf(root, "Settings/Card/Title"), "设置");
    Tap(root, "Settings/Card/Languages/German");
    EXPECT_EQ(GameLanguageManager::CurrentLanguage(), L::German);
    // The open panel changes its texts in place; nothing is rebuilt after the tap.
    EXPECT_EQ(TextOf(root, "Settings/Card/Title"), "Einstellungen");
    EXPECT_EQ(TextOf(root, "Settings/Card/Music/Label"), "Musik");
    EXPECT_TRUE(Shown(root, "Settings/Card/Languages/German/Mark"));
    EXPECT_FALSE(Shown(root, "Settings/Card/Languages/Chinese/Mark"));
    // The current language is static and outlives this fixture. It goes back to Chinese, the
    // language this test expects at its start, so that a later test in the same process does not
    // begin in German.
    GameLanguageManager::SetCurrentLanguage(L::Chinese);
}

TEST_F(SettingsPanel, TheRedemptionEntryOpensItsPanelAndTheBackKeyAsksTheSdkToExit) {
    Build();
    Tap(root, "Settings/Card/RedeemButton");
    world.StepSeconds(0.4);
    EXPECT_TRUE(Shown(root, "Redeem"));
    Tap(root, "Redeem/Card/Close");
    world.StepSeconds(0.4);
    EXPECT_FALSE(Shown(root, "Redeem"));

    // Checked before the key press, so that the request seen afterwards comes from the back key
    // and not from the taps above.
    EXPECT_FALSE(sdk->ExitRequested());
    platform::Input::Current().PressBack();
    Settle();
    EXPECT_TRUE(sdk->ExitRequested());
}

}  // namespace
}  // namespace pelomir

namespace pelomir {
namespace {

TEST_F(SettingsPanel, TheMoreGamesEntryShowsAndOpensOnlyWithItsRemoteSwitch) {
    platform::Json button = {{"name", "More"},
                             {"rect", {{"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}}, {"size", {200, 100}}}},
                             {"components", {{{"type", "Image"}}, {{"type", "Button"}}, {{"type", "MoreGameControl"}}}}};
    platform::Json canvas = {{"name", "Screen"}, {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}}},
                             {"components", {{{"type", "Canvas"}}}}, {"children", {button}}};
    // The SDK's call log keeps growing over both passes, so the test compares the count before and
    // after a press instead of the total.
    auto opened = [this] {
        size_t n = 0;
        for (auto& c : sdk->Calls()) n += c == "leisureGameSubject";
        return n;
    };
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        // Set before the screen is made, so the control finds the switch in place from its first
        // frame.
        sdk->SetRemoteConfig("more", on);
        platform::SceneObject* screen = MakeJson(canvas);
        Settle();
        platform::SceneObject& more = At(screen, "More");
        EXPECT_EQ(more.ActiveSelf(), on);
        size_t before = opened();
        more.SetActive(true);  // even shown by hand, it has no listener when off
        more.GetComponent<platform::Button>()->Press();
        Settle();
        EXPECT_EQ(opened() - before, on ? 1u : 0u);
        screen->Destroy();
        world.Step();
    }
}

}  // namespace
}  // namespace pelomir
