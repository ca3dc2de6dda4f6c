#pragma once
// A text in the game's eight languages, authored in templates and settings assets under
// these member names. Text() gives the current language's text.
#include <string>

#include "platform/core/TypeRegistry.h"

namespace pelomir {

struct MultiLanguageText {
    std::string 中文;
    std::string English;
    std::string 葡语;
    std::string 西语;
    std::string 法语;
    std::string 日语;
    std::string 韩语;
    std::string 德语;

    // The current language's text (English for a language it does not know).
    const std::string& Text() const;
    bool operator==(const MultiLanguageText&) const = default;
};

// Eight-language text shared by several places (notice lists, level catalogues).
class MLT_Asset : public platform::SettingsAsset {
public:
    MultiLanguageText MLT;
};

}  // namespace pelomir
