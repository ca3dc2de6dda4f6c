/*
 * Edits a line of text while its object is selected. Select opens a text input session, Update
 * turns the session's events into changes of Value and the caret, and Deselect closes it and
 * reports the end of editing. Changes to Value go through SetValue, and Apply copies the result to
 * the Text component and the placeholder. The caret counts code points, so it is turned into a
 * byte offset through Offsets wherever the string is cut.
 */
#include "platform/ui/InputField.h"

#include <cmath>

#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/render/TextInput.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace pelomir::platform {

namespace {
// Byte offsets of code points.
std::vector<size_t> Offsets(const std::string& s) {
    // One entry per code point plus the end, so the index n after the last character is valid:
    // "aé" gives 0, 1, 3 and an empty string gives 0.
    std::vector<size_t> out;
    size_t i = 0;
    while (i < s.size()) {
        out.push_back(i);
        NextCodePoint(s, i);
    }
    out.push_back(s.size());
    return out;
}
size_t CodePoints(const std::string& s) { return Offsets(s).size() - 1; }
}  // namespace

void InputField::SetValue(std::string v) {
    if (CharacterLimit > 0 && CodePoints(v) > static_cast<size_t>(CharacterLimit))
        v = v.substr(0, Offsets(v)[static_cast<size_t>(CharacterLimit)]);
    // An unchanged value emits nothing. Otherwise the caret is pulled inside the new text and the
    // display refreshed before listeners are told.
    if (v == Value) return;
    Value = std::move(v);
    caret_ = std::min(caret_, CodePoints(Value));
    Apply();
    valueChanged_.Emit(Value);
}

void InputField::Select() {
    if (!Interactable || !Canvas::GroupsAllowInteraction(Owner()) || focused_) return;
    focused_ = true;
    caret_ = CodePoints(Value);
    composition_.clear();
    blink_ = 0;
    RectF area{};
    if (auto* rt = GetComponent<RectTransform>()) area = rt->ScreenBounds();
    TextInput::Current().Begin(this, area);
    Input::Current().SetTextInputFocus(true);
    Apply();
}

// Closes the session without emitting endEdit_. The focus check keeps a field that was not being
// edited from switching off the input's text focus while another field has it.
void InputField::Stop() {
    if (!focused_) return;
    focused_ = false;
    composition_.clear();
    TextInput::Current().End(this);
    Input::Current().SetTextInputFocus(false);
    Apply();
}

void InputField::Deselect() {
    if (!focused_) return;
    Stop();
    endEdit_.Emit(Value);
}

void InputField::OnDisable() {
    Stop();
    // Stop has already dropped the focus, so the Deselect this triggers returns at once and
    // disabling a field emits no endEdit_. Find is used so that no event system is created here.
    if (auto* es = Context::Current().Find<EventSystem>(); es && es->Selected() == &Owner()) es->SetSelected(nullptr);
}

void InputField::Apply() {
    if (Text* t = TextComponent.Get()) {
        std::string shown = Value;
        // Unfinished composition text is only displayed, not stored: "ab" with the caret at 1 and
        // composition "x" shows "axb" while Value stays "ab".
        if (!composition_.empty()) shown.insert(Offsets(Value)[std::min(caret_, CodePoints(Value))], composition_);
        t->Value = shown;
    }
    if (SceneObject* p = Placeholder.Get()) p->SetActive(Value.empty() && composition_.empty());
}

