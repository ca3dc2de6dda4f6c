#pragma once
// The in-game top bar: keys, the player's head, title and IQ progress, the chest
// gauge, and six buttons that report to analytics and raise the in-game events.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "ui/ingame/IngameCommon.h"

namespace pelomir::platform {
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace pelomir::platform

namespace pelomir {

class InGameUiScript : public platform::Component {
public:
    platform::Ref<platform::Button> RetrunButton, ResetButton, TipButton, SkipButton, HeadButton, AddKeyButton;
    platform::Ref<platform::SceneObject> HangupSceneEntrance;  // no behaviour of its own
    platform::Ref<platform::Text> KeyCountText, TitleText;
    platform::Ref<platform::Image> imgHead, imgIQProgress, TreasureProgress;

    static constexpr double SKIP_WINDOW_SECONDS = 2.0;

    // Whether the level being played can be skipped: main-line levels except the
    // seventh (where the park opens).
    static bool CanSkipCurrentLevel();
    // Whether the level on screen answers a reset itself (a ResetSetup in it).
    static bool LevelHasResetNodes();

    void RefreshKeys();
    void RefreshHead();
    void RefreshTreasure();

protected:
    void OnStart() override;

private:
    ClickWindow skipWindow_{SKIP_WINDOW_SECONDS};
};

}  // namespace pelomir
