/*
 * Turns a string into positioned runs of text, each with one font and color. LayoutText makes
 * spans, through ParseRichText when tags are enabled, and hands them to LayoutAt, which resolves
 * fonts, splits the spans into unbreakable units, fills lines with them and places the merged
 * runs. Best fit repeats LayoutAt at different scales and keeps the largest acceptable result.
 * Widths come from the FontLibrary, and no state is kept here between calls.
 */
#include "platform/render/TextLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pelomir::platform {

// Needs i < s.size(), as the lead byte is read unchecked. The lead byte's high bits give the
// length and each following byte adds six bits: E4 BD A0 gives 0x4, then 0x13D, then 0x4F60.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        // Invalid input advances by one byte only, so decoding can pick up again at the next valid
        // lead byte and a caller's loop still ends.
        ++i;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += len;
    return cp;
}

namespace {

// Accepts # with 6 or 8 hex digits, optionally in quotes, and changes out only on success.
// "#FF0000" gives (1, 0, 0, 1), as alpha starts at 255 and is overwritten only when a fourth pair
// exists.
bool ParseHexColor(std::string_view v, Color& out) {
    if (!v.empty() && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() >= 2 ? v.size() - 2 : 0);
    if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return false;
    unsigned vals[4] = {0, 0, 0, 255};
    for (size_t k = 0; k * 2 + 1 < v.size(); ++k) {
        auto r = std::from_chars(v.data() + 1 + k * 2, v.data() + 3 + k * 2, vals[k], 16);
        // from_chars also succeeds after a single digit, so the end pointer is checked to reject a
        // pair such as "1g".
        if (r.ec != std::errc() || r.ptr != v.data() + 3 + k * 2) return false;
    }
    out = {vals[0] / 255.0f, vals[1] / 255.0f, vals[2] / 255.0f, vals[3] / 255.0f};
    return true;
}

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF) ||
           c == 0x2026 || c == 0x2014;
}
// Punctuation that must not begin a line (it sticks to the character before).
bool NoLineStart(char32_t c) {
    static const char32_t set[] = {U'，', U'。', U'！', U'？', U'、', U'；', U'：', U'）', U'》', U'」', U'』',
                                   U'”', U'’', U'…', U'】', U'〕', U'〉', U'·', U',', U'.', U'!', U'?',
                                   U';', U':', U')', U']', U'}', U'%'};
    return std::find(std::begin(set), std::end(set), c) != std::end(set);
}
// Punctuation that must not end a line (it sticks to the character after).
bool NoLineEnd(char32_t c) {
    static const char32_t set[] = {U'（', U'《', U'「', U'『', U'“', U'‘', U'【', U'〔', U'〈', U'(', U'[', U'{'};
    return std::find(std::begin(set), std::end(set), c) != std::end(set);
}

// An unbreakable piece: a word with its trailing spaces, or one CJK character with
// the punctuation that clings to it.
struct Unit {
    size_t span;
    std::string text;
    bool newline = false;
    float width = 0;
    float trailingSpace = 0;  // width of the trailing spaces (not counted at a line end)
};

// Cuts each span into units, the only places where a line may later break. "go on" gives "go " and
// "on", while "你好，世" gives "你", "好，" and "世", because the comma is added to the current unit
// before the next character starts a new one.
std::vector<Unit> Split(const std::vector<TextSpan>& spans) {
    std::vector<Unit> units;
    for (size_t si = 0; si < spans.size(); ++si) {
        std::string_view s = spans[si].text;
        std::string cur;
        bool afterSpace = false, prevCjk = false, glueNext = false;
        auto flush = [&] {
            if (!cur.empty()) units.push_back({si, std::move(cur)});
            cur.clear();
        };
        size_t i = 0;
        while (i < s.size()) {
            size_t start = i;
            char32_t c = NextCodePoint(s, i);
            std::string_view bytes = s.substr(start, i - start);
            if (c == '\n') {
                flush();
                // A newline becomes a unit of its own with empty text, so line filling sees it in
                // order with the words.
                units.push_back({si, "", true});
                afterSpace = prevCjk = glueNext = false;
                continue;
            }
            if (c == ' ' || c == '\t') {
                // Tabs are stored as spaces, so later trimming and measuring need to look for one
                // character only.
                cur.push_back(' ');
                afterSpace = true;
                continue;
            }
            bool cjk = IsCjk(c);
            if (NoLineStart(c)) {
                if (cur.empty() && !units.empty() && units.back().span == si && !units.back().newline)
                    units.back().text.append(bytes);
                else
                    cur.append(bytes);
            } else {
                // A new unit starts after a space or on either side of a CJK character, unless the
                // previous character was an opening mark, which glueNext keeps attached to this
                // one.
                if (!cur.empty() && !glueNext && (afterSpace || cjk || prevCjk)) flush();
                cur.append(bytes);
            }
            afterSpace = false;
            prevCjk = cjk;
            glueNext = NoLineEnd(c);
        }
        // A unit stays inside one span because it is measured with that span's single font.
        flush();
    }
    return units;
}

