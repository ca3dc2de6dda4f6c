#pragma once
// Small pieces that open the shared panels from a button of any screen, and the
// preview screen of the panels (templates/examples/panels).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {
class Text;
class TypeRegistry;
}  // namespace pelomir::platform

namespace pelomir {

// On its button's click: the video shop (ShowShopPanel), a key offer of `keys`
// (GameManager::ShowGetKeyPanel), the sign-in calendar (OnSignupButtonClick) or the
// notice `notice`.
class PanelOpener : public platform::Component {
public:
    enum class Opens : int32_t { Shop, KeyOffer, SignIn, Notice };
    Opens open = Opens::Shop;
    int32_t keys = 2;
    std::string notice;

    void Open() const;

protected:
    void OnCreate() override;
};

// Hides its object when created: panels without a script of their own that must start
// closed, yet be created (and listening) with their screen.
class HideOnCreate : public platform::Component {
protected:
    void OnCreate() override;
};

// The panel preview: loads the profile and takes the clock snapshot when no screen
// flow has, and shows the key count.
class PanelPreview : public platform::Component {
public:
    platform::Ref<platform::Text> KeyCountText;

protected:
    void OnCreate() override;

private:
    void ShowKeys();
};

void RegisterPanelOpenerTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
