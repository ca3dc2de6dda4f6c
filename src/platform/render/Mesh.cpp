/*
 * Builds outlines as point lists and turns them into triangles appended to a shared vertex and
 * index array. Indices are absolute positions in that array, so the methods note vertices.size()
 * before adding anything. Solid shapes take their edge smoothing from AddFringe, which pulls the
 * shape's own vertices inward and adds a transparent ring outside them. Either winding of an
 * outline works, because the sign of its area decides which side is out.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace pelomir::platform {

RectI RectI::Intersect(const RectI& a, const RectI& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Without the clamp, rectangles that do not overlap would give negative sizes: spans 0..10 and
    // 20..30 give 10 - 20 = -10, stored as 0.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

Affine2 Affine2::Inverse() const {
    float det = Determinant();
    // A matrix that flattens the plane has no inverse; the all-zero result sends every point to
    // the origin instead of producing infinities.
    if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// Positive angles turn x towards y: (1, 0) rotated by 90 becomes (0, 1), which is clockwise on a
// y-down screen.
Affine2 Affine2::Rotate(float degrees) {
    float r = degrees * DEG2RAD, cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
}

int ArcSegments(float radiusPx, float sweepDegrees) {
    radiusPx = std::fabs(radiusPx);
    if (radiusPx < 0.5f) return 1;
    // Chord sagitta r(1 - cos(theta/2)) <= 0.25 px.
    float theta = 2.0f * std::acos(std::max(-1.0f, 1.0f - 0.25f / radiusPx));
    // At radius 50, theta is 2 * acos(0.995), about 0.2, so a quarter turn needs 8 segments and a
    // full circle 32. The 0.01 floor prevents division by zero for huge radii, where theta rounds
    // towards 0.
    int n = static_cast<int>(std::ceil(sweepDegrees * DEG2RAD / std::max(theta, 0.01f)));
    return std::clamp(n, 2, 256);
}

std::vector<Vec2> RectPoints(RectF r) {
    return {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
}

// The radius is limited to half the shorter side, so 30 on a 100 by 40 rectangle becomes 20. Each
// corner yields segments + 1 points, and the straight sides are just the joins between corners.
// With segments left at 0 the count depends on the radius; two outlines meant for AddBand need the
// same explicit value so that their points pair up.
std::vector<Vec2> RoundedRectPoints(RectF r, float radius, int segments) {
    radius = std::clamp(radius, 0.0f, std::min(std::fabs(r.w), std::fabs(r.h)) * 0.5f);
    if (radius <= 0.01f) return RectPoints(r);
    if (segments <= 0) segments = ArcSegments(radius, 90);
    std::vector<Vec2> pts;
    pts.reserve(4 * (segments + 1));
    // Corner centres, starting top-right (screen space), sweeping clockwise on screen.
    const Vec2 centres[4] = {{r.x + r.w - radius, r.y + radius},
                             {r.x + r.w - radius, r.y + r.h - radius},
                             {r.x + radius, r.y + r.h - radius},
                             {r.x + radius, r.y + radius}};
    const float start[4] = {-90, 0, 90, 180};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= segments; ++i) {
            float a = (start[k] + 90.0f * static_cast<float>(i) / static_cast<float>(segments)) * DEG2RAD;
            pts.push_back({centres[k].x + radius * std::cos(a), centres[k].y + radius * std::sin(a)});
        }
    return pts;
}

std::vector<Vec2> EllipsePoints(Vec2 centre, Vec2 radii, int segments) {
    if (segments <= 0) segments = std::max(12, ArcSegments(std::max(std::fabs(radii.x), std::fabs(radii.y)), 360));
    std::vector<Vec2> pts;
    pts.reserve(segments);
    // The last point stops short of the first, since the users of an outline close it themselves.
    for (int i = 0; i < segments; ++i) {
        float a = 2.0f * PI * static_cast<float>(i) / static_cast<float>(segments);
        pts.push_back({centre.x + radii.x * std::cos(a), centre.y + radii.y * std::sin(a)});
    }
    return pts;
}

namespace {

// Shoelace formula. The sign gives the winding: the order used by RectPoints is positive for a
// rectangle of positive size.
float SignedArea(std::span<const Vec2> p) {
    float a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % n];
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}

Vec2 Normalize(Vec2 v) {
    float l = v.Length();
    // Repeated points give a zero vector here instead of a division by zero.
    return l > 1e-9f ? v / l : Vec2{};
}

bool PointInTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    auto cross = [](Vec2 o, Vec2 u, Vec2 v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
    float d1 = cross(p, a, b), d2 = cross(p, b, c), d3 = cross(p, c, a);
    bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    // Points on an edge count as inside, and the test works for both windings.
    return !(neg && pos);
}

}  // namespace

// outlineIdx must name, point for point, the vertices already added for pts, because they are
// moved inward here.
void Mesh::AddFringe(std::span<const Vec2> pts, std::span<const int> outlineIdx, Color color, float feather) {
    // Outer ring offset half a pixel out (transparent) around the inner ring moved half a
    // pixel in, so the visible edge stays where the outline says.
    size_t n = pts.size();
    float orient = SignedArea(pts) >= 0 ? 1.0f : -1.0f;
    Color clear = color;
    clear.a = 0;
    int outerBase = static_cast<int>(vertices.size());
    for (size_t i = 0; i < n; ++i) {
        Vec2 prev = pts[(i + n - 1) % n], cur = pts[i], next = pts[(i + 1) % n];
        Vec2 e0 = Normalize(cur - prev), e1 = Normalize(next - cur);
        // Outward normals for the winding.
        Vec2 n0 = Vec2{e0.y, -e0.x} * orient, n1 = Vec2{e1.y, -e1.x} * orient;
        Vec2 m = Normalize(n0 + n1);
        float cosHalf = Vec2::Dot(m, n1);
        // Moving a corner along its bisector takes 0.5 / cosHalf to shift both edges by half the
        // feather: at a right angle cosHalf is 0.707 and so is the factor. Very sharp corners are
        // capped at 2, the value reached at cosHalf = 0.25, or they would grow long spikes.
        float len = (cosHalf > 0.25f ? 0.5f / cosHalf : 2.0f) * feather;
        vertices[outlineIdx[i]].pos = cur - m * len;
        vertices.push_back({cur + m * len, clear, {}});
    }
    for (size_t i = 0; i < n; ++i) {
        int a = outlineIdx[i], b = outlineIdx[(i + 1) % n];
        int oa = outerBase + static_cast<int>(i), ob = outerBase + static_cast<int>((i + 1) % n);
        indices.insert(indices.end(), {a, b, ob, a, ob, oa});
    }
}

void Mesh::AddConvex(std::span<const Vec2> pts, Color color, bool antialias, float feather) {
    if (pts.size() < 3 || color.a <= 0) return;
    int base = static_cast<int>(vertices.size());
    std::vector<int> ring;
    ring.reserve(pts.size());
    for (const Vec2& p : pts) {
        ring.push_back(static_cast<int>(vertices.size()));
        vertices.push_back({p, color, {}});
    }
    // A fan from the first point, which is correct only for convex outlines; n points give n - 2
    // triangles.
    for (size_t i = 1; i + 1 < pts.size(); ++i)
        indices.insert(indices.end(), {base, base + static_cast<int>(i), base + static_cast<int>(i + 1)});
    if (antialias) AddFringe(pts, ring, color, feather);
}

// Point i of inner pairs with point i of outer, so unequal counts draw nothing. Only the outer
// edge is feathered; the inner one stays exactly where given.
void Mesh::AddBand(std::span<const Vec2> outer, std::span<const Vec2> inner, Color color, float feather) {
    size_t n = outer.size();
    if (n < 3 || inner.size() != n || color.a <= 0) return;
    std::vector<int> ring;
    int innerBase = static_cast<int>(vertices.size());
    for (const Vec2& p : inner) vertices.push_back({p, color, {}});
    for (const Vec2& p : outer) {
        ring.push_back(static_cast<int>(vertices.size()));
        vertices.push_back({p, color, {}});
    }
    for (size_t i = 0; i < n; ++i) {
        int a = innerBase + static_cast<int>(i), b = innerBase + static_cast<int>((i + 1) % n);
        int oa = ring[i], ob = ring[(i + 1) % n];
        indices.insert(indices.end(), {a, oa, ob, a, ob, b});
    }
    AddFringe(outer, ring, color, feather);
}

// Handles concave outlines by repeatedly cutting off an ear, a convex corner with no other outline
// point inside its triangle. An L shape with 6 points loses 3 ears, and the 3 points left form the
// fourth triangle.
void Mesh::AddPolygon(std::span<const Vec2> pts, Color color, bool antialias) {
    size_t n = pts.size();
    if (n < 3 || color.a <= 0) return;
    int base = static_cast<int>(vertices.size());
    std::vector<int> ring;
    for (const Vec2& p : pts) {
        ring.push_back(static_cast<int>(vertices.size()));
        vertices.push_back({p, color, {}});
    }
    // Ear clipping on a copy of the indices; O(n^2), fine for authored outlines.
    float orient = SignedArea(pts) >= 0 ? 1.0f : -1.0f;
    std::vector<int> idx(n);
    for (size_t i = 0; i < n; ++i) idx[i] = static_cast<int>(i);
    size_t guard = 0;
    while (idx.size() > 3 && guard++ < n * n) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            int ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
            Vec2 a = pts[ia], b = pts[ib], c = pts[ic];
            float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (cross * orient <= 0) continue;  // reflex vertex
            bool inside = false;
            for (int j : idx)
                if (j != ia && j != ib && j != ic && PointInTriangle(pts[j], a, b, c)) {
                    inside = true;
                    break;
                }
            if (inside) continue;
            indices.insert(indices.end(), {base + ia, base + ib, base + ic});
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
            // Removing a point changes its neighbours' corners, so the search starts again from
            // the front.
            break;
        }
        if (!clipped) break;  // degenerate outline: draw what we have
    }
    if (idx.size() == 3) indices.insert(indices.end(), {base + idx[0], base + idx[1], base + idx[2]});
    if (antialias) AddFringe(pts, ring, color);
}

void Mesh::AddLine(Vec2 a, Vec2 b, float width, Color color, bool antialias) {
    Vec2 dir = Normalize(b - a);
    if (dir == Vec2{}) return;
    Vec2 nrm{-dir.y, dir.x};
    float h = width * 0.5f;
    // Both ends reach half a width further: a line from (0, 0) to (10, 0) with width 2 covers x
    // from -1 to 11. Coinciding end points have no direction and draw nothing.
    Vec2 ext = dir * h;
    const Vec2 quad[4] = {a - ext + nrm * h, b + ext + nrm * h, b + ext - nrm * h, a - ext - nrm * h};
    AddConvex(quad, color, antialias);
}

// Corners must run around the edge, not in rows, because the two triangles share the diagonal from
// corner 0 to corner 2.
void Mesh::AddQuad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], Color color) {
    int base = static_cast<int>(vertices.size());
    for (int i = 0; i < 4; ++i) vertices.push_back({corners[i], color, uvs[i]});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Needs a convex outline and at least as many uvs as points, since uvs[i] is read for each point.
void Mesh::AddTexturedFan(std::span<const Vec2> pts, std::span<const Vec2> uvs, Color color) {
    if (pts.size() < 3) return;
    int base = static_cast<int>(vertices.size());
    for (size_t i = 0; i < pts.size(); ++i) vertices.push_back({pts[i], color, uvs[i]});
    for (size_t i = 1; i + 1 < pts.size(); ++i)
        indices.insert(indices.end(), {base, base + static_cast<int>(i), base + static_cast<int>(i + 1)});
}

}  // namespace pelomir::platform
