/*
 * Checks where a RectTransform puts its rectangle, and how it follows its parents, its own
 * transform and a template's data. The tests set a layout or move a transform, call Refresh, and
 * then read the bounds or centre on screen. Three spaces meet here: canvas space has its origin at
 * the centre with y up, world space at the bottom left with y up, and screen space at the top left
 * with y down.
 */
#include <nlohmann/json.hpp>

#include "UiFixture.h"
#include "platform/core/Template.h"

using namespace pelomir::platform;
using pelomir::testing::UiFixture;

class RectTransformTest : public UiFixture {};

TEST_F(RectTransformTest, AnchorsPivotAndOffsetsPlaceTheRectangle) {
    // The size is added to the span between the anchors, so it is the full size only where the
    // anchors coincide. Stretched with margins, the width is 720 - 48 = 672 and the height 1280 -
    // 200 = 1080, which centred leaves 24 at the left and 100 at the top. With the pivot on the
    // right edge, that edge is at 720 - 10 = 710 and x is 710 - 50 = 660.
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, pos, size;
        RectF screen;  // expected bounds on screen (y down)
    } cases[] = {
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {310, 615, 100, 50}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {24, -120}, {200, 96}, {24, 120, 200, 96}},
        {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-48, -200}, {24, 100, 672, 1080}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 160}, {0, 1120, 720, 160}},
        {"pivot right, offset left", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {50, 50}, {660, 615, 50, 50}},
    };
    for (const Case& c : cases) {
        auto& o = world.Create(c.name, canvas);
        auto& rt = o.AddComponent<RectTransform>();
        rt.SetRect(c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size);
        rt.Refresh();
        RectF b = rt.ScreenBounds();
        EXPECT_NEAR(b.x, c.screen.x, 1e-3) << c.name;
        EXPECT_NEAR(b.y, c.screen.y, 1e-3) << c.name;
        EXPECT_NEAR(b.w, c.screen.w, 1e-3) << c.name;
        EXPECT_NEAR(b.h, c.screen.h, 1e-3) << c.name;
    }
}

// The canvas root's own space is the one its children's positions live in (y up, origin
// at the centre), and its rectangle covers the screen.
TEST_F(RectTransformTest, TheCanvasRootMapsTheScreenToCanvasSpace) {
    auto* rt = canvas->GetComponent<RectTransform>();
    rt->Refresh();
    // Local x is screen x - 360 and local y is 640 - screen y, so (460, 590) becomes (100, 50).
    struct Case {
        Vec2 screen, local;
    } cases[] = {{{360, 640}, {0, 0}}, {{0, 0}, {-360, 640}}, {{720, 1280}, {360, -640}}, {{460, 590}, {100, 50}}};
    for (const Case& c : cases) {
        Vec2 l = rt->ScreenToLocal(c.screen);
        EXPECT_NEAR(l.x, c.local.x, 1e-3) << c.screen.x << "," << c.screen.y;
        EXPECT_NEAR(l.y, c.local.y, 1e-3) << c.screen.x << "," << c.screen.y;
    }
    RectF b = rt->ScreenBounds();
    EXPECT_NEAR(b.x, 0, 1e-3);
    EXPECT_NEAR(b.y, 0, 1e-3);
    EXPECT_NEAR(b.w, 720, 1e-3);
    EXPECT_NEAR(b.h, 1280, 1e-3);
}

TEST_F(RectTransformTest, ChildrenFollowScaleAndRotationOfParents) {
    auto& parent = Box("Parent", {100, 0}, {200, 200});
    auto& child = Box("Child", {50, 0}, {20, 20}, &parent);
    // The scale also stretches the child's offset: 50 becomes 100, which puts its centre at 560.
    parent.GetTransform().SetLocalScale({2, 2, 1});
    auto* rt = child.GetComponent<RectTransform>();
    rt->Refresh();
    EXPECT_NEAR(rt->ScreenCenter().x, 360 + 100 + 100, 1e-3);
    parent.GetTransform().SetLocalScale({1, 1, 1});
    parent.GetTransform().SetLocalEulerAngles({0, 0, 90});  // counter-clockwise: +x turns to up
    // Only the child is refreshed, yet it has to pick up the change made to its parent. Its offset
    // of 50 to the right now points up, so x falls back to the parent's 460 and y rises to 590.
    rt->Refresh();
    EXPECT_NEAR(rt->ScreenCenter().x, 460, 1e-3);
    EXPECT_NEAR(rt->ScreenCenter().y, 640 - 50, 1e-3);
}

