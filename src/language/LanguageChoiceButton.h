#pragma once
// A button of the language choice (the settings panel): a click makes its language the
// current one.
#include "language/GameLanguageManager.h"
#include "platform/core/Component.h"

namespace pelomir {

class LanguageChoiceButton : public platform::Component {
public:
    GameLanguageManager::SupportedLanguage language = GameLanguageManager::SupportedLanguage::Chinese;

protected:
    void OnCreate() override;
};

}  // namespace pelomir
