#pragma once
// The settings panel: music, effects and vibration switches (each with a mark shown
// while it is off), the language choice (a mark on the current language) and whatever
// else the template puts on it (the redemption entry). The screen's authored events
// open it; it hides itself on its first frame. Also the back key and the more-games
// entry, which sit on the screens beside it.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {
class Button;
class SceneObject;
class TypeRegistry;
}  // namespace pelomir::platform

namespace pelomir {

class SettingPanelController : public platform::Component {
public:
    static constexpr float MUSIC_ON_VOLUME = 0.8f;
    static constexpr float EFFECT_ON_VOLUME = 1.0f;

    platform::Ref<platform::Button> MusicBtn, SFXBtn, VibrateBtn;
    platform::Ref<platform::SceneObject> MusicClose, SFXClose, VibrateClose;
    // One mark per language, in the order of SupportedLanguage; the current one is shown.
    std::vector<platform::Ref<platform::SceneObject>> LanguageMarks;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void ShowMarks();
    void ShowLanguage();
    void ToggleMusic();
    void ToggleEffects();
    void ToggleVibration();
};

// The phone's back key (Escape on the desktop): asks the SDK to exit, which may show
// its own confirmation first.
class QuitThisGame : public platform::Component {
protected:
    void Update() override;
};

// The more-games entry: shown only when the remote switch "more" is on, and only then
// does its button open the SDK's page.
class MoreGameControl : public platform::Component {
protected:
    void OnStart() override;
};

void RegisterSettingTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
