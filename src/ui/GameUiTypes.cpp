/*
 * Gathers the UI type registrations into one call, passing the same registry to each unit's own
 * function, so a new unit needs its function added here.
 */
#include "ui/GameUiTypes.h"

#include "ui/CommonMessagePanelScript.h"
#include "ui/KeyPanelScript.h"
#include "ui/PanelOpener.h"
#include "ui/SettingPanelController.h"
#include "ui/PanelAnimationController.h"
#include "ui/UiStyle.h"

namespace pelomir {

void RegisterGameUiTypes(platform::TypeRegistry& registry) {
    RegisterUiStyleTypes(registry);
    RegisterPanelAnimationTypes(registry);
    RegisterNoticeTypes(registry);
    RegisterSettingTypes(registry);
    RegisterKeyPanelTypes(registry);
    RegisterPanelOpenerTypes(registry);
}

}  // namespace pelomir
