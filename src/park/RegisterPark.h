#pragma once
namespace pelomir::platform {
class TypeRegistry;
}

namespace pelomir {

// The park's settings-asset types (HangUpSetting and its records) and its components.
void RegisterParkTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
