#pragma once
// Shows the one scene object made for the current language, and switches on every
// language change for as long as it exists. (The text appliers: MLT_TextAppliers.h.)
#include <memory>

#include "language/MultiLanguageText.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace pelomir {

class MLT_ObjectSwitcher : public platform::Component {
public:
    platform::Ref<platform::SceneObject> CN, EN, Portuguese, Spanish, French, Japanese, Korean, German;

    // Every set object off, then the current language's on (if set).
    void Switch();

protected:
    void OnCreate() override;
};

}  // namespace pelomir