// A turn about y (a card flipping) narrows the rectangle, about x it flattens it; at 90
// degrees it is edge-on.
TEST_F(RectTransformTest, TurnsAboutXAndYAreSeenStraightOn) {
    // A side shrinks by the cosine of the turn: 100 * cos 60 = 50, and the sign of the angle does
    // not matter. The other side stays at 100, which a perspective view would not give, as the
    // nearer edge would look longer.
    struct Case {
        Vec3 euler;
        float w, h;
    } cases[] = {{{0, 60, 0}, 50, 100}, {{0, 90, 0}, 0, 100}, {{0, -60, 0}, 50, 100}, {{60, 0, 0}, 100, 50}, {{0, 0, 0}, 100, 100}};
    for (const Case& c : cases) {
        auto& o = Box("Card", {0, 0}, {100, 100});
        o.GetTransform().SetLocalEulerAngles(c.euler);
        auto* rt = o.GetComponent<RectTransform>();
        rt->Refresh();
        RectF b = rt->ScreenBounds();
        EXPECT_NEAR(b.w, c.w, 1e-3) << c.euler.x << "," << c.euler.y;
        EXPECT_NEAR(b.h, c.h, 1e-3) << c.euler.x << "," << c.euler.y;
        // The pivot is the centre, so a turn leaves the centre in place.
        EXPECT_NEAR(rt->ScreenCenter().x, 360, 1e-3);
    }
}

TEST_F(RectTransformTest, MovingTheTransformMovesTheAnchoredPosition) {
    // Drags and tweens move world positions; the rectangle follows.
    auto& o = Box("Box", {0, 0}, {10, 10});
    auto* rt = o.GetComponent<RectTransform>();
    rt->Refresh();
    Vec3 p = o.GetTransform().Position();
    EXPECT_NEAR(p.x, 360, 1e-3);  // world = canvas pixels, y up from the bottom
    EXPECT_NEAR(p.y, 640, 1e-3);
    o.GetTransform().SetPosition({400, 700, 0});
    // Refresh has to take the moved transform as the new truth instead of putting back the stored
    // position. The offsets are 400 - 360 = 40 and 700 - 640 = 60, and the screen y is 1280 - 700
    // = 580.
    rt->Refresh();
    EXPECT_NEAR(rt->AnchoredPosition.x, 40, 1e-3);
    EXPECT_NEAR(rt->AnchoredPosition.y, 60, 1e-3);
    EXPECT_NEAR(rt->ScreenCenter().y, 580, 1e-3);
}

TEST_F(RectTransformTest, RectKeyOfTemplatesMakesARectTransform) {
    // B lists an Image but no RectTransform, so the one found below comes from the "rect" key
    // alone.
    auto doc = nlohmann::json::parse(R"({"format": "pelomir-template/1", "root": {
        "name": "C", "components": [{"type": "Canvas"}],
        "children": [{"name": "B", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                                             "position": [0, 10], "size": [-20, 96]},
                      "components": [{"type": "Image", "fields": {"Color": "#FF8A3D", "CornerRadius": 24}}]}]}})");
    auto r = InstantiateJson(doc, "test.json");
    ASSERT_TRUE(r.ok()) << r.error();
    auto* rt = (*r)->Find("B")->GetComponent<RectTransform>();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->SizeDelta, (Vec2{-20, 96}));
    rt->Refresh();
    // Anchor and pivot are both on the bottom edge: the rectangle starts 10 above it and is 96
    // high, so its top is at 1174.
    EXPECT_NEAR(rt->ScreenBounds().y, 1280 - 10 - 96, 1e-3);

    // A misspelt key has to fail the whole template, and the error has to name both the file and
    // the key so that the typo can be found.
    auto bad = nlohmann::json::parse(R"({"format": "pelomir-template/1", "root": {
        "name": "C", "children": [{"name": "B", "rect": {"sise": [1, 1]}}]}})");
    auto e = InstantiateJson(bad, "bad.json");
    ASSERT_FALSE(e.ok());
    EXPECT_NE(e.error().find("bad.json"), std::string::npos);
    EXPECT_NE(e.error().find("sise"), std::string::npos);
}
