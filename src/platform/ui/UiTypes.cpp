/*
 * Tells the type registry which UI components, enums and records a template can use and which
 * member each field name sets. RegisterUiTypes makes the registrations; the helpers above it
 * supply the field lists that graphics share and the reader for the short "rect" form. Field names
 * are the template's vocabulary and can differ from the C++ members, as "Text" does from Value, so
 * renaming one here breaks the templates that use it.
 */
#include "platform/ui/UiTypes.h"

#include <nlohmann/json.hpp>

#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DeviceStrip.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Draggable.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace pelomir::platform {

namespace {

// "rect": { "anchorMin", "anchorMax", "pivot", "position", "size" } -> RectTransform.
// Keys not given keep their value, so an instance can override only its position.
Result<void> ReadRect(SceneObject& o, const Json& v, LoadContext& c) {
    if (!v.is_object()) return c.Error("expected \"rect\" to be an object");
    // An object may have the component already; then its values stay and the keys below override
    // them. A new one starts from the defaults, 100 by 100 and centred.
    auto* rt = o.GetComponent<RectTransform>();
    if (!rt) {
        rt = &o.AddComponent<RectTransform>();
        // The component is made here and not from a "RectTransform" entry, so its type name is set
        // by hand to the one registered below.
        TypeRegistry::SetTypeName(*rt, "RectTransform");
    }
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& k = it.key();
        // "position" and "size" are the anchored position and the size delta. With anchors at 0
        // and 1, a size of 0 therefore fills the parent and -40 makes the rectangle 40 smaller
        // than it.
        Vec2* target = k == "anchorMin"   ? &rt->AnchorMin
                       : k == "anchorMax" ? &rt->AnchorMax
                       : k == "pivot"     ? &rt->Pivot
                       : k == "position"  ? &rt->AnchoredPosition
                       : k == "size"      ? &rt->SizeDelta
                                          : nullptr;
        // The key is on the path while its value is read, so an error can name the place; an
        // unknown key is reported the same way.
        codec::PushPath(c, k);
        Result<void> r = target ? codec::ReadVec2(it.value(), *target, c)
                                : Result<void>(c.Error("unknown rect key (anchorMin, anchorMax, pivot, position, size)"));
        // Popped before the return, so the path stays balanced on failure too.
        codec::PopPath(c);
        if (!r) return r;
    }
    return {};
}

// Image, Text, RichText and UIShape start from this list, so a field added here reaches all four.
// "Color" sets the graphic's Tint.
std::vector<FieldInfo> GraphicFields() {
    return {Field("Color", &Graphic::Tint), Field("RaycastTarget", &Graphic::RaycastTarget)};
}

// RichText differs from Text only in its Rich override, so both register the same fields from one
// list. A new setting of Text has to be added here before a template can set it.
template <class T>
std::vector<FieldInfo> TextFields() {
    std::vector<FieldInfo> f = GraphicFields();
    std::vector<FieldInfo> more = {Field("Text", &T::Value),          KeyField("Font", &T::Font),
                                   Field("FontSize", &T::FontSize),   Field("FontStyle", &T::Style),
                                   Field("Alignment", &T::Alignment), Field("Wrap", &T::Wrap),
                                   Field("LineSpacing", &T::LineSpacing), Field("BestFit", &T::BestFit),
                                   Field("MinSize", &T::MinSize),     Field("MaxSize", &T::MaxSize)};
    f.insert(f.end(), more.begin(), more.end());
    return f;
}

}  // namespace

