/*
 * Checks text from markup to placed runs: splitting rich text into styled spans, finding fonts,
 * breaking lines, aligning and fitting to a box. Layout goes through a FontLibrary that must be
 * initialised first, and the result is a list of runs with positions plus totals for the whole
 * text. Most expectations rest on CJK glyphs being as wide as the font size, which lets widths be
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/render/TextLayout.h"
#include "support/TempDir.h"

using namespace pelomir::platform;
using pelomir::testing::TestContentRoot;

TEST(RichText, ParsesTagsAndKeepsUnknownOnesLiteral) {
    // Sizes are per span and start from the base of 20. A tag that is unknown, unfinished or has a
    // bad value, such as a colour with G digits or a size of 0, stays in the text and does not
    // split it.
    struct Case {
        const char* text;
        std::vector<std::string> spans;
        std::vector<int> sizes;
    } cases[] = {
        {"plain", {"plain"}, {20}},
        {"a<color=#FF0000>red</color>b", {"a", "red", "b"}, {20, 20, 20}},
        {"<size=40>大</size>小", {"大", "小"}, {40, 20}},
        {"x<i>y</i>", {"x<i>y</i>"}, {20}},
        {"<color=#GG0000>bad</color>", {"<color=#GG0000>bad</color>"}, {20}},
        {"<b>粗</b><size=0>z", {"粗", "<size=0>z"}, {20, 20}},
        {"unclosed <size=30", {"unclosed <size=30"}, {20}},
    };
    for (const Case& c : cases) {
        auto spans = ParseRichText(c.text, 20, FontWeight::Regular, Color::Black());
        std::vector<std::string> texts;
        std::vector<int> sizes;
        for (auto& s : spans) {
            texts.push_back(s.text);
            sizes.push_back(s.size);
        }
        EXPECT_EQ(texts, c.spans) << c.text;
        EXPECT_EQ(sizes, c.sizes) << c.text;
    }
    auto spans = ParseRichText("<color=#00FF0080>g</color><b>b</b>", 20, FontWeight::Regular, Color::Black());
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_NEAR(spans[0].color.g, 1.0f, 1e-6);
    // The last two of eight hex digits are the alpha: 80 is 128, so 128/255.
    EXPECT_NEAR(spans[0].color.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(spans[1].weight, FontWeight::Bold);
}

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto r = fonts.Init(TestContentRoot());
        ASSERT_TRUE(r.ok()) << r.error();
    }
    // Joins runs back into lines, starting a new one when a run sits more than a pixel lower than
    // those before it. Suits text of one size: a small run after a large one on the same baseline
    // has a lower top and would count as a new line.
    std::vector<std::string> Lines(const TextLayoutResult& r) {
        std::vector<std::string> out;
        // Far above any run, so the first one opens a line and out.back() has something to append
        // to.
        float lastY = -1e9f;
        for (auto& run : r.runs) {
            if (run.y > lastY + 1) out.emplace_back();
            lastY = std::max(lastY, run.y);
            out.back() += run.text;
        }
        return out;
    }
    FontLibrary fonts;
};

TEST_F(TextLayoutTest, FindsTheSimplifiedChineseFaceByFamilyName) {
    EXPECT_NE(fonts.DefaultFacePath(FontWeight::Regular).find("NotoSansCJK"), std::string::npos);
    auto f = fonts.Get("", FontWeight::Regular, 32);
    ASSERT_TRUE(f.ok());
    // Two full-width glyphs at size 32 come to about 64 pixels.
    EXPECT_GT(fonts.Measure(*f, "汉字"), 50);
}

TEST_F(TextLayoutTest, WrapsChineseBetweenCharactersAndKeepsPunctuationOffLineStarts) {
    TextSettings s;
    s.fontSize = 32;
    // Each CJK glyph is 32 px wide: 5 fit in 170 px. The comma must not start line 2.
    auto r = LayoutText(fonts, s, "一二三四五，六七", 170, 400);
    auto lines = Lines(r);
    // Five glyphs take 160 of the 170 pixels and the comma does not fit. Since it may not start a
    // line, the fifth glyph moves down with it, leaving four on the first line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "一二三四");
    EXPECT_EQ(lines[1], "五，六七");
    EXPECT_EQ(r.lines, 2);
}

TEST_F(TextLayoutTest, WrapsLatinBetweenWordsAndHonoursNewlines) {
    TextSettings s;
    s.fontSize = 20;
    auto r = LayoutText(fonts, s, "hello wonderful world\nend", 150, 400);
    auto lines = Lines(r);
    ASSERT_EQ(lines.size(), 3u);
    // The space at the break belongs to neither line.
    EXPECT_EQ(lines[0], "hello wonderful");
    EXPECT_EQ(lines[1], "world");
    EXPECT_EQ(lines[2], "end");
    s.wrap = false;
    // Without wrapping the width of 50 is no reason to break, and the text runs past it on one
    // line.
    EXPECT_EQ(Lines(LayoutText(fonts, s, "hello wonderful world", 50, 400)).size(), 1u);
}

TEST_F(TextLayoutTest, AlignsWithinTheRect) {
    TextSettings s;
    s.fontSize = 32;
    struct Case {
        TextAnchor a;
        float expectX, expectMidY;
    } cases[] = {{TextAnchor::UpperLeft, 0, 20.8f}, {TextAnchor::MiddleCenter, 84, 150}, {TextAnchor::LowerRight, 168, 279.2f}};
    for (auto& c : cases) {
        s.alignment = c.a;
        auto r = LayoutText(fonts, s, "汉字", 232, 300);
        ASSERT_EQ(r.runs.size(), 1u);
        EXPECT_NEAR(r.runs[0].x, c.expectX, 1.0f);
        // The line box (41.6 px) sits at the top, middle or bottom.
        float lineMid = r.runs[0].y + r.runs[0].h * 0.5f;
        EXPECT_NEAR(lineMid, c.expectMidY, 3.0f) << static_cast<int>(c.a);
    }
}

TEST_F(TextLayoutTest, BestFitShrinksUntilTheTextFits) {
    TextSettings s;
    s.fontSize = 60;
    s.bestFit = true;
    s.minSize = 10;
    s.maxSize = 60;
    auto r = LayoutText(fonts, s, "这是一段需要缩小才能放下的文字", 200, 100);
    EXPECT_TRUE(r.fits);
    // Shows that shrinking took place. At the full 60, three glyphs fill a line of 200 and the
    // text would need five lines.
    EXPECT_LT(r.fontSize, 60);
    EXPECT_LE(r.height, 100.5f);
    // One size larger would not fit.
    s.bestFit = false;
    // Together with the checks above this pins down the result: the chosen size fits and the next
    // one does not, so the search must not stop at a size that is merely small enough.
    s.fontSize = r.fontSize + 1;
    EXPECT_FALSE(LayoutText(fonts, s, "这是一段需要缩小才能放下的文字", 200, 100).fits);
}

TEST_F(TextLayoutTest, RichTextMixesSizesOnOneBaseline) {
    TextSettings s;
    s.fontSize = 20;
    s.richText = true;
    auto r = LayoutText(fonts, s, "小<size=40>大</size>", 500, 100);
    ASSERT_EQ(r.runs.size(), 2u);
    EXPECT_EQ(r.runs[1].font.size, 40);
    auto small = fonts.Metrics(r.runs[0].font), big = fonts.Metrics(r.runs[1].font);
    // y is the top of a run, so adding the ascent gives its baseline. The tops differ because the
    // sizes do; the sums must agree.
    EXPECT_NEAR(r.runs[0].y + small.ascent, r.runs[1].y + big.ascent, 1.0f);
    EXPECT_GT(r.runs[1].x, r.runs[0].x);
}

TEST_F(TextLayoutTest, MissingFontKeyIsAnErrorNamingIt) {
    auto r = fonts.Get("fonts/nope", FontWeight::Regular, 20);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("fonts/nope"), std::string::npos);
    // Asking for the font directly gives a failed result, while layout still returns a layout and
    // puts the message in its error field.
    TextSettings s;
    s.font = "fonts/nope";
    auto layout = LayoutText(fonts, s, "text", 100, 100);
    EXPECT_NE(layout.error.find("fonts/nope"), std::string::npos);
}

TEST(FontLibrary, NoFontAnywhereNamesThePackage) {
    // With only an empty content folder and no system font folders the start-up error
    // tells the player what to install.
    pelomir::testing::TempDir dir;
    FontLibrary f;
    // The second argument is the list of system font folders. Passing none keeps fonts installed
    // on the test machine from being found.
    auto r = f.InitFrom(dir.Path(), {});
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("fonts-noto-cjk"), std::string::npos);
}
