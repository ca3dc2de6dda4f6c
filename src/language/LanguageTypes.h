#pragma once
namespace pelomir::platform {
class TypeRegistry;
}

namespace pelomir {

// MultiLanguageText, MLT_Asset, the appliers and the switcher, for templates.
void RegisterLanguageTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
