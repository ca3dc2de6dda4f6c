#pragma once

namespace pelomir::platform {
class TypeRegistry;
}

namespace pelomir {

// Registers every block type of every family (idempotent).
void RegisterBlockTypes(platform::TypeRegistry& registry);
// The sensor and the level-flow/visibility/text/timer families.
void RegisterSensorBlockTypes(platform::TypeRegistry& registry);
void RegisterMiscBlockTypes(platform::TypeRegistry& registry);
// What content-check knows about the blocks (once per registry).
void RegisterBlockContentChecks(platform::TypeRegistry& registry);

}  // namespace pelomir
