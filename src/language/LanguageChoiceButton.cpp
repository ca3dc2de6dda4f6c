/*
 * Makes a click on the object's button select this component's language; without a button it only
 * logs a warning.
 */
#include "language/LanguageChoiceButton.h"

#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"

namespace pelomir {

using namespace platform;

void LanguageChoiceButton::OnCreate() {
    Button* button = GetComponent<Button>();
    if (!button) {
        LogWarn("language", "{}: LanguageChoiceButton without a Button", Owner().Path());
        return;
    }
    // The handler checks this reference on each click instead of using `this`.
    Ref<LanguageChoiceButton> self(this);
    button->Clicked().Connect([self] {
        if (auto* p = self.Get()) GameLanguageManager::SetCurrentLanguage(p->language);
    }).Release();
}

}  // namespace pelomir
