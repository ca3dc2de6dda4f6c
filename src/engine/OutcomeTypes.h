#pragma once

namespace pelomir::platform {
class TypeRegistry;
}

namespace pelomir {

// Registers the level outcome blocks, show/hide, editor events and the tween enums
// (idempotent).
void RegisterOutcomeTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
