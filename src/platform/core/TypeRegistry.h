#pragma once
// The registry of types that templates and settings assets can name: components,
// settings assets, records (plain structs) and enums, each with its editor fields.
// Registration is explicit: each module has a Register...Types(TypeRegistry&) function
// called at start-up (self-registering statics would be dropped by the linker).
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <cstring>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Result.h"
#include "platform/core/SceneObject.h"

namespace pelomir::platform {

using Json = nlohmann::json;
class LoadContext;
class SaveContext;

// A key of an asset that a platform module resolves later (sprite, clip, font, template).
struct AssetKey {
    std::string key;
    bool empty() const { return key.empty(); }
    bool operator==(const AssetKey&) const = default;
};

// Base of settings assets (id holders, level catalogues, game settings, text assets).
class SettingsAsset {
public:
    virtual ~SettingsAsset() = default;
    // The key it was loaded from ("ids/door_open"); empty when made in code.
    std::string assetKey;
    const std::string& TypeName() const { return typeName_; }

private:
    friend class TypeRegistry;
    std::string typeName_;
};

// One editor field: its name (a literal) and two plain functions that read and write it
// through the accessor kept beside them (a member pointer, or a getter and a setter).
// Plain and trivially copyable on purpose: a registration of hundreds of fields then
// compiles to two small functions a field and a copy of bytes, not a string and two
// type-erased closures a field.
struct FieldInfo {
    using ReadFn = Result<void> (*)(const FieldInfo& field, void* object, const Json& value, LoadContext& ctx);
    using WriteFn = void (*)(const FieldInfo& field, const void* object, Json& out, SaveContext& ctx);

    FieldInfo() = default;
    template <class A>
    FieldInfo(const char* fieldName, ReadFn readFn, WriteFn writeFn, A accessor)
        : name(fieldName), read(readFn), write(writeFn) {
        static_assert(std::is_trivially_copyable_v<A> && sizeof(A) <= sizeof(access_), "accessor too large");
        std::memcpy(access_, &accessor, sizeof(A));
    }

    Result<void> Read(void* object, const Json& value, LoadContext& ctx) const { return read(*this, object, value, ctx); }
    void Write(const void* object, Json& out, SaveContext& ctx) const { write(*this, object, out, ctx); }
    // The accessor given at construction, as the type it was given as.
    template <class A>
    A Accessor() const {
        A a;
        std::memcpy(&a, access_, sizeof(A));
        return a;
    }

