#pragma once
// Template registration of the drawing components.
#include <string>

#include "platform/core/TypeRegistry.h"

namespace pelomir::platform {

void RegisterRenderTypes(TypeRegistry& registry);

// A content key held as a plain string (sprites, fonts): reads {"asset": key} or a string.
template <class T>
FieldInfo KeyField(std::string name, std::string T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](void* obj, const Json& j, LoadContext& c) -> Result<void> {
        AssetKey k;
        PELOMIR_TRY(codec::ReadAssetKey(j, k, c));
        static_cast<T*>(obj)->*member = k.key;
        return {};
    };
    f.write = [member](const void* obj, Json& j, SaveContext&) {
        codec::WriteAssetKey(j, AssetKey{static_cast<const T*>(obj)->*member});
    };
    return f;
}

}  // namespace pelomir::platform
