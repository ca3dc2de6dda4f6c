/*
 * Builds shape outlines in local units, maps them to screen pixels through the transform and
 * camera, and passes them to the draw context. Curves get their segment count from their size on
 * screen.
 */
#include "platform/render/ShapeRenderer.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace pelomir::platform {

std::vector<Vec2> ShapeOutline(ShapeKind kind, Vec2 c, Vec2 size, float radius, float ppu) {
    RectF r{c.x - size.x * 0.5f, c.y - size.y * 0.5f, size.x, size.y};
    switch (kind) {
        case ShapeKind::Rect:
            return RectPoints(r);
        case ShapeKind::RoundedRect:
            return RoundedRectPoints(r, radius, ArcSegments(radius * ppu, 90));
        case ShapeKind::Circle:
            // A circle takes its diameter from size.x alone. Twelve segments are the minimum, so
            // tiny circles stay round.
            return EllipsePoints(c, {size.x * 0.5f, size.x * 0.5f},
                                 std::max(12, ArcSegments(size.x * 0.5f * ppu, 360)));
        case ShapeKind::Ellipse:
            return EllipsePoints(c, size * 0.5f, std::max(12, ArcSegments(std::max(size.x, size.y) * 0.5f * ppu, 360)));
        default:
            return {};
    }
}

void ShapeRenderer::Draw(DrawContext& ctx) {
    if (!ctx.camera) return;
    const Transform& tr = GetTransform();
    // Local -> world as an affine from three points (2D: rotation about z and scale).
    Vec3 o = tr.TransformPoint({0, 0, 0});
    // Subtracting the mapped origin removes the translation, leaving the matrix columns.
    Vec3 ex = tr.TransformPoint({1, 0, 0}) - o, ey = tr.TransformPoint({0, 1, 0}) - o;
    Affine2 toWorld{ex.x, ex.y, ey.x, ey.y, o.x, o.y};
    Affine2 m = ctx.camera->WorldToScreenMatrix() * toWorld;
    // Pixels per local unit, as the geometric mean of both axes: scales of 100 and 25 give 50. The
    // absolute value covers mirrored axes.
    float ppu = std::sqrt(std::fabs(m.Determinant()));
    std::vector<Vec2> pts;
    if (Shape == ShapeKind::Polygon) {
        pts = Points;
    } else if (Shape == ShapeKind::Line) {
        // Comparing i + 1 avoids unsigned wraparound when Points is empty.
        for (size_t i = 0; i + 1 < Points.size(); ++i)
            ctx.Line(DrawList::WORLD, SortingOrder, this, m.Apply(Points[i]), m.Apply(Points[i + 1]), LineWidth * ppu,
                     Fill);
        return;
    } else {
        pts = ShapeOutline(Shape, {0, 0}, Size, Radius, ppu);
    }
    for (Vec2& p : pts) p = m.Apply(p);
    ctx.Fill(DrawList::WORLD, SortingOrder, this, pts, Fill, Shape != ShapeKind::Polygon);
}

}  // namespace pelomir::platform