struct Line {
    std::vector<size_t> units;
    float width = 0;
    int maxSize = 0;
};

// Lays the spans out at one scale. They are taken by value because their sizes are overwritten
// with the scaled ones, so each best-fit trial starts from the caller's original sizes.
TextLayoutResult LayoutAt(FontLibrary& fonts, const TextSettings& s, std::vector<TextSpan> spans, float scale,
                          float width, float height) {
    TextLayoutResult out;
    std::vector<FontRef> refs(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        // Scaled sizes round to whole pixels and never go below 1; a size 40 tag at scale 0.5
        // becomes 20.
        int size = std::max(1, static_cast<int>(std::lround(static_cast<float>(spans[i].size) * scale)));
        spans[i].size = size;
        auto r = fonts.Get(s.font, spans[i].weight, size);
        if (!r) {
            // The error is kept even when the default face stands in, so the caller gets both a
            // layout and the reason.
            out.error = r.error();
            auto fallback = fonts.Get("", spans[i].weight, size);
            if (!fallback) return out;
            refs[i] = *fallback;
        } else {
            refs[i] = *r;
        }
    }
    std::vector<Unit> units = Split(spans);
    for (Unit& u : units) {
        if (u.newline) continue;
        u.width = static_cast<float>(fonts.Measure(refs[u.span], u.text));
        size_t t = u.text.find_last_not_of(' ');
        if (t + 1 < u.text.size())
            u.trailingSpace = u.width - static_cast<float>(fonts.Measure(refs[u.span], u.text.substr(0, t + 1)));
    }
    // Break a unit that alone is wider than the line into characters.
    if (s.wrap && width > 0) {
        std::vector<Unit> split;
        for (Unit& u : units) {
            if (u.newline || u.width - u.trailingSpace <= width) {
                split.push_back(std::move(u));
                continue;
            }
            size_t first = 0;
            NextCodePoint(u.text, first);
            // Only a unit with more than one visible character counts as a broken word; a single
            // wide glyph, with or without spaces after it, cannot be split further.
            if (first < u.text.find_last_not_of(' ') + 1) out.brokeWord = true;
            size_t i = 0;
            while (i < u.text.size()) {
                size_t st = i;
                NextCodePoint(u.text, i);
                Unit c{u.span, u.text.substr(st, i - st)};
                c.width = static_cast<float>(fonts.Measure(refs[u.span], c.text));
                // Each space is now its own unit and counts wholly as trailing, so by itself it
                // does not push past the line's width.
                if (c.text == " ") c.trailingSpace = c.width;
                split.push_back(std::move(c));
            }
        }
        units = std::move(split);
    }

    std::vector<Line> lines(1);
    for (size_t i = 0; i < units.size(); ++i) {
        Unit& u = units[i];
        Line& line = lines.back();
        if (u.newline) {
            line.maxSize = std::max(line.maxSize, spans[u.span].size);
            lines.emplace_back();
            continue;
        }
        float lineContent = line.width;
        // The unit's own trailing spaces may hang over the edge: at width 100, a line of 60 still
        // takes a unit of 45 whose last 5 are space. An empty line takes its first unit at any
        // width, which avoids empty lines before a wide unit.
        if (s.wrap && width > 0 && !line.units.empty() && lineContent + u.width - u.trailingSpace > width + 0.01f) {
            lines.emplace_back();
        }
        // Adding a line can move the vector's storage, so the reference is taken again instead of
        // reusing line.
        Line& l = lines.back();
        l.units.push_back(i);
        l.width += u.width;
        l.maxSize = std::max(l.maxSize, spans[u.span].size);
    }

    float y = 0;
    std::vector<float> lineTops, lineHeights;
    for (Line& l : lines) {
        // A line without units, such as the one after a final newline, still needs a height and
        // borrows the size of the last span.
        if (l.maxSize == 0) l.maxSize = spans.empty() ? s.fontSize : spans.back().size;
        float lh = static_cast<float>(l.maxSize) * s.lineSpacing;
        lineTops.push_back(y);
        lineHeights.push_back(lh);
        y += lh;
    }
    out.height = y;
    out.lines = static_cast<int>(lines.size());

    // Relies on TextAnchor listing three columns for each of three rows: MiddleRight is 5, so
    // column 2 and row 1. Reordering the enum would break this.
    int col = static_cast<int>(s.alignment) % 3, row = static_cast<int>(s.alignment) / 3;
    // Text taller than the rectangle gives a negative offset here, so middle alignment overflows
    // at both ends and lower alignment at the top.
    float y0 = row == 0 ? 0 : row == 1 ? (height - out.height) * 0.5f : height - out.height;
    for (size_t li = 0; li < lines.size(); ++li) {
        Line& l = lines[li];
        if (l.units.empty()) continue;
        // Merge consecutive units of one span into runs; trailing spaces at the line end don't count.
        struct Pending {
            size_t span;
            std::string text;
        };
        std::vector<Pending> runs;
        for (size_t ui : l.units) {
            if (!runs.empty() && runs.back().span == units[ui].span)
                runs.back().text += units[ui].text;
            else
                runs.push_back({units[ui].span, units[ui].text});
        }
        // Trailing spaces can fill whole runs, so trimming goes on into the previous run until
        // something visible remains. Otherwise they would shift centered and right-aligned lines.
        while (!runs.empty()) {
            auto& last = runs.back().text;
            while (!last.empty() && last.back() == ' ') last.pop_back();
            if (!last.empty()) break;
            runs.pop_back();
        }
        if (runs.empty()) continue;
        int maxAscent = 0, maxBox = 0;
        std::vector<float> widths;
        float lineW = 0;
        for (auto& r : runs) {
            FontMetrics m = fonts.Metrics(refs[r.span]);
            maxAscent = std::max(maxAscent, m.ascent);
            maxBox = std::max(maxBox, m.ascent + m.descent);
            // Measured again because merging and trimming have changed the text since the units
            // were measured.
            widths.push_back(static_cast<float>(fonts.Measure(refs[r.span], r.text)));
            lineW += widths.back();
        }
        out.width = std::max(out.width, lineW);
        float x = col == 0 ? 0 : col == 1 ? (width - lineW) * 0.5f : width - lineW;
        // All runs of a line share one baseline, with the tallest box centered in the line height.
        // A height of 52 with ascent 30 and descent 10 puts it at 6 + 30 = 36, and a smaller run
        // with ascent 15 then starts at 21.
        float baseline = y0 + lineTops[li] + (lineHeights[li] - static_cast<float>(maxBox)) * 0.5f +
                         static_cast<float>(maxAscent);
        for (size_t k = 0; k < runs.size(); ++k) {
            FontMetrics m = fonts.Metrics(refs[runs[k].span]);
            TextRun tr;
            tr.text = std::move(runs[k].text);
            tr.font = refs[runs[k].span];
            tr.color = spans[runs[k].span].color;
            // Only the stored position is rounded; x keeps its fraction, so rounding errors do not
            // add up along the line.
            tr.x = std::round(x);
            tr.y = std::round(baseline - static_cast<float>(m.ascent));
            tr.w = widths[k];
            tr.h = static_cast<float>(m.height);
            out.runs.push_back(std::move(tr));
            x += widths[k];
        }
    }
    // Half a pixel of slack absorbs rounding. Width is tested only without wrapping, since wrapped
    // lines were already broken to the width.
    out.fits = out.height <= height + 0.5f && (s.wrap || out.width <= width + 0.5f);
    return out;
}

}  // namespace

