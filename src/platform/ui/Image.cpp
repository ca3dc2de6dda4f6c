/*
 * Draws an image's rectangle into the frame's draw list and decides whether a point hits it.
 * Populate lays down the shadow first, then takes one of four ways: a partial fill, a plain
 * colour, nine patches or a single stretched quad. The partial fill gets its outline from
 * FillPolygon, which works in a unit square with v up and leaves the angular methods to Radial and
 * RayToSquare; Populate then maps the points to the rectangle and on to the screen. HitTest works
 * without anything stored by Populate.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/render/SpriteAlpha.h"

namespace pelomir::platform {

namespace {

// Where the ray from c at angle a (degrees) leaves the unit square.
Vec2 RayToSquare(Vec2 c, float a) {
    float r = a * DEG2RAD;
    Vec2 d{std::cos(r), std::sin(r)};
    // Takes the shortest way to a side the ray is heading for. The 1e-6 limits matter at right
    // angles: the cosine of 90 degrees comes out as a tiny negative number, and from c = (0, 0)
    // the left side would then give t = 0 instead of the point (0, 1).
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (1 - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1 - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
    Vec2 p = c + d * t;
    return {std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f)};
}

// Builds a fan: the centre, the start ray's exit, the corners swept over in order, the end ray's
// exit. From (0.5, 0.5) with start -90 and sweep -180 that is (0.5, 0), (0, 0), (0, 1), (0.5, 1),
// the left half.
std::vector<Vec2> Radial(Vec2 c, float start, float sweep) {
    // sweep is signed: negative is clockwise (y up).
    std::vector<Vec2> pts{c, RayToSquare(c, start)};
    struct Corner {
        float rel;
        Vec2 p;
    };
    std::vector<Corner> corners;
    for (Vec2 k : {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}) {
        // A corner that is itself the centre has no angle and is already in the fan.
        if (Vec2::Distance(k, c) < 1e-6f) continue;
        float a = std::atan2(k.y - c.y, k.x - c.x) * RAD2DEG;
        float rel = sweep < 0 ? start - a : a - start;
        // Brings the angle swept to reach the corner into 0 to 360: with start -90 clockwise, the
        // corner at 135 gives -225, which becomes 135.
        rel = std::fmod(std::fmod(rel, 360.0f) + 360.0f, 360.0f);
        // Corners on the start or end ray are left out, since RayToSquare already supplies those
        // points.
        if (rel > 1e-4f && rel < std::fabs(sweep) - 1e-4f) corners.push_back({rel, k});
    }
    std::sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) { return a.rel < b.rel; });
    for (auto& k : corners) pts.push_back(k.p);
    pts.push_back(RayToSquare(c, start + sweep));
    return pts;
}

}  // namespace

std::vector<Vec2> FillPolygon(FillMethod method, int origin, float amount, bool clockwise) {
    amount = Clamp01(amount);
    if (amount <= 0) return {};
    // Keeps the origin inside the tables below: 0 to 1 for the straight methods, 0 to 3 for the
    // radial ones.
    origin = std::clamp(origin, 0, method == FillMethod::Horizontal || method == FillMethod::Vertical ? 1 : 3);
    switch (method) {
        case FillMethod::Horizontal:
            // With amount 0.25, origin 0 fills u from 0 to 0.25 and origin 1 fills from 0.75 to 1.
            return origin == 0 ? RectPoints({0, 0, amount, 1}) : RectPoints({1 - amount, 0, amount, 1});
        case FillMethod::Vertical:
            return origin == 0 ? RectPoints({0, 0, 1, amount}) : RectPoints({0, 1 - amount, 1, amount});
        case FillMethod::Radial90: {
            if (amount >= 1) return RectPoints({0, 0, 1, 1});
            static const Vec2 centres[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            // Angles at which a clockwise quarter turn about each corner begins; the other
            // direction begins at its far end, 90 less. Origin 0 clockwise at amount 0.5 goes from
            // 90 to 45 and gives the triangle (0, 0), (0, 1), (1, 1).
            static const float cwStart[4] = {90, 0, -90, 180};
            float start = clockwise ? cwStart[origin] : cwStart[origin] - 90;
            return Radial(centres[origin], start, (clockwise ? -90.0f : 90.0f) * amount);
        }
        case FillMethod::Radial180: {
            if (amount >= 1) return RectPoints({0, 0, 1, 1});
            // The centre is the middle of a side, and the half turn runs from one end of that side
            // to the other; anticlockwise starts 180 less.
            static const Vec2 centres[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            static const float cwStart[4] = {180, 90, 0, -90};
            float start = clockwise ? cwStart[origin] : cwStart[origin] - 180;
            return Radial(centres[origin], start, (clockwise ? -180.0f : 180.0f) * amount);
        }
        case FillMethod::Radial360: {
            if (amount >= 1) return RectPoints({0, 0, 1, 1});
            // Both directions start from the same ray here, so no shift is needed for
            // anticlockwise.
            static const float starts[4] = {-90, 0, 90, 180};
            return Radial({0.5f, 0.5f}, starts[origin], (clockwise ? -360.0f : 360.0f) * amount);
        }
    }
    return {};
}

void Image::Populate(DrawContext& ctx, const GraphicState& s) {
    Color color = DrawColor(s.alpha);
    const RectF& r = s.rect;
    auto toScreen = [&](Vec2 uv) { return s.toScreen.Apply({r.x + uv.x * r.w, r.y + uv.y * r.h}); };
    const int group = DrawList::CANVAS;

    const TextureInfo* tex = nullptr;
    bool missing = false;
    if (!Sprite.empty()) {
        tex = &ctx.textures.Sprite(Sprite);
        missing = tex->missing;
    }

    // A sprite that loaded casts no shadow; only a plain colour or a missing sprite's placeholder
    // does.
    if (ShadowColor.a > 0 && (!tex || missing)) {
        Color sc = ShadowColor;
        sc.a *= s.alpha;
        RectF sr{r.x + ShadowOffset.x, r.y + ShadowOffset.y, r.w, r.h};
        // Under an opaque panel only the rim of the shadow shows: drawing just that band
        // saves filling the whole panel twice (most of a software frame).
        float band = std::fabs(ShadowOffset.x) + std::fabs(ShadowOffset.y) + ShadowSoftness + 2;
        // With the default offset (0, -6) and softness 8 the band is 16 wide, so the panel must be
        // more than 32 on each side for a hollow to remain. A see-through panel needs the whole
        // shadow, as it shows beneath.
        bool opaque = color.a >= 0.999f && !tex && sr.w > 2 * band && sr.h > 2 * band;
        float radius = std::min(CornerRadius, std::min(sr.w, sr.h) * 0.5f);
        // The root of the determinant is the transform's average scale, so the number of segments
        // follows the corner's size on screen.
        int segs = ArcSegments(std::max(radius, 1.0f) * std::sqrt(std::fabs(s.toScreen.Determinant())), 90);
        auto pts = RoundedRectPoints(sr, std::max(radius, 0.02f), segs);
        for (Vec2& p : pts) p = s.toScreen.Apply(p);
        Mesh& m = ctx.list.Add(group, s.order, 0, this);
        if (opaque) {
            RectF in{sr.x + band, sr.y + band, sr.w - 2 * band, sr.h - 2 * band};
            auto inner = RoundedRectPoints(in, std::max(radius - band, 0.02f), segs);
            for (Vec2& p : inner) p = s.toScreen.Apply(p);
            m.AddBand(pts, inner, sc, ShadowSoftness);
        } else {
            m.AddConvex(pts, sc, true, ShadowSoftness);
        }
    }

    if (Type == ImageType::Filled) {
        auto poly = FillPolygon(Method, FillOrigin, FillAmount, FillClockwise);
        // Nothing filled means nothing more to draw, though the shadow above is already in the
        // list.
        if (poly.size() < 3) return;
        std::vector<Vec2> pts(poly.size());
        for (size_t i = 0; i < poly.size(); ++i) pts[i] = toScreen(poly[i]);
        if (tex && !missing) {
            std::vector<Vec2> uvs(poly.size());
            // The polygon has v up while texture rows run down, hence the flip: the top edge, v =
            // 1, reads texture v = 0.
            for (size_t i = 0; i < poly.size(); ++i) uvs[i] = {poly[i].x, 1 - poly[i].y};
            ctx.list.Add(group, s.order, tex->id, this).AddTexturedFan(pts, uvs, color);
        } else {
            ctx.Fill(group, s.order, this, pts, missing ? PLACEHOLDER_COLOR : color);
        }
        return;
    }

    if (!tex || missing) {
        Color c = missing ? PLACEHOLDER_COLOR : color;
        if (CornerRadius > 0 && !missing) {
            auto pts = RoundedRectPoints(r, CornerRadius, ArcSegments(CornerRadius * std::sqrt(std::fabs(s.toScreen.Determinant())), 90));
            for (Vec2& p : pts) p = s.toScreen.Apply(p);
            ctx.Fill(group, s.order, this, pts, c);
        } else {
            const Vec2 pts[4] = {toScreen({0, 1}), toScreen({1, 1}), toScreen({1, 0}), toScreen({0, 0})};
            // Axis-aligned rectangles need no fringe: their edges sit on pixel lines.
            ctx.list.Add(group, s.order, 0, this).AddConvex(pts, c, s.toScreen.b != 0 || s.toScreen.c != 0);
        }
        return;
    }

    // With all borders at 0 a sliced image falls through to the stretched quad.
    if (Type == ImageType::Sliced && (Border.Left + Border.Right + Border.Top + Border.Bottom) > 0) {
        float tw = static_cast<float>(tex->w), th = static_cast<float>(tex->h);
        // Borders shrink together when the rectangle is smaller than they are.
        float sx = std::min(1.0f, r.w / std::max(1.0f, Border.Left + Border.Right));
        // The lower limit of 1 avoids dividing by zero when this axis has no border. Top and
        // Bottom of 20 in a height of 30 give 0.75, so each shrinks to 15 and the middle row
        // vanishes.
        float sy = std::min(1.0f, r.h / std::max(1.0f, Border.Top + Border.Bottom));
        const float xs[4] = {r.x, r.x + Border.Left * sx, r.x + r.w - Border.Right * sx, r.x + r.w};
        const float ys[4] = {r.y + r.h, r.y + r.h - Border.Top * sy, r.y + Border.Bottom * sy, r.y};  // top to bottom
        // Uses the unshrunk borders, so a squeezed edge still shows its whole strip of the sprite:
        // 16 pixels of a 64 pixel texture are 0.25.
        const float us[4] = {0, Border.Left / tw, 1 - Border.Right / tw, 1};
        const float vs[4] = {0, Border.Top / th, 1 - Border.Bottom / th, 1};
        Mesh& m = ctx.list.Add(group, s.order, tex->id, this);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                const Vec2 c[4] = {s.toScreen.Apply({xs[i], ys[j]}), s.toScreen.Apply({xs[i + 1], ys[j]}),
                                   s.toScreen.Apply({xs[i + 1], ys[j + 1]}), s.toScreen.Apply({xs[i], ys[j + 1]})};
                const Vec2 uv[4] = {{us[i], vs[j]}, {us[i + 1], vs[j]}, {us[i + 1], vs[j + 1]}, {us[i], vs[j + 1]}};
                m.AddQuad(c, uv, color);
            }
        return;
    }

    const Vec2 corners[4] = {toScreen({0, 1}), toScreen({1, 1}), toScreen({1, 0}), toScreen({0, 0})};
    static const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    ctx.Quad(group, s.order, this, tex->id, corners, uvs, color);
}

}  // namespace pelomir::platform

namespace pelomir::platform {

// The opacity test counts the authored Tint only, not StateTint or the canvas groups' alpha, so a
// button's colour transition does not change where it can be touched.
bool Image::HitTest(Vec2 local, const RectF& rect) const {
    if (!Contains(rect, local)) return false;
    if (AlphaHitTestMinimumThreshold <= 0) return true;
    if (Sprite.empty()) return Tint.a >= AlphaHitTestMinimumThreshold;
    // Fractions of the whole rectangle from its bottom left, whatever the Type; a rectangle
    // without width or height gives 0 instead of a division by zero.
    float u = rect.w > 0 ? (local.x - rect.x) / rect.w : 0;
    float v = rect.h > 0 ? (local.y - rect.y) / rect.h : 0;
    return Tint.a * SpriteAlphaAt(Sprite, u, v) >= AlphaHitTestMinimumThreshold;
}

}  // namespace pelomir::platform
