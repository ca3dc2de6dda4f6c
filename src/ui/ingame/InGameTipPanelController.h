#pragma once
// The hint panel: one key per hint, or a rewarded video when the player has none.
// It sits low on the screen, so the level's question stays readable, and closes with
// its own button.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {
class SceneObject;
class Text;
}  // namespace pelomir::platform

namespace pelomir {

class InGameTipPanelController : public platform::Component {
public:
    platform::Ref<platform::Text> TipText;
    // The panel itself (with its PanelAnimationController), hidden until a hint shows.
    platform::Ref<platform::SceneObject> Panel;

    // Puts the hint in TipText; with 1, spends one key; then shows the panel.
    void ShowTip(int32_t KeyCountChange);

    // Open, opening or closing: a second tap on the hint button meanwhile buys nothing.
    bool IsShowing() const;

protected:
    void OnCreate() override;

private:
    void OnTipButton();
};

}  // namespace pelomir
