#pragma once
namespace pelomir::platform {
class TypeRegistry;
}
namespace pelomir {
// The key-code client's types for templates: the dispatcher component and the goods enum.
void RegisterMyServerClientTypes(platform::TypeRegistry& registry);
}  // namespace pelomir
