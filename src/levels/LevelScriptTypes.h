#pragma once

namespace pelomir::platform {
class TypeRegistry;
}

namespace pelomir {

// Registers the scripts written for single levels (idempotent).
void RegisterLevelScriptTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
