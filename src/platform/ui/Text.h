#pragma once
// A label in the rectangle: Noto Sans CJK by default, size, colour (the graphic's
// Tint), alignment, wrapping, line spacing and best fit. RichText adds colour, size
// and bold tags. The layout is kept until the text, a setting or the size changes.
#include <string>

#include "platform/render/ShapeRenderer.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Graphic.h"

namespace pelomir::platform {

class Text : public Graphic {
public:
    Text() { Tint = {0.169f, 0.169f, 0.169f, 1}; }  // ink

    std::string Value;  // "Text" in templates
    std::string Font;   // content key; empty = the default face
    int FontSize = 32;
    FontWeight Style = FontWeight::Regular;
    TextAnchor Alignment = TextAnchor::UpperLeft;
    bool Wrap = true;
    float LineSpacing = 1.3f;
    bool BestFit = false;
    int MinSize = 10;
    int MaxSize = 0;  // 0 = FontSize

    void SetText(std::string v) { Value = std::move(v); }
    const std::string& GetText() const { return Value; }

    void Populate(DrawContext& ctx, const GraphicState& s) override;
    // The layout for the current rectangle (laid out on demand).
    const TextLayoutResult& Layout(FontLibrary& fonts, float width, float height);
    // Preferred width and height of the text on one line.
    Vec2 PreferredSize(FontLibrary& fonts);

protected:
    virtual bool Rich() const { return false; }

private:
    TextSettings Settings() const;
    TextLayoutResult layout_;
    std::string laidText_;
    TextSettings laidSettings_;
    float laidW_ = -1, laidH_ = -1;
    bool reported_ = false;
};

class RichText : public Text {
protected:
    bool Rich() const override { return true; }
};

// A solid shape filling the rectangle (rect, rounded rect, ellipse; circle inscribed),
// or a polygon/polyline in own pixels around the pivot.
class UIShape : public Graphic {
public:
    ShapeKind Shape = ShapeKind::RoundedRect;
    float Radius = 24;
    std::vector<Vec2> Points;
    float LineWidth = 4;

    void Populate(DrawContext& ctx, const GraphicState& s) override;
    bool HitTest(Vec2 local, const RectF& rect) const override;
};

}  // namespace pelomir::platform
