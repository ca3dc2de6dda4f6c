/*
 * Draws labels and plain shapes in a graphic's rectangle. A label gathers its settings, lays its
 * text out and keeps the result until something it depends on changes; drawing then only recolours
 * a copy of the runs. A shape builds its outline in own space, maps it to the screen and fills it.
 * Its hit test follows ellipses, circles and polygons and otherwise takes the whole rectangle.
 */
#include "platform/ui/Text.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/render/ShapeRenderer.h"

namespace pelomir::platform {

// Decides whether a kept layout still fits, so a setting that affects the layout has to be
// compared here too, or a change to it would go unseen.
static bool SameSettings(const TextSettings& a, const TextSettings& b) {
    return a.font == b.font && a.fontSize == b.fontSize && a.weight == b.weight && a.alignment == b.alignment &&
           a.wrap == b.wrap && a.lineSpacing == b.lineSpacing && a.bestFit == b.bestFit && a.minSize == b.minSize &&
           a.maxSize == b.maxSize && a.richText == b.richText && a.color == b.color;
}

TextSettings Text::Settings() const {
    TextSettings s;
    s.font = Font;
    s.fontSize = FontSize;
    s.weight = Style;
    s.color = Tint;  // colour tags replace it for their spans
    s.alignment = Alignment;
    s.wrap = Wrap;
    s.lineSpacing = LineSpacing;
    s.bestFit = BestFit;
    s.minSize = MinSize;
    s.maxSize = MaxSize;
    s.richText = Rich();
    return s;
}

const TextLayoutResult& Text::Layout(FontLibrary& fonts, float width, float height) {
    TextSettings s = Settings();
    // The kept sizes start at -1, so the first call lays out. A failed layout is kept as well and
    // is retried only after a change.
    if (laidW_ != width || laidH_ != height || laidText_ != Value || !SameSettings(s, laidSettings_)) {
        layout_ = LayoutText(fonts, s, Value, width, height);
        laidText_ = Value;
        laidSettings_ = s;
        laidW_ = width;
        laidH_ = height;
    }
    return layout_;
}

Vec2 Text::PreferredSize(FontLibrary& fonts) {
    TextSettings s = Settings();
    s.wrap = false;
    s.bestFit = false;
    auto r = LayoutText(fonts, s, Value, 1e6f, 1e6f);
    return {r.width, r.height};
}

void Text::Populate(DrawContext& ctx, const GraphicState& s) {
    const TextLayoutResult& l = Layout(ctx.fonts, s.rect.w, s.rect.h);
    if (!l.error.empty()) {
        if (!reported_) LogError("ui", "{}: {}", Owner().Path(), l.error);
        reported_ = true;
        // A missing font shows as a magenta bar where the text would be.
        Vec2 pts[4] = {s.toScreen.Apply({s.rect.x, s.rect.y + s.rect.h}), s.toScreen.Apply({s.rect.x + s.rect.w, s.rect.y + s.rect.h}),
                       s.toScreen.Apply({s.rect.x + s.rect.w, s.rect.y}), s.toScreen.Apply({s.rect.x, s.rect.y})};
        ctx.Fill(DrawList::CANVAS, s.order, this, pts, PLACEHOLDER_COLOR);
    }
    // Tint is already in the runs through Settings, so only the state tint and the fade are
    // applied: run alpha 0.8 with state alpha 1 and fade 0.5 becomes 0.4.
    Color tint = StateTint;
    tint.a *= s.alpha;
    // Runs carry their colour (the text's or a tag's); button states and fades multiply in.
    TextLayoutResult tinted;
    // The kept layout must stay untinted, or the fade would be multiplied in again at each draw.
    tinted.runs.reserve(l.runs.size());
    for (const TextRun& r : l.runs) {
        TextRun t = r;
        t.color = {r.color.r * tint.r, r.color.g * tint.g, r.color.b * tint.b, r.color.a * tint.a};
        tinted.runs.push_back(std::move(t));
    }
    ctx.Text(DrawList::CANVAS, s.order, this, tinted, TopLeftSpace(s), 1.0f);
}

void UIShape::Populate(DrawContext& ctx, const GraphicState& s) {
    Color c = DrawColor(s.alpha);
    float ppu = std::sqrt(std::fabs(s.toScreen.Determinant()));
    std::vector<Vec2> pts;
    const RectF& r = s.rect;
    Vec2 centre{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    switch (Shape) {
        case ShapeKind::Line:
            for (size_t i = 0; i + 1 < Points.size(); ++i)
                ctx.Line(DrawList::CANVAS, s.order, this, s.toScreen.Apply(Points[i]), s.toScreen.Apply(Points[i + 1]),
                         LineWidth * ppu, c);
            return;
        case ShapeKind::Polygon:
            pts = Points;
            break;
        case ShapeKind::Circle:
            pts = ShapeOutline(Shape, centre, {std::min(r.w, r.h), std::min(r.w, r.h)}, Radius, ppu);
            break;
        default:
            pts = ShapeOutline(Shape, centre, {r.w, r.h}, Radius, ppu);
    }
    for (Vec2& p : pts) p = s.toScreen.Apply(p);
    ctx.Fill(DrawList::CANVAS, s.order, this, pts, c, Shape != ShapeKind::Polygon);
}

bool UIShape::HitTest(Vec2 p, const RectF& r) const {
    if (Shape == ShapeKind::Circle || Shape == ShapeKind::Ellipse) {
        Vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
        Vec2 rad = Shape == ShapeKind::Circle ? Vec2{std::min(r.w, r.h) * 0.5f, std::min(r.w, r.h) * 0.5f} : Vec2{r.w * 0.5f, r.h * 0.5f};
        if (rad.x <= 0 || rad.y <= 0) return false;
        // In a 200 by 100 ellipse, a point 50 right and 30 up from the centre gives 0.25 + 0.36 =
        // 0.61, so it is inside.
        float dx = (p.x - c.x) / rad.x, dy = (p.y - c.y) / rad.y;
        return dx * dx + dy * dy <= 1;
    }
    if (Shape == ShapeKind::Polygon && Points.size() >= 3) {
        bool inside = false;
        for (size_t i = 0, j = Points.size() - 1; i < Points.size(); j = i++) {
            const Vec2 &a = Points[i], &b = Points[j];
            // Counts the edges crossed to the right of the point: an odd number means inside, for
            // concave outlines too. Level edges fail the first test, so the division never meets
            // zero.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
        return inside;
    }
    return Contains(r, p);
}

}  // namespace pelomir::platform