void InputField::Update() {
    blink_ += Time::Current().UnscaledDeltaTime();
    if (!focused_) return;
    using K = TextInput::Event::Kind;
    bool ended = false;
    for (auto& e : TextInput::Current().Take()) {
        // Worked out afresh for each event, since the one before may have changed Value.
        auto offs = Offsets(Value);
        size_t n = offs.size() - 1;
        caret_ = std::min(caret_, n);
        switch (e.kind) {
            case K::Commit: {
                composition_.clear();
                std::string add = e.text;
                if (CharacterLimit > 0) {
                    // With a limit of 5 and 3 characters present there is room for 2, so a commit
                    // of "abcd" adds "ab".
                    size_t room = n >= static_cast<size_t>(CharacterLimit) ? 0 : static_cast<size_t>(CharacterLimit) - n;
                    auto ao = Offsets(add);
                    if (ao.size() - 1 > room) add = add.substr(0, ao[room]);
                }
                std::string v = Value;
                v.insert(offs[caret_], add);
                // Moved before SetValue, which clamps it and calls listeners; a listener that
                // shortens the text would otherwise leave the caret past its end.
                caret_ += CodePoints(add);
                SetValue(v);
                break;
            }
            case K::Composition:
                composition_ = e.text;
                break;
            case K::Backspace:
                if (caret_ > 0) {
                    std::string v = Value;
                    // Removes all bytes of the code point before the caret, not just one.
                    v.erase(offs[caret_ - 1], offs[caret_] - offs[caret_ - 1]);
                    --caret_;
                    SetValue(v);
                }
                break;
            case K::Delete:
                if (caret_ < n) {
                    std::string v = Value;
                    v.erase(offs[caret_], offs[caret_ + 1] - offs[caret_]);
                    SetValue(v);
                }
                break;
            case K::Left: caret_ = caret_ > 0 ? caret_ - 1 : 0; break;
            case K::Right: caret_ = std::min(n, caret_ + 1); break;
            case K::Home: caret_ = 0; break;
            case K::End: caret_ = n; break;
            case K::Submit:
            case K::Cancel: ended = true; break;
        }
        blink_ = 0;
    }
    // Needed even without an edit, because composition changes do not pass through SetValue.
    Apply();
    if (ended) {
        // Goes through the event system when it holds this field, which then calls Deselect.
        // Calling Deselect alone would leave the field selected, and a new tap on it would not
        // start editing again.
        if (auto* es = Context::Current().Find<EventSystem>(); es && es->Selected() == &Owner())
            es->SetSelected(nullptr);
        else
            Deselect();
    }
}

void InputField::Populate(DrawContext& ctx, const GraphicState& s) {
    Text* t = TextComponent.Get();
    // The caret shows for the first half of each 1.06 second cycle; Update resets blink_ on every
    // event, so it stays visible while typing.
    if (!focused_ || !t || std::fmod(blink_, 1.06f) > 0.53f) return;
    auto* trt = t->GetComponent<RectTransform>();
    if (!trt) return;
    RectF r = trt->Rect();
    const auto& layout = t->Layout(ctx.fonts, r.w, r.h);
    auto font = ctx.fonts.Get(t->Font, t->Style, t->FontSize);
    if (!font) return;
    std::string prefix = Value.substr(0, Offsets(Value)[std::min(caret_, CodePoints(Value))]) + composition_;
    float lineX = layout.runs.empty() ? 0 : layout.runs.front().x;
    if (layout.runs.empty()) {
        // With no run to start from, the alignment's column gives the position: 0 left, 1 centre,
        // 2 right.
        int col = static_cast<int>(t->Alignment) % 3;
        lineX = col == 0 ? 0 : col == 1 ? r.w * 0.5f : r.w;
    }
    float x = lineX + static_cast<float>(ctx.fonts.Measure(*font, prefix));
    float h = static_cast<float>(t->FontSize) * 1.2f;
    int row = static_cast<int>(t->Alignment) / 3;
    // With FontSize 20 the caret is 24 high; in a rectangle 40 high the middle row puts its top at
    // 8.
    float top = row == 0 ? 0 : row == 1 ? (r.h - h) * 0.5f : r.h - h;
    // Uses the text's own transform, not the field's, with y flipped to run down from the top left
    // as the layout does.
    Affine2 m = trt->LocalToScreen() * Affine2{1, 0, 0, -1, r.x, r.y + r.h};
    Color c = CaretColor;
    c.a *= s.alpha;
    const Vec2 pts[4] = {m.Apply({x, top}), m.Apply({x + CaretWidth, top}), m.Apply({x + CaretWidth, top + h}),
                         m.Apply({x, top + h})};
    ctx.list.Add(DrawList::CANVAS, s.order, 0, this).AddConvex(pts, c, false);
}

}  // namespace pelomir::platform