void RegisterUiTypes(TypeRegistry& reg) {
    RegisterRenderTypes(reg);
    // An object can give its rectangle in two ways: the "rect" key, read by ReadRect, or a
    // RectTransform component with the fields below. Both write the same five members.
    reg.AddObjectExtension("rect", ReadRect);
    reg.AddComponent<RectTransform>("RectTransform", {Field("AnchorMin", &RectTransform::AnchorMin),
                                                      Field("AnchorMax", &RectTransform::AnchorMax),
                                                      Field("Pivot", &RectTransform::Pivot),
                                                      Field("AnchoredPosition", &RectTransform::AnchoredPosition),
                                                      Field("SizeDelta", &RectTransform::SizeDelta)});
    reg.AddComponent<Canvas>("Canvas", {Field("SortingOrder", &Canvas::SortingOrder)});
    reg.AddComponent<CanvasScaler>("CanvasScaler", {Field("ReferenceResolution", &CanvasScaler::ReferenceResolution),
                                                    Field("Match", &CanvasScaler::Match)});
    reg.AddComponent<CanvasGroup>("CanvasGroup", {Field("Alpha", &CanvasGroup::Alpha),
                                                  Field("Interactable", &CanvasGroup::Interactable),
                                                  Field("BlocksRaycasts", &CanvasGroup::BlocksRaycasts),
                                                  Field("IgnoreParentGroups", &CanvasGroup::IgnoreParentGroups)});
    reg.AddComponent<Mask>("Mask", {Field("ShowMaskGraphic", &Mask::ShowMaskGraphic)});

    // The strings are what a template writes. An enumerator added to ImageType or FillMethod needs
    // its pair here to be usable by name.
    reg.AddEnum<ImageType>("ImageType", {{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Filled", ImageType::Filled}});
    reg.AddEnum<FillMethod>("FillMethod", {{"Horizontal", FillMethod::Horizontal},
                                           {"Vertical", FillMethod::Vertical},
                                           {"Radial90", FillMethod::Radial90},
                                           {"Radial180", FillMethod::Radial180},
                                           {"Radial360", FillMethod::Radial360}});
    reg.AddRecord<SliceBorder>("SliceBorder", {Field("Left", &SliceBorder::Left), Field("Right", &SliceBorder::Right),
                                               Field("Top", &SliceBorder::Top), Field("Bottom", &SliceBorder::Bottom)});
    std::vector<FieldInfo> image = GraphicFields();
    // The temporary vector lives until the loop ends, so its elements can be moved out instead of
    // copied. "FillMethod" sets the member Method.
    for (auto& f : std::vector<FieldInfo>{KeyField("Sprite", &Image::Sprite), Field("Type", &Image::Type),
                                          Field("FillMethod", &Image::Method), Field("FillOrigin", &Image::FillOrigin),
                                          Field("FillAmount", &Image::FillAmount), Field("FillClockwise", &Image::FillClockwise),
                                          Field("Border", &Image::Border), Field("CornerRadius", &Image::CornerRadius),
                                          Field("ShadowColor", &Image::ShadowColor), Field("ShadowOffset", &Image::ShadowOffset),
                                          Field("ShadowSoftness", &Image::ShadowSoftness),
                                          Field("AlphaHitTestMinimumThreshold", &Image::AlphaHitTestMinimumThreshold)})
        image.push_back(std::move(f));
    reg.AddComponent<Image>("Image", std::move(image));
    reg.AddComponent<Text>("Text", TextFields<Text>());
    reg.AddComponent<RichText>("RichText", TextFields<RichText>());
    // Built like the image list. When drawing, Points is read for lines and polygons, LineWidth
    // for lines, and Radius is passed on for the other shapes.
    std::vector<FieldInfo> shape = GraphicFields();
    for (auto& f : std::vector<FieldInfo>{Field("Shape", &UIShape::Shape), Field("Radius", &UIShape::Radius),
                                          Field("Points", &UIShape::Points), Field("LineWidth", &UIShape::LineWidth)})
        shape.push_back(std::move(f));
    reg.AddComponent<UIShape>("UIShape", std::move(shape));

    reg.AddComponent<Button>("Button", {Field("Interactable", &Button::Interactable),
                                        Field("TargetGraphic", &Button::TargetGraphic),
                                        Field("NormalColor", &Button::NormalColor),
                                        Field("PressedColor", &Button::PressedColor),
                                        Field("DisabledColor", &Button::DisabledColor),
                                        Field("PressScale", &Button::PressScale),
                                        Field("PressSeconds", &Button::PressSeconds)});
    // A field works on the member itself, so "Text" fills Value without a call to SetValue.
    // TextComponent and Placeholder are references to other objects, not values of the input
    // field.
    reg.AddComponent<InputField>("InputField", {Field("TextComponent", &InputField::TextComponent),
                                                Field("Placeholder", &InputField::Placeholder),
                                                Field("Text", &InputField::Value),
                                                Field("CharacterLimit", &InputField::CharacterLimit),
                                                Field("Interactable", &InputField::Interactable),
                                                Field("CaretColor", &InputField::CaretColor)});
    reg.AddComponent<Draggable>("Draggable", {});
    reg.AddComponent<DeviceStrip>("DeviceStrip", {Field("Panel", &DeviceStrip::Panel), Field("Label", &DeviceStrip::Label)});
    // Loading writes ItemCount without calling SetItemCount, so that step makes no cells; OnStart
    // makes the first ones. A cell binder is code and has no field here, but CellLabelFormat lets
    // a template number the cells without one.
    reg.AddComponent<ScrollView>("ScrollView", {Field("CellTemplate", &ScrollView::CellTemplate),
                                                Field("Content", &ScrollView::Content),
                                                Field("ItemCount", &ScrollView::ItemCount),
                                                Field("CellExtent", &ScrollView::CellExtent),
                                                Field("Spacing", &ScrollView::Spacing),
                                                Field("Vertical", &ScrollView::Vertical),
                                                Field("Paged", &ScrollView::Paged),
                                                Field("SnapSeconds", &ScrollView::SnapSeconds),
                                                Field("Inertia", &ScrollView::Inertia),
                                                Field("DecelerationRate", &ScrollView::DecelerationRate),
                                                Field("CellLabelFormat", &ScrollView::CellLabelFormat)});
}

}  // namespace pelomir::platform
