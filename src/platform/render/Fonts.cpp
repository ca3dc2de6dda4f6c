/*
 * Locates font faces, opens them on demand and uses them to measure and rasterise UTF-8 text.
 * InitFrom picks the default regular and bold faces, and Get turns a content key or the default
 * into a FontRef, an index into faces_ plus a size. Metrics, Measure and Render hand that FontRef
 * to Open, which keeps each opened handle in open_ until the destructor closes it. Key lookups and
 * text widths are cached too, so repeated requests avoid the disk and the font engine.
 */
#include "platform/render/Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>

#include "platform/log/Log.h"

namespace pelomir::platform {

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> FontFiles(const fs::path& dir, bool onlyCjk) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
         it != end; it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec)) continue;
        std::string ext = it->path().extension().string();
        // The unsigned char parameter matters: std::tolower is undefined for negative char values,
        // which non-ASCII file names can produce.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext != ".ttc" && ext != ".otf" && ext != ".ttf") continue;
        // The name filter spares opening every installed system font just to read its family.
        if (onlyCjk && it->path().filename().string().find("CJK") == std::string::npos) continue;
        out.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the same set of files give the same choice of
    // face.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

FontLibrary::FontLibrary() {
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            LogError("render", "font engine: {}", TTF_GetError());
            return;
        }
    }
    ttfInit_ = true;
}

FontLibrary::~FontLibrary() {
    // Fonts have to be closed while the font engine is still running, so this comes before
    // TTF_Quit.
    for (auto& [k, f] : open_) TTF_CloseFont(f);
    if (ttfInit_) TTF_Quit();
}

int FontLibrary::AddFace(std::string path, int index) {
    faces_.push_back({std::move(path), index});
    return static_cast<int>(faces_.size()) - 1;
}

std::vector<fs::path> FontLibrary::SystemFontDirs() {
    std::vector<fs::path> dirs = {"/usr/share/fonts", "/usr/local/share/fonts"};
    // An empty variable counts as unset; otherwise the result would be the relative path "fonts",
    // searched under the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) dirs.push_back(fs::path(xdg) / "fonts");
    if (const char* home = std::getenv("HOME"); home && *home) {
        dirs.push_back(fs::path(home) / ".local/share/fonts");
        dirs.push_back(fs::path(home) / ".fonts");
    }
    return dirs;
}

Result<void> FontLibrary::Init(const fs::path& contentRoot) { return InitFrom(contentRoot, SystemFontDirs()); }

Result<void> FontLibrary::InitFrom(const fs::path& contentRoot, const std::vector<fs::path>& systemDirs) {
    // Set before the early returns, so even a call that finds the library ready changes where Get
    // looks for keys it has not cached yet.
    contentRoot_ = contentRoot;
    if (!ttfInit_) return Fail("font engine failed to start");
    if (Ready()) return {};
    // Content fonts go first in the list and therefore win over system ones.
    std::vector<fs::path> candidates = FontFiles(contentRoot / "fonts", false);
    for (const auto& d : systemDirs)
        for (auto& f : FontFiles(d, true)) candidates.push_back(f);

    for (const auto& file : candidates) {
        // Opening face 0 is only a way to learn how many faces the file holds; the loop below then
        // reads each face's names.
        TTF_Font* probe = TTF_OpenFontIndex(file.string().c_str(), 12, 0);
        if (!probe) continue;
        long faces = TTF_FontFaces(probe);
        TTF_CloseFont(probe);
        // Regular and bold may come from different files: once one is found, later files can only
        // fill in the other.
        for (long i = 0; i < faces && (regular_ < 0 || bold_ < 0); ++i) {
            TTF_Font* f = TTF_OpenFontIndex(file.string().c_str(), 12, i);
            if (!f) continue;
            const char* family = TTF_FontFaceFamilyName(f);
            const char* style = TTF_FontFaceStyleName(f);
            // The names may be null and belong to the open font, so they are copied into strings
            // before it is closed.
            std::string fam = family ? family : "", sty = style ? style : "";
            TTF_CloseFont(f);
            if (fam != DEFAULT_FONT_FAMILY) continue;
            if (sty == "Regular" && regular_ < 0) regular_ = AddFace(file.string(), static_cast<int>(i));
            if (sty == "Bold" && bold_ < 0) bold_ = AddFace(file.string(), static_cast<int>(i));
        }
        if (regular_ >= 0 && bold_ >= 0) break;
    }
    if (regular_ < 0)
        return Fail(std::string("Chinese font \"") + DEFAULT_FONT_FAMILY +
                    "\" not found: install the Debian package " + DEFAULT_FONT_PACKAGE +
                    " (apt-get install " + DEFAULT_FONT_PACKAGE + ") or put the font under " +
                    (contentRoot / "fonts").string());
    if (bold_ < 0) {
        LogWarn("render", "no bold face of {}; bold text uses the regular face", DEFAULT_FONT_FAMILY);
        bold_ = regular_;
    }
    LogInfo("render", "font {}: {} #{}", DEFAULT_FONT_FAMILY, faces_[regular_].path, faces_[regular_].index);
    return {};
}

