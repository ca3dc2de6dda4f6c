#pragma once
// Tessellation of solid shapes into triangles, in screen pixels. Convex outlines get a
// one-pixel fringe that fades to transparent, so edges look smooth on every backend,
// the software one included.
#include <span>
#include <vector>

#include "platform/render/Renderer.h"

namespace pelomir::platform {

// p' = (a*x + c*y + tx, b*x + d*y + ty)
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    float Determinant() const { return a * d - b * c; }
    Affine2 Inverse() const;
    static Affine2 Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    // Counter-clockwise in a y-up space.
    static Affine2 Rotate(float degrees);
};

// Outline helpers (counter-clockwise in y-up space = clockwise on screen; either
// winding works for the fill).
std::vector<Vec2> RectPoints(RectF r);
// radius is clamped to half the shorter side; segments per quarter circle.
std::vector<Vec2> RoundedRectPoints(RectF r, float radius, int segments = 0);
std::vector<Vec2> EllipsePoints(Vec2 centre, Vec2 radii, int segments = 0);
// Segments that keep the chord error under a quarter pixel.
int ArcSegments(float radiusPx, float sweepDegrees);

class Mesh {
public:
    std::vector<Vertex> vertices;
    std::vector<int> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    // Convex outline already in screen pixels; antialias adds the fading fringe.
    // feather: width of the fade in pixels (1 = a crisp, smooth edge; more = a soft shadow).
    void AddConvex(std::span<const Vec2> pts, Color color, bool antialias = true, float feather = 1);
    // Any simple polygon (concave allowed), by ear clipping; fringe on every edge.
    void AddPolygon(std::span<const Vec2> pts, Color color, bool antialias = true);
    // The band between an outline and an inner loop of as many points (a shadow's
    // visible rim); the outer edge gets the fringe.
    void AddBand(std::span<const Vec2> outer, std::span<const Vec2> inner, Color color, float feather = 1);
    // A thick segment with square ends.
    void AddLine(Vec2 a, Vec2 b, float width, Color color, bool antialias = true);
    // A textured quad: corners and uvs in order top-left, top-right, bottom-right, bottom-left.
    void AddQuad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], Color color);
    // A textured triangle fan around pts[0] (filled images).
    void AddTexturedFan(std::span<const Vec2> pts, std::span<const Vec2> uvs, Color color);

private:
    void AddFringe(std::span<const Vec2> pts, std::span<const int> outlineIdx, Color color, float feather = 1);
};

}  // namespace pelomir::platform