    const char* name = "";
    ReadFn read = nullptr;
    WriteFn write = nullptr;

private:
    struct Probe {
        void F();
    };
    alignas(std::max_align_t) unsigned char access_[2 * sizeof(void (Probe::*)())]{};  // a getter and a setter
};
static_assert(std::is_trivially_copyable_v<FieldInfo>);

// ---- value codecs: JSON <-> C++ for each field kind --------------------------------
namespace codec {
Result<void> ReadBool(const Json& j, bool& out, LoadContext& ctx);
Result<void> ReadInt(const Json& j, int64_t& out, int64_t lo, int64_t hi, LoadContext& ctx);
Result<void> ReadDouble(const Json& j, double& out, LoadContext& ctx);
Result<void> ReadString(const Json& j, std::string& out, LoadContext& ctx);
Result<void> ReadVec2(const Json& j, Vec2& out, LoadContext& ctx);
Result<void> ReadVec3(const Json& j, Vec3& out, LoadContext& ctx);
Result<void> ReadColor(const Json& j, Color& out, LoadContext& ctx);
Result<void> ReadQuat(const Json& j, Quat& out, LoadContext& ctx);
Result<void> ReadAssetKey(const Json& j, AssetKey& out, LoadContext& ctx);
Result<void> ReadEnum(const Json& j, std::type_index type, int64_t& out, LoadContext& ctx);
Result<void> ReadRecord(const Json& j, std::type_index type, void* record, LoadContext& ctx);
// Arrays: checks the kind and gives the size; elements are read through ElementAt.
Result<void> ReadArray(const Json& j, size_t& size, LoadContext& ctx);
const Json& ElementAt(const Json& j, size_t i);
// A reference field: records what must be assigned once the whole tree exists.
// `assign` receives the target object (a SceneObject, or a Component when the
// reference names one with "#Type") and returns false when it has the wrong type.
Result<void> ReadRef(const Json& j, std::function<bool(Object*)> assign, bool wantsComponent,
                     std::string_view expected, LoadContext& ctx);
Result<std::shared_ptr<SettingsAsset>> ReadAsset(const Json& j, LoadContext& ctx);
void PushPath(LoadContext& ctx, std::string_view part);
void PushPath(LoadContext& ctx, size_t index);
void PopPath(LoadContext& ctx);

void WriteBool(Json& out, bool v);
void WriteInt(Json& out, int64_t v);
void WriteDouble(Json& out, double v);
void WriteString(Json& out, const std::string& v);
void WriteVec2(Json& out, Vec2 v);
void WriteVec3(Json& out, Vec3 v);
void WriteColor(Json& out, Color v);
void WriteQuat(Json& out, Quat v);
void WriteAssetKey(Json& out, const AssetKey& v);
void WriteNull(Json& out);
void WriteEmptyArray(Json& out);
Json& WriteArrayElement(Json& out, size_t i);  // makes `out` an array of at least i+1
void WriteEnum(Json& out, std::type_index type, int64_t v);
void WriteRecord(Json& out, std::type_index type, const void* record, SaveContext& ctx);
void WriteRef(Json& out, const Object* target, SaveContext& ctx);
void WriteAsset(Json& out, const SettingsAsset* asset);
}  // namespace codec

template <class M>
struct Codec {
    // Any other class type is a registered record.
    static Result<void> Read(M& m, const Json& j, LoadContext& c) { return codec::ReadRecord(j, typeid(M), &m, c); }
    static void Write(const M& m, Json& j, SaveContext& c) { codec::WriteRecord(j, typeid(M), &m, c); }
};
template <>
struct Codec<bool> {
    static Result<void> Read(bool& m, const Json& j, LoadContext& c) { return codec::ReadBool(j, m, c); }
    static void Write(const bool& m, Json& j, SaveContext&) { codec::WriteBool(j, m); }
};
template <class M>
    requires(std::is_integral_v<M> && !std::is_same_v<M, bool>)
struct Codec<M> {
    static Result<void> Read(M& m, const Json& j, LoadContext& c) {
        int64_t v = 0;
        constexpr int64_t lo = std::is_signed_v<M> ? static_cast<int64_t>(std::numeric_limits<M>::min()) : 0;
        constexpr int64_t hi = sizeof(M) >= 8 ? std::numeric_limits<int64_t>::max()
                                              : static_cast<int64_t>(std::numeric_limits<M>::max());
        PELOMIR_TRY(codec::ReadInt(j, v, lo, hi, c));
        m = static_cast<M>(v);
        return {};
    }
    static void Write(const M& m, Json& j, SaveContext&) { codec::WriteInt(j, static_cast<int64_t>(m)); }
};
template <class M>
    requires std::is_floating_point_v<M>
struct Codec<M> {
    static Result<void> Read(M& m, const Json& j, LoadContext& c) {
        double v = 0;
        PELOMIR_TRY(codec::ReadDouble(j, v, c));
        m = static_cast<M>(v);
        return {};
    }
    static void Write(const M& m, Json& j, SaveContext&) { codec::WriteDouble(j, static_cast<double>(m)); }
};
template <class M>
    requires std::is_enum_v<M>
struct Codec<M> {
    static Result<void> Read(M& m, const Json& j, LoadContext& c) {
        int64_t v = 0;
        PELOMIR_TRY(codec::ReadEnum(j, typeid(M), v, c));
        m = static_cast<M>(v);
        return {};
    }
    static void Write(const M& m, Json& j, SaveContext&) { codec::WriteEnum(j, typeid(M), static_cast<int64_t>(m)); }
};
#define PELOMIR_PLAIN_CODEC(T, R, W)                                                       \
    template <>                                                                            \
    struct Codec<T> {                                                                      \
        static Result<void> Read(T& m, const Json& j, LoadContext& c) { return codec::R(j, m, c); } \
        static void Write(const T& m, Json& j, SaveContext&) { codec::W(j, m); }           \
    };
PELOMIR_PLAIN_CODEC(std::string, ReadString, WriteString)
PELOMIR_PLAIN_CODEC(Vec2, ReadVec2, WriteVec2)
PELOMIR_PLAIN_CODEC(Vec3, ReadVec3, WriteVec3)
PELOMIR_PLAIN_CODEC(Color, ReadColor, WriteColor)
PELOMIR_PLAIN_CODEC(Quat, ReadQuat, WriteQuat)
PELOMIR_PLAIN_CODEC(AssetKey, ReadAssetKey, WriteAssetKey)
#undef PELOMIR_PLAIN_CODEC

template <class X>
struct Codec<std::vector<X>> {
    static Result<void> Read(std::vector<X>& m, const Json& j, LoadContext& c) {
        size_t n = 0;
        PELOMIR_TRY(codec::ReadArray(j, n, c));
        // Sized first: reference fields keep the address of their element until resolved.
        m.clear();
        m.resize(n);
        for (size_t i = 0; i < n; ++i) {
            codec::PushPath(c, i);
            auto r = Codec<X>::Read(m[i], codec::ElementAt(j, i), c);
            codec::PopPath(c);
            if (!r) return r;
        }
        return {};
    }
    static void Write(const std::vector<X>& m, Json& j, SaveContext& c) {
        codec::WriteEmptyArray(j);
        for (size_t i = 0; i < m.size(); ++i) Codec<X>::Write(m[i], codec::WriteArrayElement(j, i), c);
    }
};

template <class T>
struct Codec<Ref<T>> {
    static Result<void> Read(Ref<T>& m, const Json& j, LoadContext& c) {
        m = Ref<T>();
        Ref<T>* slot = &m;
        return codec::ReadRef(
            j,
            [slot](Object* o) {
                T* t = nullptr;
                if constexpr (std::is_same_v<T, SceneObject>) {
                    t = dynamic_cast<SceneObject*>(o);
                } else if (auto* so = dynamic_cast<SceneObject*>(o)) {
                    t = so->template GetComponent<T>();
                } else {
                    t = dynamic_cast<T*>(o);
                }
                *slot = Ref<T>(t);
                return t != nullptr;
            },
            !std::is_same_v<T, SceneObject>, typeid(T).name(), c);
    }
    static void Write(const Ref<T>& m, Json& j, SaveContext& c) { codec::WriteRef(j, m.Get(), c); }
};

template <class T>
    requires std::is_base_of_v<SettingsAsset, T>
struct Codec<std::shared_ptr<T>> {
    static Result<void> Read(std::shared_ptr<T>& m, const Json& j, LoadContext& c) {
        auto r = codec::ReadAsset(j, c);
        if (!r) return r.failure();
        if (!*r) {
            m.reset();
            return {};
        }
        m = std::dynamic_pointer_cast<T>(*r);
        if (!m) return Fail("asset '" + (*r)->assetKey + "' is a " + (*r)->TypeName() + ", not the expected type");
        return {};
    }
    static void Write(const std::shared_ptr<T>& m, Json& j, SaveContext&) { codec::WriteAsset(j, m.get()); }
};

namespace detail {
template <class T, class M>
Result<void> ReadMember(const FieldInfo& f, void* obj, const Json& j, LoadContext& c) {
    return Codec<M>::Read(static_cast<T*>(obj)->*f.Accessor<M T::*>(), j, c);
}
template <class T, class M>
void WriteMember(const FieldInfo& f, const void* obj, Json& j, SaveContext& c) {
    Codec<M>::Write(static_cast<const T*>(obj)->*f.Accessor<M T::*>(), j, c);
}
template <class T, class V>
struct PropertyAccess {
    V (T::*get)() const;
    void (T::*set)(V);
};
template <class T, class V>
Result<void> ReadProperty(const FieldInfo& f, void* obj, const Json& j, LoadContext& c) {
    std::remove_cvref_t<V> v{};
    PELOMIR_TRY(Codec<std::remove_cvref_t<V>>::Read(v, j, c));
    (static_cast<T*>(obj)->*f.Accessor<PropertyAccess<T, V>>().set)(v);
    return {};
}
template <class T, class V>
void WriteProperty(const FieldInfo& f, const void* obj, Json& j, SaveContext& c) {
    Codec<std::remove_cvref_t<V>>::Write((static_cast<const T*>(obj)->*f.Accessor<PropertyAccess<T, V>>().get)(), j, c);
}
}  // namespace detail

template <class T, class M>
FieldInfo Field(const char* name, M T::*member) {
    return FieldInfo(name, &detail::ReadMember<T, M>, &detail::WriteMember<T, M>, member);
}

// A field whose value is set through functions (for settable properties).
template <class T, class V>
FieldInfo Property(const char* name, V (T::*get)() const, void (T::*set)(V)) {
    return FieldInfo(name, &detail::ReadProperty<T, V>, &detail::WriteProperty<T, V>,
                     detail::PropertyAccess<T, V>{get, set});
}

using ObjectExtension = std::function<Result<void>(SceneObject& object, const Json& value, LoadContext& ctx)>;
using ContentCheck = std::function<std::vector<std::string>(const std::string& key, const Json& document)>;

class TypeRegistry {
public:
    struct TypeInfo {
        std::string name;
        std::type_index type = typeid(void);
        std::vector<FieldInfo> fields;
        std::unique_ptr<Component> (*makeComponent)() = nullptr;
        std::shared_ptr<SettingsAsset> (*makeAsset)() = nullptr;
        bool (*isA)(const Component*) = nullptr;  // components only
        const FieldInfo* FindField(std::string_view n) const;
    };
    struct EnumInfo {
        std::string name;
        std::vector<std::pair<std::string, int64_t>> members;
    };

