/*
 * Keeps one object per language and shows the current one, first on creation and then after each
 * language change.
 */
#include "language/MLT_Appliers.h"

#include "language/GameLanguageManager.h"
#include "platform/log/Log.h"
#include "platform/rx/Rx.h"

namespace pelomir {

using namespace platform;

void MLT_ObjectSwitcher::OnCreate() {
    Switch();
    // The subscription holds a Ref and looks it up on each call, so a switcher that is gone is
    // skipped.
    Ref<MLT_ObjectSwitcher> self(this);
    GameLanguageManager::OnLanguageChange()
        .Subscribe([self](rx::Unit) {
            if (auto* p = self.Get()) p->Switch();
        })
        .AddTo(*this);
}

void MLT_ObjectSwitcher::Switch() {
    // The order must match the numeric values of SupportedLanguage, which index this array.
    const Ref<SceneObject>* byLanguage[] = {&CN, &EN, &Portuguese, &Spanish, &French, &Japanese, &Korean, &German};
    for (const auto* o : byLanguage)
        if (SceneObject* p = o->Get()) p->SetActive(false);
    auto i = static_cast<size_t>(GameLanguageManager::CurrentLanguage());
    if (i < std::size(byLanguage))
        if (SceneObject* p = byLanguage[i]->Get()) p->SetActive(true);
}

}  // namespace pelomir
