/*
 * Keeps the selected language and tells subscribers when it changes. The state is a service of the
 * current context, shared by the getter, the setter and the change stream. One table of choices
 * serves the code lookups in both directions.
 */
#include "language/GameLanguageManager.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Context.h"
#include "platform/device/DeviceInfo.h"
#include "platform/log/Log.h"

namespace pelomir {

using namespace platform;
using L = GameLanguageManager::SupportedLanguage;

namespace {
// An empty currentLanguage means that nothing has read or set it yet.
struct LanguageState {
    std::optional<L> currentLanguage;
    rx::Subject<rx::Unit> onLanguageChange;
};
LanguageState& State() { return Context::Current().Service<LanguageState>(); }

bool IsChineseSystemLanguage(std::string_view lang) {
    return lang == "Chinese" || lang == "ChineseSimplified" || lang == "ChineseTraditional";
}
}  // namespace

L GameLanguageManager::CurrentLanguage() {
    auto& s = State();
    if (!s.currentLanguage) {
        // Both answers select Chinese: the game is Chinese first on every device; other
        // languages are the player's choice.
        const std::string& system = DeviceInfo::Current().SystemLanguage();
        s.currentLanguage = IsChineseSystemLanguage(system) ? L::Chinese : L::Chinese;
    }
    return *s.currentLanguage;
}

void GameLanguageManager::SetCurrentLanguage(L language) {
    auto& s = State();
    // Setting a language before the first read counts as a change, even to Chinese; after a read
    // has fixed Chinese, setting Chinese publishes nothing.
    bool changed = !s.currentLanguage || *s.currentLanguage != language;
    // Stored before publishing, so a subscriber that asks for CurrentLanguage gets the new one.
    s.currentLanguage = language;
    if (!changed) return;
    LogInfo("language", "language: {}", Code(language));
    s.onLanguageChange.OnNext(rx::unit);
}

rx::Observable<rx::Unit> GameLanguageManager::OnLanguageChange() { return State().onLanguageChange.AsObservable(); }

const std::vector<GameLanguageManager::Choice>& GameLanguageManager::Choices() {
    static const std::vector<Choice> choices = {
        {L::Chinese, "zh", "中文"},        {L::English, "en", "English"}, {L::Portuguese, "pt", "Português"},
        {L::Spanish, "es", "Español"},     {L::French, "fr", "Français"}, {L::Japanese, "ja", "日本語"},
        {L::Korean, "ko", "한국어"},        {L::German, "de", "Deutsch"},
    };
    return choices;
}

// Case is ignored but the whole code must match: "EN" gives English, "en-US" gives nothing.
std::optional<L> GameLanguageManager::FromCode(std::string_view code) {
    std::string lower(code);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& c : Choices())
        if (lower == c.code) return c.language;
    return std::nullopt;
}

// A value missing from the table gives "en".
std::string_view GameLanguageManager::Code(L language) {
    for (const auto& c : Choices())
        if (c.language == language) return c.code;
    return "en";
}

}  // namespace pelomir
