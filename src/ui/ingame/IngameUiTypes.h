#pragma once

namespace pelomir::platform {
class TypeRegistry;
}

namespace pelomir {
// The in-game interface's components, for templates.
void RegisterIngameUiTypes(platform::TypeRegistry& registry);
}  // namespace pelomir
