#pragma once
// A one-line text entry. Pressing it takes the keyboard focus (system text input with
// IME composition shown at the caret); pressing elsewhere, Enter or Escape ends the
// edit. It draws the caret; the text and placeholder are child objects.
#include <string>

#include "platform/core/Signal.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace pelomir::platform {

class Text;

class InputField : public Graphic, public SelectHandler {
public:
    InputField() { RaycastTarget = false; }

    Ref<Text> TextComponent;
    Ref<SceneObject> Placeholder;
    std::string Value;  // "Text" in templates
    int CharacterLimit = 0;  // code points; 0 = none
    bool Interactable = true;
    Color CaretColor{0.169f, 0.169f, 0.169f, 1};
    float CaretWidth = 3;

    bool Focused() const { return focused_; }
    // Composition text of the IME not yet committed.
    const std::string& Composition() const { return composition_; }
    size_t Caret() const { return caret_; }  // in code points
    void SetValue(std::string v);

    Signal<const std::string&>& ValueChanged() { return valueChanged_; }
    Signal<const std::string&>& EndEdit() { return endEdit_; }

    void Select() override;
    void Deselect() override;
    void Populate(DrawContext& ctx, const GraphicState& s) override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Apply();
    void Stop();
    Signal<const std::string&> valueChanged_;
    Signal<const std::string&> endEdit_;
    std::string composition_;
    size_t caret_ = 0;
    bool focused_ = false;
    float blink_ = 0;
};

}  // namespace pelomir::platform
