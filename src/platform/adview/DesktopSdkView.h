#pragma once
// Draws the desktop SDK simulation over the game: the full-screen advert (countdown,
// close and skip buttons, blocking the game below), the banner strip and the native
// advert panel (a click on it is the native advert's click). It only reads the
// simulation's state each frame and forwards the buttons.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {

class SceneObject;
class Text;
class Button;
class DesktopSdk;

class DesktopSdkView : public Component {
public:
    // Makes the view's canvas (drawn above every other canvas), kept across scenes.
    static DesktopSdkView& Create();

    // For tests and scripts: what the player sees.
    bool OverlayShown() const;
    std::string CountdownText() const;
    bool CloseEnabled() const;
    void PressClose();
    void PressSkip();
    bool BannerShown() const;
    bool NativeShown() const;
    void PressNative();
    // Native Android views the game placed, drawn as labelled rectangles.
    size_t AndroidViewsShown() const;

protected:
    void OnCreate() override;
    void Update() override;

private:
    void Build();
    void SyncAndroidViews();
    Ref<SceneObject> overlay_, banner_, native_, androidViews_;
    Ref<Text> title_, countdown_, bannerText_, nativeText_;
    Ref<Button> close_, skip_, nativeButton_;
};

}  // namespace pelomir::platform