// Colors and sizes are stacks with the base style at the bottom, and bold is a nesting count, so a
// closing tag restores the enclosing style. A closing tag with nothing open leaves the base in
// place and stays in the text.
std::vector<TextSpan> ParseRichText(std::string_view text, int baseSize, FontWeight baseWeight, Color baseColor) {
    std::vector<TextSpan> spans;
    std::vector<Color> colors{baseColor};
    std::vector<int> sizes{baseSize};
    int bold = 0;
    std::string cur;
    auto flush = [&] {
        if (cur.empty()) return;
        spans.push_back({std::move(cur), sizes.back(), bold > 0 ? FontWeight::Bold : baseWeight, colors.back()});
        cur.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                bool handled = true;
                Color c;
                int n = 0;
                if (tag.rfind("color=", 0) == 0 && ParseHexColor(tag.substr(6), c)) {
                    // The text so far must be flushed before the style changes, because flush
                    // reads the current top of the stacks.
                    flush();
                    colors.push_back(c);
                } else if (tag == "/color" && colors.size() > 1) {
                    flush();
                    colors.pop_back();
                } else if (tag.rfind("size=", 0) == 0 &&
                           std::from_chars(tag.data() + 5, tag.data() + tag.size(), n).ec == std::errc() && n > 0) {
                    flush();
                    sizes.push_back(n);
                } else if (tag == "/size" && sizes.size() > 1) {
                    flush();
                    sizes.pop_back();
                } else if (tag == "b") {
                    flush();
                    ++bold;
                } else if (tag == "/b" && bold > 0) {
                    flush();
                    --bold;
                } else {
                    handled = false;
                }
                if (handled) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // A rejected tag gives up only its '<', so the rest is scanned again: in "<<b>x" the first
        // '<' is literal and the <b> after it still works.
        cur.push_back(text[i++]);
    }
    flush();
    return spans;
}

