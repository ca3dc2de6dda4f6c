/*
 * Checks the geometry code behind drawing without starting a renderer: matrix inverses, rounded
 * outlines, splitting polygons into triangles, and the sorting of a draw list. Shapes go in as
 * points, and the tests inspect the resulting vertices, indices and item order.
 */
#include <gtest/gtest.h>

#include "platform/render/DrawList.h"
#include "platform/render/Mesh.h"

using namespace pelomir::platform;

TEST(Mesh, AffineInverseRoundTrips) {
    // Rotation combined with an uneven scale fills the whole matrix, so an inverse with a swapped
    // or wrongly signed entry would not bring the point back.
    Affine2 m = Affine2::Translate({30, -4}) * Affine2::Rotate(33) * Affine2::Scale({2, 0.5f});
    Vec2 p{7, 11};
    Vec2 back = m.Inverse().Apply(m.Apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-4);
    EXPECT_NEAR(back.y, p.y, 1e-4);
    // A degenerate matrix inverts to zero instead of infinities.
    Affine2 z = Affine2::Scale({0, 1}).Inverse();
    EXPECT_EQ(z.Apply({5, 5}), (Vec2{0, 0}));
}

TEST(Mesh, RoundedRectStaysInsideItsRectAndClampsRadius) {
    RectF r{10, 20, 100, 40};
    // The shorter side is 40, so a radius above 20 cannot fit. 1000 must be cut down instead of
    // pushing points outside, and 0 must still give four corners.
    for (float radius : {0.0f, 8.0f, 1000.0f}) {
        auto pts = RoundedRectPoints(r, radius);
        ASSERT_GE(pts.size(), 4u);
        for (Vec2 p : pts) {
            EXPECT_GE(p.x, r.x - 1e-3f);
            EXPECT_LE(p.x, r.x + r.w + 1e-3f);
            EXPECT_GE(p.y, r.y - 1e-3f);
            EXPECT_LE(p.y, r.y + r.h + 1e-3f);
        }
    }
}

TEST(Mesh, ConcavePolygonTriangulatesWithoutCoveringTheNotch) {
    // An L shape: 6 corners, 4 triangles, and the notch (15, 15) stays outside.
    const Vec2 l[6] = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
    Mesh m;
    m.AddPolygon(l, Color::White(), false);
    ASSERT_EQ(m.indices.size(), 12u);
    // The point is outside when the three signed areas have mixed signs. That works for both
    // windings, and a point on an edge counts as inside.
    auto inside = [](Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
        auto s = [](Vec2 o, Vec2 u, Vec2 v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
        float d1 = s(p, a, b), d2 = s(p, b, c), d3 = s(p, c, a);
        return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
    };
    for (size_t t = 0; t < m.indices.size(); t += 3)
        EXPECT_FALSE(inside({15, 15}, m.vertices[m.indices[t]].pos, m.vertices[m.indices[t + 1]].pos,
                            m.vertices[m.indices[t + 2]].pos));
}

TEST(DrawList, SortsByGroupThenOrderThenHierarchy) {
    DrawList list;
    // Left unset on purpose: the tags serve by their addresses, to tell the items apart.
    int tags[5];
    const Vec2 tri[3] = {{0, 0}, {1, 0}, {0, 1}};
    struct Case {
        int group, order;
    } cases[5] = {{DrawList::CANVAS, 0}, {DrawList::WORLD, 5}, {DrawList::WORLD, -1}, {DrawList::WORLD, 5}, {DrawList::CANVAS, -3}};
    for (int i = 0; i < 5; ++i) list.Add(cases[i].group, cases[i].order, 0, &tags[i]).AddConvex(tri, Color::White(), false);
    list.Add(DrawList::WORLD, 0, 0, nullptr);  // empty: dropped
    list.Finish();
    std::vector<const void*> order;
    for (auto& it : list.Items()) order.push_back(it.tag);
    // World items come before canvas items, then the lower order first. Entries 1 and 3 tie at
    // order 5 and keep the order in which they were added.
    EXPECT_EQ(order, (std::vector<const void*>{&tags[2], &tags[1], &tags[3], &tags[4], &tags[0]}));
    // Indices are relative to each item's own vertices.
    for (auto& it : list.Items())
        for (uint32_t i = 0; i < it.indexCount; ++i) EXPECT_LT(list.Geometry().indices[it.firstIndex + i], 3);
}
