#include "AppSetup.h"

#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"

namespace pelomir::app {

void RegisterAllTypes(platform::TypeRegistry& registry) {
    platform::RegisterCoreTypes(registry);
    // Each module adds its Register...Types(registry) call below.
}

}  // namespace pelomir::app