    // The process-wide registry (registration is idempotent).
    static TypeRegistry& Global();

    template <class T>
    void AddComponent(std::string name, std::vector<FieldInfo> fields) {
        static_assert(std::is_base_of_v<Component, T>);
        TypeInfo info{std::move(name), typeid(T), std::move(fields), nullptr, nullptr, nullptr};
        if constexpr (std::is_default_constructible_v<T>) info.makeComponent = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        info.isA = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
        Add(std::move(info));
    }
    // Registers fields a base class shares, so AddComponent of derived types can append them.
    template <class T>
    void AddAsset(std::string name, std::vector<FieldInfo> fields) {
        static_assert(std::is_base_of_v<SettingsAsset, T>);
        TypeInfo info{std::move(name), typeid(T), std::move(fields), nullptr, nullptr, nullptr};
        info.makeAsset = []() -> std::shared_ptr<SettingsAsset> { return std::make_shared<T>(); };
        Add(std::move(info));
    }
    template <class T>
    void AddRecord(std::string name, std::vector<FieldInfo> fields) {
        Add(TypeInfo{std::move(name), typeid(T), std::move(fields), nullptr, nullptr, nullptr});
    }
    template <class E>
    void AddEnum(std::string name, std::vector<std::pair<std::string, E>> members) {
        EnumInfo info{std::move(name), {}};
        for (auto& [n, v] : members) info.members.emplace_back(n, static_cast<int64_t>(v));
        AddEnumInfo(typeid(E), std::move(info));
    }
    void AddObjectExtension(std::string key, ObjectExtension fn) { extensions_[std::move(key)] = std::move(fn); }
    // content-check runs these on documents whose "format" matches.
    void AddContentCheck(std::string format, ContentCheck fn) { contentChecks_[std::move(format)].push_back(std::move(fn)); }

    const TypeInfo* FindByName(std::string_view name) const;
    const TypeInfo* FindByType(std::type_index t) const;
    const EnumInfo* FindEnum(std::type_index t) const;
    const ObjectExtension* FindExtension(std::string_view key) const;
    const std::vector<ContentCheck>* FindContentChecks(std::string_view format) const;
    std::vector<std::string> ComponentNames() const;

    // Creates a registered component with its type name set (nullptr if unknown).
    std::unique_ptr<Component> CreateComponent(std::string_view name) const;
    std::shared_ptr<SettingsAsset> CreateAsset(std::string_view name) const;
    static void SetTypeName(Component& c, const std::string& name) { c.typeName_ = name; }
    static void SetTypeName(SettingsAsset& a, const std::string& name) { a.typeName_ = name; }

private:
    void Add(TypeInfo info);
    void AddEnumInfo(std::type_index t, EnumInfo info);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
    std::map<std::type_index, EnumInfo> enums_;
    std::map<std::string, ObjectExtension, std::less<>> extensions_;
    std::map<std::string, std::vector<ContentCheck>, std::less<>> contentChecks_;
};

}  // namespace pelomir::platform