TextLayoutResult LayoutText(FontLibrary& fonts, const TextSettings& s, std::string_view text, float width,
                            float height) {
    std::vector<TextSpan> spans = s.richText ? ParseRichText(text, s.fontSize, s.weight, s.color)
                                             : std::vector<TextSpan>{{std::string(text), s.fontSize, s.weight, s.color}};
    if (!s.bestFit) {
        TextLayoutResult r = LayoutAt(fonts, s, spans, 1.0f, width, height);
        r.fontSize = s.fontSize;
        return r;
    }
    // Largest size in [minSize, maxSize] that fits; tag sizes scale with it. A size that
    // has to split a word ("GREE" / "N") counts as not fitting while a smaller one keeps
    // every word whole.
    const int top = s.maxSize > 0 ? s.maxSize : s.fontSize, bottom = std::min(s.minSize, top);
    TextLayoutResult best;
    int bestSize = -1;
    // The second pass, which allows split words, runs only if no size passed the first.
    for (bool wholeWords : {true, false}) {
        int hi = top, lo = bottom;
        while (lo <= hi) {
            // Halving assumes that when one size fits, the smaller ones do too. For 10 to 32 it
            // tries 21, then the upper half if that fits or the lower half if not.
            int mid = (lo + hi) / 2;
            TextLayoutResult r =
                LayoutAt(fonts, s, spans, static_cast<float>(mid) / static_cast<float>(s.fontSize), width, height);
            if (r.fits && !(wholeWords && r.brokeWord)) {
                best = std::move(r);
                bestSize = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        if (bestSize >= 0) break;
    }
    // Nothing fits even at the smallest size, so the text is laid out there anyway and comes back
    // with fits false.
    if (bestSize < 0) {
        int m = std::min(s.minSize, s.maxSize > 0 ? s.maxSize : s.fontSize);
        best = LayoutAt(fonts, s, spans, static_cast<float>(m) / static_cast<float>(s.fontSize), width, height);
        bestSize = m;
    }
    best.fontSize = bestSize;
    return best;
}

}  // namespace pelomir::platform
