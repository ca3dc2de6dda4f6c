/*
 * Checks the shapes FillPolygon returns, then the pixels a frame holds for images, text, missing
 * assets and faded groups. The polygon tests call the function directly and measure the result
 * with Area or by its vertices. The draw tests build objects on the fixture's canvas, set their
 * fields, call Frame once and read single pixels with At. Box takes centre-relative positions with
 * y up while At takes screen pixels with y down, so a canvas point (x, y) is read at (360 + x, 640
 * - y).
 */
#include "UiFixture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace pelomir::platform;
using pelomir::testing::UiFixture;

namespace {
// Shoelace sum over the edges, where the modulo joins the last vertex to the first. The absolute
// value drops the winding, so clockwise and counter-clockwise fills compare alike. The unit square
// gives terms 0, 1, 1, 0 and so area 1; an empty polygon gives 0.
float Area(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) a += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return std::fabs(a) * 0.5f;
}
}  // namespace

TEST(FillPolygon, CoversTheFilledShareOfTheSquareForEveryMethodAndOrigin) {
    // Horizontal/vertical fills are exact in area; radial ones sweep angles, so their
    // area equals the amount at the symmetric points checked here.
    struct Case {
        FillMethod m;
        int origins;
        std::vector<float> amounts;
    } cases[] = {{FillMethod::Horizontal, 2, {0.1f, 0.5f, 0.9f}},
                 {FillMethod::Vertical, 2, {0.3f, 1.0f}},
                 {FillMethod::Radial90, 4, {0.5f, 1.0f}},
                 {FillMethod::Radial180, 4, {0.5f, 1.0f}},
                 {FillMethod::Radial360, 4, {0.125f, 0.25f, 0.5f, 0.75f, 0.875f}}};
    for (auto& c : cases)
        for (int o = 0; o < c.origins; ++o)
            for (bool cw : {true, false})
                for (float a : c.amounts)
                    EXPECT_NEAR(Area(FillPolygon(c.m, o, a, cw)), a, 1e-4)
                        << static_cast<int>(c.m) << " origin " << o << " cw " << cw << " amount " << a;
    // Nothing filled means no vertices at all, not a degenerate polygon of zero area.
    EXPECT_TRUE(FillPolygon(FillMethod::Radial360, 0, 0, true).empty());
    EXPECT_NEAR(Area(FillPolygon(FillMethod::Radial360, 0, 7, true)), 1, 1e-6);  // clamped
}

TEST(FillPolygon, RadialFillsSweepFromTheirOriginInTheirDirection) {
    // A quarter from the bottom, clockwise (y up): the lower-left quadrant.
    auto p = FillPolygon(FillMethod::Radial360, 0, 0.25f, true);
    // Both limits describe half-planes, so if every vertex keeps them the whole polygon does.
    for (Vec2 v : p) {
        EXPECT_LE(v.x, 0.5f + 1e-5f);
        EXPECT_LE(v.y, 0.5f + 1e-5f);
    }
    // The same origin swept the other way has to land on the right half.
    p = FillPolygon(FillMethod::Radial360, 0, 0.25f, false);
    for (Vec2 v : p) EXPECT_GE(v.x, 0.5f - 1e-5f);
}

class ImageDrawTest : public UiFixture {};

TEST_F(ImageDrawTest, FilledAndRoundedImagesAndTextDrawWhereExpected) {
    // The bar covers x 160 to 560 and y 320 to 360 on screen; filled to one half, it ends at x
    // 360, between the two pixels read below.
    auto& bar = Box("Bar", {0, 300}, {400, 40});
    auto* img = bar.GetComponent<Image>();
    img->Tint = {0, 0, 1, 1};
    img->Type = ImageType::Filled;
    img->Method = FillMethod::Horizontal;
    img->FillAmount = 0.5f;
    // On screen the panel starts at (210, 740). With radius 40 the corner's arc is centred at
    // (250, 780), and the pixel (212, 742) is about 54 away, so it lies outside the arc.
    auto& panel = Box("Panel", {0, -200}, {300, 200});
    panel.GetComponent<Image>()->Tint = {1, 0, 0, 1};
    panel.GetComponent<Image>()->CornerRadius = 40;
    auto& label = world.Create("Label", canvas);
    label.AddComponent<RectTransform>().SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 100});
    auto& text = label.AddComponent<Text>();
    text.Value = "中文";
    text.FontSize = 64;
    text.Alignment = TextAnchor::MiddleCenter;
    text.Tint = {0, 0, 0, 1};

    auto px = Frame();
    EXPECT_EQ(At(px, 250, 340), 0x0000FFu);  // left half of the bar
    EXPECT_EQ(At(px, 470, 340), 0xFFF6E5u);  // right half not filled
    EXPECT_EQ(At(px, 360, 840), 0xFF0000u);  // panel body
    EXPECT_EQ(At(px, 212, 742), 0xFFF6E5u);  // its rounded corner is cut
    // Only fully black pixels count, so blended glyph edges add nothing. Two glyphs of size 64
    // centred on x 360 span about 296 to 424, inside the scanned columns.
    int ink = 0;
    for (int y = 600; y < 680; ++y)
        for (int x = 290; x < 430; ++x) ink += At(px, x, y) == 0 ? 1 : 0;
    EXPECT_GT(ink, 200) << "the Chinese label left no ink";
}

TEST_F(ImageDrawTest, MissingSpriteAndFontShowMagentaAndNameTheKey) {
    auto& a = Box("A", {-200, 0}, {100, 100});
    a.GetComponent<Image>()->Sprite = "art/missing_icon";
    auto& t = world.Create("T", canvas);
    t.AddComponent<RectTransform>().SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 0}, {100, 100});
    t.AddComponent<Text>().Font = "fonts/missing_face";
    t.GetComponent<Text>()->Value = "x";
    auto px = Frame();
    EXPECT_EQ(At(px, 160, 640), 0xFF00FFu);
    EXPECT_EQ(At(px, 540, 620), 0xFF00FFu);
    EXPECT_TRUE(world.Log().Contains("art/missing_icon", LogLevel::Error));
    EXPECT_TRUE(world.Log().Contains("fonts/missing_face", LogLevel::Error));
}

TEST_F(ImageDrawTest, CanvasGroupAlphaFadesTheSubtree) {
    auto& p = Box("P", {0, 0}, {200, 200});
    p.GetComponent<Image>()->Tint = {0, 0, 0, 1};
    p.AddComponent<CanvasGroup>().Alpha = 0.5f;
    auto& c = Box("C", {0, 0}, {50, 50}, &p);
    c.GetComponent<Image>()->Tint = {0, 0, 0, 1};
    c.AddComponent<CanvasGroup>().Alpha = 0.5f;
    auto px = Frame();
    // The outer pixel lies in P alone, the inner one in C, which covers x 335 to 385. Group alphas
    // multiply down the tree: red goes 255 * 0.5 = 127.5 under P, then 127.5 * 0.75 = 95.6 under
    // C. Were the parent's alpha not applied to C, the inner value would be near 64.
    uint32_t outer = At(px, 300, 640), inner = At(px, 360, 640);
    // Half black over cream, then a quarter black over that.
    EXPECT_NEAR(static_cast<int>((outer >> 16) & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>((inner >> 16) & 0xFF), 96, 2);
}
