#include "ui/GameUiTypes.h"

#include "ui/CommonMessagePanelScript.h"
#include "ui/PanelAnimationController.h"
#include "ui/UiStyle.h"

namespace pelomir {

void RegisterGameUiTypes(platform::TypeRegistry& registry) {
    RegisterUiStyleTypes(registry);
    RegisterPanelAnimationTypes(registry);
    RegisterNoticeTypes(registry);
}

}  // namespace pelomir
