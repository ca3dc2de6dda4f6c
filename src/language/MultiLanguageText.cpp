/*
 * Picks the member that belongs to the current language, returned by reference and so valid only
 * while this text exists.
 */
#include "language/MultiLanguageText.h"

#include "language/GameLanguageManager.h"

namespace pelomir {

const std::string& MultiLanguageText::Text() const {
    using L = GameLanguageManager::SupportedLanguage;
    switch (GameLanguageManager::CurrentLanguage()) {
        case L::Chinese: return 中文;
        case L::Portuguese: return 葡语;
        case L::Spanish: return 西语;
        case L::French: return 法语;
        case L::Japanese: return 日语;
        case L::Korean: return 韩语;
        case L::German: return 德语;
        // English shares the final return with values outside the enum.
        case L::English: break;
    }
    return English;
}

}  // namespace pelomir
