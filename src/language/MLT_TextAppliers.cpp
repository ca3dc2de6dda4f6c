/*
 * Fills a label with the current language's text on creation and after each language change.
 */
#include "language/MLT_TextAppliers.h"

#include "language/GameLanguageManager.h"
#include "platform/log/Log.h"
#include "platform/rx/Rx.h"
#include "platform/ui/Text.h"

namespace pelomir {

using namespace platform;

template <class Label>
void MLT_TextApplierOf<Label>::OnCreate() {
    t = GetComponent<Label>();
    if (!t) LogWarn("language", "{}: no label for {}", Owner().Path(), TypeName());
    // The asset's text is copied once, before the first Apply; later changes to the asset do not
    // reach this component.
    if (MLT_Asset) MLT = MLT_Asset->MLT;
    Apply();
    Ref<MLT_TextApplierOf> self(this);
    GameLanguageManager::OnLanguageChange()
        .Subscribe([self](rx::Unit) {
            if (auto* p = self.Get()) p->Apply();
        })
        .AddTo(*this);
}

template <class Label>
void MLT_TextApplierOf<Label>::Apply() {
    if (Label* label = t.Get()) label->SetText(MLT.Text());
}

// The bodies live in this file, so each label type in use must be instantiated here.
template class MLT_TextApplierOf<Text>;
template class MLT_TextApplierOf<RichText>;

}  // namespace pelomir
