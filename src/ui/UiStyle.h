#pragma once
// The house look in one settings asset (content/settings/style.json): palette, type
// sizes and shapes. UiStyleRole gives an object of a template its part of that look,
// so a restyle is one edit of the asset.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"

namespace pelomir {

class UiStyle : public platform::SettingsAsset {
public:
    static constexpr const char* KEY = "settings/style";

    platform::Color background{1, 0.965f, 0.898f, 1};
    platform::Color panel = platform::Color::White();
    platform::Color shadow{0, 0, 0, 0.149f};
    platform::Color backdrop{0.1f, 0.08f, 0.05f, 0.55f};
    platform::Color ink{0.169f, 0.169f, 0.169f, 1};
    platform::Color muted{0.478f, 0.431f, 0.384f, 1};
    platform::Color primary{1, 0.541f, 0.239f, 1};
    platform::Color secondary{0.180f, 0.769f, 0.714f, 1};
    platform::Color accent{1, 0.824f, 0.247f, 1};
    platform::Color success{0.231f, 0.698f, 0.451f, 1};
    platform::Color wrong{0.910f, 0.282f, 0.333f, 1};
    platform::Color quiet{0.945f, 0.910f, 0.851f, 1};  // light buttons on white panels
    float panelRadius = 28;
    platform::Vec2 shadowOffset{0, -6};
    float shadowSoftness = 12;
    float buttonRadius = 24;
    float buttonHeight = 96;
    int titleSize = 48;
    int questionSize = 40;
    int buttonSize = 36;
    int bodySize = 32;
    int smallSize = 26;  // the smallest text anywhere
    float lineSpacing = 1.3f;
    float pressScale = 0.94f;
    float pressDarken = 0.92f;  // pressed colour multiplier: 8 % darker

    // The asset, or the built-in values when it cannot be loaded.
    static std::shared_ptr<const UiStyle> Current();
};

class UiStyleRole : public platform::Component {
public:
    enum class Role : int32_t {
        Backdrop,         // the shade behind a panel; catches taps that miss the panel
        Panel,            // white rounded card with a soft shadow
        PrimaryButton,    // orange, white label
        SecondaryButton,  // teal, white label
        QuietButton,      // light, ink label
        AccentButton,     // yellow (keys)
        Title,
        Question,
        Body,
        Small,
        Muted,
        ButtonLabel,      // white bold, on orange and teal
        QuietLabel,       // ink bold, on light buttons
        Accent,           // a yellow shape (key glyph, stamp)
        Success,
        Cream,            // a cream inset on a white panel
    };
    Role role = Role::Panel;
    int32_t fontSize = 0;  // a text role's size instead of the style's; 0 = the style's
    bool wrap = true;      // false: one line, shrunk to fit (names, numbers)

    // Applies the role to the Image, UIShape, Text and Button on this object.
    void Apply(const UiStyle& style);

protected:
    void OnCreate() override;
};

void RegisterUiStyleTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