std::string FontLibrary::DefaultFacePath(FontWeight w) const {
    int f = w == FontWeight::Bold ? bold_ : regular_;
    return f >= 0 ? faces_[f].path + "#" + std::to_string(faces_[f].index) : std::string();
}

// The weight matters only for the default font; a content key names a single file and always uses
// its face 0. Misses are remembered as -1, so a file added after a failed lookup is not noticed.
// The clamp turns a size of 0 or less into 1, which keeps the returned FontRef valid.
Result<FontRef> FontLibrary::Get(std::string_view key, FontWeight weight, int size) {
    size = std::clamp(size, 1, 1000);
    if (key.empty()) {
        if (regular_ < 0) return Fail("no default font (FontLibrary not initialised)");
        return FontRef{weight == FontWeight::Bold ? bold_ : regular_, size};
    }
    std::string k(key);
    if (auto it = keyFaces_.find(k); it != keyFaces_.end()) {
        if (it->second < 0) return Fail("font '" + k + "' not found");
        return FontRef{it->second, size};
    }
    for (const char* ext : {".ttf", ".otf", ".ttc"}) {
        fs::path p = contentRoot_ / (k + ext);
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) {
            int face = AddFace(p.string(), 0);
            // Opening at once makes an unreadable file fail here, with the key in the message, and
            // not later while drawing.
            if (!Open({face, size})) {
                keyFaces_[k] = -1;
                return Fail("font '" + k + "' (" + p.string() + "): " + TTF_GetError());
            }
            keyFaces_[k] = face;
            return FontRef{face, size};
        }
    }
    keyFaces_[k] = -1;
    LogError("render", "font '{}' not found under {}", k, contentRoot_.string());
    return Fail("font '" + k + "' not found");
}

TTF_Font* FontLibrary::Open(FontRef f) {
    if (!f.Valid() || f.face >= static_cast<int>(faces_.size())) return nullptr;
    // The face fills the high 32 bits and the size the low 32, so pairs cannot collide: face 2 at
    // size 24 gives 0x0000000200000018.
    uint64_t key = (static_cast<uint64_t>(f.face) << 32) | static_cast<uint32_t>(f.size);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    const Face& face = faces_[f.face];
    TTF_Font* font = TTF_OpenFontIndex(face.path.c_str(), f.size, face.index);
    if (!font) {
        LogError("render", "font {} #{} size {}: {}", face.path, face.index, f.size, TTF_GetError());
        return nullptr;
    }
    open_[key] = font;
    return font;
}

FontMetrics FontLibrary::Metrics(FontRef f) {
    TTF_Font* font = Open(f);
    if (!font) return {};
    // SDL_ttf reports the descent as negative below the baseline, so -5 becomes 5 here.
    return {TTF_FontAscent(font), -TTF_FontDescent(font), TTF_FontHeight(font)};
}

int FontLibrary::Measure(FontRef f, std::string_view utf8) {
    if (utf8.empty()) return 0;
    std::string key;
    key.reserve(utf8.size() + 12);
    // The separators keep face 1 at size 24 ("1:24:") apart from face 12 at size 4 ("12:4:").
    key.append(std::to_string(f.face)).push_back(':');
    key.append(std::to_string(f.size)).push_back(':');
    key.append(utf8);
    if (auto it = widthCache_.find(key); it != widthCache_.end()) return it->second;
    TTF_Font* font = Open(f);
    int w = 0, h = 0;
    // A string_view need not end in a null byte, which the C call requires, hence the temporary
    // string.
    if (font) TTF_SizeUTF8(font, std::string(utf8).c_str(), &w, &h);
    // The whole cache is dropped once it passes 50000 entries, which bounds memory when the text
    // keeps changing; widths are then simply measured again.
    if (widthCache_.size() > 50000) widthCache_.clear();
    widthCache_.emplace(std::move(key), w);
    return w;
}

FontLibrary::Raster FontLibrary::Render(FontRef f, std::string_view utf8) {
    Raster out;
    TTF_Font* font = Open(f);
    if (!font || utf8.empty()) return out;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, std::string(utf8).c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return out;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!conv) return out;
    out.w = conv->w;
    out.h = conv->h;
    out.argb.resize(static_cast<size_t>(out.w) * static_cast<size_t>(out.h));
    SDL_LockSurface(conv);
    for (int y = 0; y < out.h; ++y) {
        // The pitch is in bytes and may exceed four times the width, so rows are copied one by one
        // to leave out the padding.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch);
        std::copy(row, row + out.w, out.argb.begin() + static_cast<long>(y) * out.w);
    }
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return out;
}

}  // namespace pelomir::platform
