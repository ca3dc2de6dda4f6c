/*
 * Gives one object its share of the house look at the moment its UiStyleRole is created. Apply
 * works in two passes over the same role: the first colours an Image or UIShape and sets up a
 * Button, the second styles a Text. Each pass skips the roles that belong to the other, so a new
 * role needs a case in the pass that suits it and a name in the registration at the end. The style
 * comes from the settings asset, or from the defaults in the class when that fails to load.
 */
#include "ui/UiStyle.h"

#include "platform/core/Template.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace pelomir {

using namespace platform;

std::shared_ptr<const UiStyle> UiStyle::Current() {
    auto r = LoadSettingsAsset<UiStyle>(KEY);
    if (r) return *r;
    // Each role that is created asks for the style, so without this flag a missing asset would log
    // one warning per object.
    static bool reported = false;
    if (!reported) LogWarn("ui", "{}: {}; the built-in look is used", KEY, r.error());
    reported = true;
    // One shared fallback serves all callers; it is built only after a load has failed.
    static const auto fallback = std::make_shared<const UiStyle>();
    return fallback;
}

namespace {
// What a role asks of a shape. Apply fills it by position (fill, radius, shadow, raycast), so the
// order of the fields matters.
struct Look {
    Color fill{};
    float radius = 0;
    bool shadow = false;
    bool raycast = true;
};

// An Image is preferred, and a UIShape is looked at only when there is no Image. An object with
// neither is left alone.
void Fill(SceneObject& o, const Look& look, const UiStyle& s) {
    if (auto* img = o.GetComponent<Image>()) {
        img->Tint = look.fill;
        img->CornerRadius = look.radius;
        img->RaycastTarget = look.raycast;
        // A role without a shadow does not remove one: the image keeps its authored shadow
        // settings.
        if (look.shadow) {
            img->ShadowColor = s.shadow;
            img->ShadowOffset = s.shadowOffset;
            img->ShadowSoftness = s.shadowSoftness;
        }
    } else if (auto* shape = o.GetComponent<UIShape>()) {
        shape->Tint = look.fill;
        // With radius 0 the authored kind of shape stays, so an accent glyph keeps its outline. An
        // Image, by contrast, has its corner radius overwritten even with 0.
        if (look.radius > 0) {
            shape->Shape = ShapeKind::RoundedRect;
            shape->Radius = look.radius;
        }
        shape->RaycastTarget = look.raycast;
    }
}

void Label(Text& t, int size, Color color, bool bold, const UiStyle& s) {
    t.FontSize = size;
    t.Tint = color;
    t.Style = bold ? FontWeight::Bold : FontWeight::Regular;
    t.LineSpacing = s.lineSpacing;
    // Longer languages shrink to fit their box rather than being cut off.
    t.BestFit = true;
    t.MaxSize = size;
    // Keeps the minimum from rising above the maximum: size 48 may shrink to 26, while a label set
    // to 20 stays at 20 instead of getting a minimum of 26.
    t.MinSize = std::min(size, s.smallSize);
    // A label takes no presses itself, so they reach the button it lies on.
    t.RaycastTarget = false;
}
}  // namespace

