#pragma once
// Template registration of the drawing components.
#include <string>

#include "platform/core/TypeRegistry.h"

namespace pelomir::platform {

void RegisterRenderTypes(TypeRegistry& registry);

// A content key held as a plain string (sprites, fonts): reads {"asset": key} or a string.
namespace detail {
template <class T>
Result<void> ReadKeyField(const FieldInfo& f, void* obj, const Json& j, LoadContext& c) {
    AssetKey k;
    PELOMIR_TRY(codec::ReadAssetKey(j, k, c));
    static_cast<T*>(obj)->*f.Accessor<std::string T::*>() = k.key;
    return {};
}
template <class T>
void WriteKeyField(const FieldInfo& f, const void* obj, Json& j, SaveContext&) {
    codec::WriteAssetKey(j, AssetKey{static_cast<const T*>(obj)->*f.Accessor<std::string T::*>()});
}
}  // namespace detail

template <class T>
FieldInfo KeyField(const char* name, std::string T::*member) {
    return FieldInfo(name, &detail::ReadKeyField<T>, &detail::WriteKeyField<T>, member);
}

}  // namespace pelomir::platform
