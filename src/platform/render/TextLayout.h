#pragma once
// Lays text out in a rectangle: wrapping (CJK breaks between characters, Latin
// between words, line-start punctuation kept off a line's start), alignment,
// best fit, and rich-text spans (<color=#RRGGBB[AA]>, <size=N>, <b>).
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Fonts.h"

namespace pelomir::platform {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

struct TextSpan {
    std::string text;
    int size = 0;  // pixels
    FontWeight weight = FontWeight::Regular;
    Color color;
};

struct TextSettings {
    std::string font;  // content key; "" = the default face
    int fontSize = 32;
    FontWeight weight = FontWeight::Regular;
    Color color{0.169f, 0.169f, 0.169f, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1.3f;  // line height as a multiple of the size
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 0;  // 0 = fontSize
    bool richText = false;
};

struct TextRun {
    std::string text;
    FontRef font;
    Color color;
    float x = 0, y = 0;  // top-left of the run's glyph box, from the rect's top-left, y down
    float w = 0, h = 0;
};

struct TextLayoutResult {
    std::vector<TextRun> runs;
    float width = 0, height = 0;  // extent of the laid-out lines
    int fontSize = 0;             // the size used (best fit may shrink it)
    int lines = 0;
    bool fits = true;
    bool brokeWord = false;  // a word wider than the line was split across lines
    std::string error;  // a missing font: the text is drawn as a placeholder
};

// Tags that do not parse stay as literal text.
std::vector<TextSpan> ParseRichText(std::string_view text, int baseSize, FontWeight baseWeight, Color baseColor);

TextLayoutResult LayoutText(FontLibrary& fonts, const TextSettings& s, std::string_view text, float width, float height);

// Decodes one UTF-8 code point at i (advancing i); invalid bytes give U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i);

}  // namespace pelomir::platform
