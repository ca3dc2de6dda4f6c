#pragma once

namespace pelomir::platform {
class TypeRegistry;
}

namespace pelomir {

// Registers the node engine's components, settings assets, records and enums (idempotent).
void RegisterEngineTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
