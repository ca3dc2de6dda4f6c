#pragma once
// Small pieces the in-game interface shares: button wiring tied to a component's life,
// click windows, natural sprite sizes.
#include <functional>
#include <limits>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {
class Button;
class Image;
class SceneObject;
}  // namespace pelomir::platform

namespace pelomir {

// Runs `fn` on every click of `button` while `owner` lives; nothing if the button is unset.
void OnClick(platform::Button* button, platform::Component& owner, std::function<void()> fn);

// Takes the first click in any window of `seconds` (unscaled time): a click inside the
// window of the last one taken is dropped.
class ClickWindow {
public:
    explicit ClickWindow(double seconds) : seconds_(seconds) {}
    bool Take();

private:
    double seconds_;
    double last_ = -std::numeric_limits<double>::infinity();
};

// Gives the image its sprite's natural size.
void SetNativeSize(platform::Image& image);
// Shows a picture in the frame the template gives it (the park's head pictures are
// drawn far larger than the bar's badge); without one the image is hidden rather than
// drawn as a blank block.
void ShowPicture(platform::Image& image, const std::string& sprite);

// Switches an object on or off when the reference is set.
void SetActive(const platform::Ref<platform::SceneObject>& o, bool active);

}  // namespace pelomir
