/*
 * The marks on screen hold the switches' state: OnStart sets them from the saved data, and from
 * then on a click flips a mark and saves what the flipped mark says. The language marks work the
 * other way round and only follow the language manager, both at start and on each change. The two
 * small components below stand apart from the panel: one turns the back key into an exit request,
 * the other decides one frame after its start whether its entry is shown.
 */
#include "ui/SettingPanelController.h"

#include "audio/SoundManager.h"
#include "language/GameLanguageManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/rx/Rx.h"
#include "platform/ui/Button.h"
#include "save/SaveHandler.h"
#include "sdk/NextFrame.h"
#include "sdk/VorkanSdk.h"

namespace pelomir {

using namespace platform;

namespace {
void Show(const Ref<SceneObject>& o, bool shown) {
    if (SceneObject* p = o.Get()) p->SetActive(shown);
}
// A mark that is not set reads as not shown, and the toggles take that as "switched on".
bool Shown(const Ref<SceneObject>& o) {
    const SceneObject* p = o.Get();
    return p && p->ActiveSelf();
}
// The saved volumes: the sound manager reads them a moment after its first frame, so
// before that its live volumes are not yet the player's.
float SavedMusic() {
    return SaveHandler::GetSystemData<float>(SoundManager::SOUND_BGVOL, SoundManager::DEFAULT_MUSIC_VOLUME);
}
float SavedEffects() {
    return SaveHandler::GetSystemData<float>(SoundManager::SOUND_EFFVOL, SoundManager::DEFAULT_EFFECT_VOLUME);
}
// Changes the live sound at once and stores both volumes, so a caller that switches one passes the
// other's saved value back unchanged. Without a sound manager only the saved values change.
void SaveVolumes(float music, float effects) {
    if (SoundManager* sm = SoundManager::Instance()) {
        sm->SetBackgroundMusicVolume(music);
        sm->SetEffectSoundVolume(effects);
    }
    SaveHandler::SetSystemData<float>(SoundManager::SOUND_BGVOL, music, true);
    SaveHandler::SetSystemData<float>(SoundManager::SOUND_EFFVOL, effects, true);
}
void OnClick(const Ref<Button>& b, Component& owner, void (SettingPanelController::*fn)()) {
    Button* button = b.Get();
    if (!button) return;
    // The cast holds only because callers pass a SettingPanelController as owner; a helper for
    // another component type would need its own cast.
    Ref<SettingPanelController> self(static_cast<SettingPanelController*>(&owner));
    button->OnClick()
        .Subscribe([self, fn](rx::Unit) {
            if (auto* p = self.Get()) (p->*fn)();
        })
        .AddTo(owner);
}
}  // namespace

void SettingPanelController::OnCreate() {
    OnClick(MusicBtn, *this, &SettingPanelController::ToggleMusic);
    OnClick(SFXBtn, *this, &SettingPanelController::ToggleEffects);
    OnClick(VibrateBtn, *this, &SettingPanelController::ToggleVibration);
    Ref<SettingPanelController> self(this);
    GameLanguageManager::OnLanguageChange()
        .Subscribe([self](rx::Unit) {
            if (auto* p = self.Get()) p->ShowLanguage();
        })
        .AddTo(*this);
}

void SettingPanelController::OnStart() {
    Owner().SetActive(false);
    ShowMarks();
    ShowLanguage();
}

void SettingPanelController::ShowMarks() {
    // Comparing a float with exactly 0 works because switching off stores exactly 0; any other
    // volume counts as on.
    Show(MusicClose, SavedMusic() == 0);
    Show(SFXClose, SavedEffects() == 0);
    Show(VibrateClose, VibrateController::IsVibrateClose());
}

void SettingPanelController::ShowLanguage() {
    // An index with no mark of its own leaves them all hidden. With index 2 only the third mark is
    // shown.
    auto current = static_cast<size_t>(GameLanguageManager::CurrentLanguage());
    for (size_t i = 0; i < LanguageMarks.size(); ++i) Show(LanguageMarks[i], i == current);
}

// The mark is flipped first and then read back. If it was hidden, it is now shown and 0 is saved;
// if it was shown, 0.8 is saved, whatever the volume was before it was switched off.
void SettingPanelController::ToggleMusic() {
    Show(MusicClose, !Shown(MusicClose));
    SaveVolumes(Shown(MusicClose) ? 0.0f : MUSIC_ON_VOLUME, SavedEffects());
}

void SettingPanelController::ToggleEffects() {
    Show(SFXClose, !Shown(SFXClose));
    SaveVolumes(SavedMusic(), Shown(SFXClose) ? 0.0f : EFFECT_ON_VOLUME);
}

void SettingPanelController::ToggleVibration() {
    Show(VibrateClose, !Shown(VibrateClose));
    VibrateController::SetIsVibrateClose(Shown(VibrateClose));
    // The switch is kept even if the game is closed right after.
    SaveHandler::ApplyChangesToDatabase();
}

void QuitThisGame::Update() {
    if (Input::Current().BackKeyDown()) VorkanSdk::VorkanSdkController::Exit();
}

void MoreGameControl::OnStart() {
    (void)VorkanSdk::VorkanConfigSdkController::GetBool("more");  // the first answer may be stale
    Ref<MoreGameControl> self(this);
    // The entry stays as authored until the next frame, and the object may be gone by then, hence
    // the Ref.
    RunNextFrame([self] {
        MoreGameControl* p = self.Get();
        if (!p) return;
        bool on = VorkanSdk::VorkanConfigSdkController::GetBool("more");
        p->Owner().SetActive(on);
        if (!on) return;
        if (Button* b = p->GetComponent<Button>())
            b->OnClick().Subscribe([](rx::Unit) { VorkanSdk::VorkanSdkController::MoreGame(); }).AddTo(*p);
    });
}

void RegisterSettingTypes(TypeRegistry& reg) {
    // These names tie the authored data to the members, so a rename has to be made on both sides.
    reg.AddComponent<SettingPanelController>("SettingPanelController", {
        Field("MusicBtn", &SettingPanelController::MusicBtn),
        Field("SFXBtn", &SettingPanelController::SFXBtn),
        Field("VibrateBtn", &SettingPanelController::VibrateBtn),
        Field("MusicClose", &SettingPanelController::MusicClose),
        Field("SFXClose", &SettingPanelController::SFXClose),
        Field("VibrateClose", &SettingPanelController::VibrateClose),
        Field("LanguageMarks", &SettingPanelController::LanguageMarks),
    });
    reg.AddComponent<QuitThisGame>("QuitThisGame", {});
    reg.AddComponent<MoreGameControl>("MoreGameControl", {});
}

}  // namespace pelomir
