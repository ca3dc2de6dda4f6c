#pragma once

namespace pelomir::platform {
class TypeRegistry;
}

namespace pelomir {

// Registers every block type of the click, touch and motion families (idempotent).
void RegisterBlockTypes(platform::TypeRegistry& registry);
// What content-check knows about the blocks (once per registry).
void RegisterBlockContentChecks(platform::TypeRegistry& registry);

}  // namespace pelomir
