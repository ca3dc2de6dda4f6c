#pragma once
// Start-up shared by the game, content-check and tests that load real content.
namespace pelomir::platform {
class TypeRegistry;
}

namespace pelomir::app {

// Registers every module's component, asset, record and enum types (idempotent).
void RegisterAllTypes(platform::TypeRegistry& registry);

}  // namespace pelomir::app