void UiStyleRole::Apply(const UiStyle& s) {
    SceneObject& o = Owner();
    using R = Role;
    // Shared by the four button roles, which differ only in their fill. An object without a Button
    // still gets the colour and corners.
    auto button = [&](Color fill) {
        Fill(o, {fill, s.buttonRadius, false, true}, s);
        if (auto* b = o.GetComponent<Button>()) {
            b->PressScale = s.pressScale;
            // Alpha stays 1, so a pressed button gets darker but not more transparent.
            b->PressedColor = {s.pressDarken, s.pressDarken, s.pressDarken, 1};
        }
    };
    switch (role) {
        case R::Backdrop: Fill(o, {s.backdrop, 0, false, true}, s); break;
        case R::Panel: Fill(o, {s.panel, s.panelRadius, true, true}, s); break;
        // A cream field under an input takes its presses: they focus the field.
        case R::Cream: Fill(o, {s.background, s.buttonRadius, false, o.GetComponent<InputField>() != nullptr}, s); break;
        case R::PrimaryButton: button(s.primary); break;
        case R::SecondaryButton: button(s.secondary); break;
        case R::QuietButton: button(s.quiet); break;
        case R::AccentButton: button(s.accent); break;
        // Accent and Success are decoration: they take no presses and keep square corners or their
        // authored shape.
        case R::Accent: Fill(o, {s.accent, 0, false, false}, s); break;
        case R::Success: Fill(o, {s.success, 0, false, false}, s); break;
        // Text roles end up here and go on to the second pass.
        default: break;
    }
    Text* t = o.GetComponent<Text>();
    if (!t) return;
    // The template's own size wins when it is above 0: a Title with fontSize 0 is 48, with
    // fontSize 30 it is 30. A negative value counts as 0.
    auto size = [&](int styleSize) { return fontSize > 0 ? static_cast<int>(fontSize) : styleSize; };
    switch (role) {
        case R::Title: Label(*t, size(s.titleSize), s.ink, true, s); break;
        case R::Question: Label(*t, size(s.questionSize), s.ink, false, s); break;
        case R::Body: Label(*t, size(s.bodySize), s.ink, false, s); break;
        case R::Small: Label(*t, size(s.smallSize), s.muted, false, s); break;
        case R::Muted: Label(*t, size(s.bodySize), s.muted, false, s); break;
        case R::ButtonLabel: Label(*t, size(s.buttonSize), Color::White(), true, s); break;
        case R::QuietLabel: Label(*t, size(s.buttonSize), s.ink, true, s); break;
        // A shape role leaves a Text on the same object untouched, including its wrapping.
        default: return;
    }
    t->Wrap = wrap;
}

// The look is applied once, at creation; code that changes role, fontSize or wrap later has to
// call Apply itself.
void UiStyleRole::OnCreate() { Apply(*UiStyle::Current()); }

void RegisterUiStyleTypes(TypeRegistry& reg) {
    using R = UiStyleRole::Role;
    // Templates name a role by these strings, so renaming one breaks the templates that use it.
    reg.AddEnum<R>("UiStyleRole.Role", {{"Backdrop", R::Backdrop},
                                        {"Panel", R::Panel},
                                        {"PrimaryButton", R::PrimaryButton},
                                        {"SecondaryButton", R::SecondaryButton},
                                        {"QuietButton", R::QuietButton},
                                        {"AccentButton", R::AccentButton},
                                        {"Title", R::Title},
                                        {"Question", R::Question},
                                        {"Body", R::Body},
                                        {"Small", R::Small},
                                        {"Muted", R::Muted},
                                        {"ButtonLabel", R::ButtonLabel},
                                        {"QuietLabel", R::QuietLabel},
                                        {"Accent", R::Accent},
                                        {"Success", R::Success},
                                        {"Cream", R::Cream}});
    reg.AddComponent<UiStyleRole>("UiStyleRole", {Field("role", &UiStyleRole::role), Field("fontSize", &UiStyleRole::fontSize),
                                                  Field("wrap", &UiStyleRole::wrap)});
    // A field added to UiStyle needs an entry here as well, or the asset cannot set it.
    reg.AddAsset<UiStyle>("UiStyle", {
        Field("background", &UiStyle::background),
        Field("panel", &UiStyle::panel),
        Field("shadow", &UiStyle::shadow),
        Field("backdrop", &UiStyle::backdrop),
        Field("ink", &UiStyle::ink),
        Field("muted", &UiStyle::muted),
        Field("primary", &UiStyle::primary),
        Field("secondary", &UiStyle::secondary),
        Field("accent", &UiStyle::accent),
        Field("success", &UiStyle::success),
        Field("wrong", &UiStyle::wrong),
        Field("quiet", &UiStyle::quiet),
        Field("panelRadius", &UiStyle::panelRadius),
        Field("shadowOffset", &UiStyle::shadowOffset),
        Field("shadowSoftness", &UiStyle::shadowSoftness),
        Field("buttonRadius", &UiStyle::buttonRadius),
        Field("buttonHeight", &UiStyle::buttonHeight),
        Field("titleSize", &UiStyle::titleSize),
        Field("questionSize", &UiStyle::questionSize),
        Field("buttonSize", &UiStyle::buttonSize),
        Field("bodySize", &UiStyle::bodySize),
        Field("smallSize", &UiStyle::smallSize),
        Field("lineSpacing", &UiStyle::lineSpacing),
        Field("pressScale", &UiStyle::pressScale),
        Field("pressDarken", &UiStyle::pressDarken),
    });
}

}  // namespace pelomir
