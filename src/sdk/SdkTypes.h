#pragma once
namespace pelomir::platform {
class TypeRegistry;
}

namespace pelomir {

// The SDK-facing components and the placement enum, for templates.
void RegisterSdkTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
