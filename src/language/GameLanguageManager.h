#pragma once
// The current language of the game. Chinese on every device unless the player chose
// another (the --language option, the settings panel); a change publishes
// OnLanguageChange, and every live applier and switcher refreshes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rx/Rx.h"

namespace pelomir {

class GameLanguageManager {
public:
    enum class SupportedLanguage : int32_t {
        Chinese = 0, English = 1, Portuguese = 2, Spanish = 3, French = 4, Japanese = 5, Korean = 6, German = 7
    };

    // Fixed on first read (Chinese) unless set since.
    static SupportedLanguage CurrentLanguage();
    // Main thread. Publishes OnLanguageChange when the language really changes.
    static void SetCurrentLanguage(SupportedLanguage language);
    static platform::rx::Observable<platform::rx::Unit> OnLanguageChange();

    // A language choice: its code ("zh", "en", "pt", "es", "fr", "ja", "ko", "de") and
    // its name in its own language, for the --language option and the settings panel.
    struct Choice {
        SupportedLanguage language;
        const char* code;
        const char* name;
    };
    static const std::vector<Choice>& Choices();
    static std::optional<SupportedLanguage> FromCode(std::string_view code);
    static std::string_view Code(SupportedLanguage language);
};

}  // namespace pelomir
