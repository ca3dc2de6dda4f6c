#pragma once
// Fonts through SDL2_ttf. The default face is Noto Sans CJK SC, found by family
// name (the collection's first face is the Japanese one): first under
// content/fonts/, then in the system font folders. Other fonts are content keys
// ("fonts/title" -> content/fonts/title.ttf|otf|ttc).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Result.h"

typedef struct _TTF_Font TTF_Font;

namespace pelomir::platform {

enum class FontWeight { Regular, Bold };

inline constexpr const char* DEFAULT_FONT_FAMILY = "Noto Sans CJK SC";
// Named in the start-up error when the default face is missing.
inline constexpr const char* DEFAULT_FONT_PACKAGE = "fonts-noto-cjk";

// A face at a pixel size; cheap to copy.
struct FontRef {
    int face = -1;
    int size = 0;
    bool Valid() const { return face >= 0 && size > 0; }
    bool operator==(const FontRef&) const = default;
};

struct FontMetrics {
    int ascent = 0, descent = 0, height = 0;  // descent positive below the baseline
};

class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Finds the default Regular and Bold faces; the failure names the package to install.
    Result<void> Init(const std::filesystem::path& contentRoot);
    // The same with explicit system font folders (tests).
    Result<void> InitFrom(const std::filesystem::path& contentRoot, const std::vector<std::filesystem::path>& systemDirs);
    static std::vector<std::filesystem::path> SystemFontDirs();
    bool Ready() const { return regular_ >= 0; }

    // key "" = the default face. A missing key is an error naming the key.
    Result<FontRef> Get(std::string_view key, FontWeight weight, int size);
    FontMetrics Metrics(FontRef f);
    // Advance width of a UTF-8 string in pixels (shaped).
    int Measure(FontRef f, std::string_view utf8);
    // White glyphs with coverage in alpha, 0xAARRGGBB; empty for an empty string.
    struct Raster {
        int w = 0, h = 0;
        std::vector<uint32_t> argb;
    };
    Raster Render(FontRef f, std::string_view utf8);

    // Where the default faces came from (log, tests).
    std::string DefaultFacePath(FontWeight w) const;

private:
    struct Face {
        std::string path;
        int index = 0;
    };
    TTF_Font* Open(FontRef f);
    int AddFace(std::string path, int index);

    std::vector<Face> faces_;
    std::unordered_map<uint64_t, TTF_Font*> open_;
    std::unordered_map<std::string, int> keyFaces_;  // content key -> face
    std::unordered_map<std::string, int> widthCache_;
    std::filesystem::path contentRoot_;
    int regular_ = -1, bold_ = -1;
    bool ttfInit_ = false;
};

}  // namespace pelomir::platform
