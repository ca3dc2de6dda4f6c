#include "AppSetup.h"

#include "platform/bridge/DesktopSdk.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Gestures.h"
#include "platform/physics/PhysicsWorld2D.h"

namespace pelomir::app {

void RegisterAllTypes(platform::TypeRegistry& registry) {
    platform::RegisterCoreTypes(registry);
    // Each module adds its Register...Types(registry) call below.
    platform::RegisterInputTypes(registry);
    platform::RegisterBridgeTypes(registry);
    platform::RegisterPhysicsTypes(registry);
}

}  // namespace pelomir::app
