#pragma once
namespace pelomir::platform {
class TypeRegistry;
}

namespace pelomir {
// Every component, record and asset of the menus and panels.
void RegisterGameUiTypes(platform::TypeRegistry& registry);
}  // namespace pelomir
