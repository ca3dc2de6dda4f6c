#pragma once
// Template registration of the UI components and of the "rect" object key.
namespace pelomir::platform {
class TypeRegistry;
void RegisterUiTypes(TypeRegistry& registry);
}  // namespace pelomir::platform
