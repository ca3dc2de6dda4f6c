/*
 * Keeps the table of types that content can name, and converts field values between JSON and C++.
 * The codec functions look records, enums and reference types up in Global(), so a type has to be
 * registered before a document using it is read. Readers report failures through LoadContext,
 * whose path is kept right by pairing PushPath with PopPath. A reference may name an object that
 * is not built yet, so ReadRef only queues it in the context's pending list. WriteRef produces the
 * two forms that ReadRef takes back: a path inside the saved subtree, or a handle.
 */
#include "platform/core/TypeRegistry.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

#include "platform/core/JsonText.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"

namespace pelomir::platform {

// Built on the first call, so modules can register their types in whatever order start-up runs
// them.
TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry r;
    return r;
}

const FieldInfo* TypeRegistry::TypeInfo::FindField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// The two maps hold plain pointers to entries owned by types_. Each entry has its own allocation,
// so growth of the vector does not move it.
void TypeRegistry::Add(TypeInfo info) {
    auto it = byName_.find(info.name);
    if (it != byName_.end()) {
        // Replacing the entry in place keeps TypeInfo pointers valid and both maps correct, which
        // holds only if the type is unchanged. FieldInfo pointers from FindField do not survive,
        // since the fields vector is replaced.
        PELOMIR_ASSERT(it->second->type == info.type, "type name registered twice for different types: " + info.name);
        *it->second = std::move(info);  // re-registration replaces (idempotent start-up)
        return;
    }
    types_.push_back(std::make_unique<TypeInfo>(std::move(info)));
    TypeInfo* p = types_.back().get();
    byName_[p->name] = p;
    byType_[p->type] = p;
}

void TypeRegistry::AddEnumInfo(std::type_index t, EnumInfo info) { enums_[t] = std::move(info); }

const TypeRegistry::TypeInfo* TypeRegistry::FindByName(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}
const TypeRegistry::TypeInfo* TypeRegistry::FindByType(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}
const TypeRegistry::EnumInfo* TypeRegistry::FindEnum(std::type_index t) const {
    auto it = enums_.find(t);
    return it == enums_.end() ? nullptr : &it->second;
}
const ObjectExtension* TypeRegistry::FindExtension(std::string_view key) const {
    auto it = extensions_.find(key);
    return it == extensions_.end() ? nullptr : &it->second;
}
const std::vector<ContentCheck>* TypeRegistry::FindContentChecks(std::string_view format) const {
    auto it = contentChecks_.find(format);
    return it == contentChecks_.end() ? nullptr : &it->second;
}

// The names come out sorted because byName_ is an ordered map. Assets, records and components
// without a default constructor have no makeComponent and are left out.
std::vector<std::string> TypeRegistry::ComponentNames() const {
    std::vector<std::string> out;
    for (auto& [n, t] : byName_)
        if (t->makeComponent) out.push_back(n);
    return out;
}

// Returns null for a name that is registered but cannot be made as a component. The name set here
// is what WriteRef later puts after the '#', so a component built another way needs SetTypeName to
// be referable by path.
std::unique_ptr<Component> TypeRegistry::CreateComponent(std::string_view name) const {
    const TypeInfo* t = FindByName(name);
    if (!t || !t->makeComponent) return nullptr;
    auto c = t->makeComponent();
    c->typeName_ = t->name;
    return c;
}

std::shared_ptr<SettingsAsset> TypeRegistry::CreateAsset(std::string_view name) const {
    const TypeInfo* t = FindByName(name);
    if (!t || !t->makeAsset) return nullptr;
    auto a = t->makeAsset();
    a->typeName_ = t->name;
    return a;
}

namespace codec {
namespace {
const char* KindName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        default: return "an unsupported value";
    }
}
Failure Expected(LoadContext& c, const char* what, const Json& j) {
    return c.Error(std::string("expected ") + what + ", got " + KindName(j));
}
// May leave out partly filled on failure, so callers read into a local array and copy it over only
// on success.
Result<void> ReadFloats(const Json& j, float* out, size_t n, const char* what, LoadContext& c) {
    if (!j.is_array() || j.size() != n) return Expected(c, what, j);
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return Expected(c, what, j);
        out[i] = j[i].get<float>();
    }
    return {};
}
int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}
}  // namespace

// Every push needs one pop on each way out, errors included, or later messages name the wrong
// place.
void PushPath(LoadContext& c, std::string_view part) { c.path.emplace_back(part); }
void PushPath(LoadContext& c, size_t index) { c.path.push_back(std::to_string(index)); }
void PopPath(LoadContext& c) { c.path.pop_back(); }

Result<void> ReadBool(const Json& j, bool& out, LoadContext& c) {
    if (!j.is_boolean()) return Expected(c, "a boolean", j);
    out = j.get<bool>();
    return {};
}

// The parser stores 3.0 as a float, 3 as unsigned and -3 as signed, so each kind has its own
// branch. A float passes if it is whole: 3.0 is read as 3, while 3.5 is refused. For an 8-bit
// unsigned field the limits are 0 and 255, so 256 is an error and not a wrapped 0.
Result<void> ReadInt(const Json& j, int64_t& out, int64_t lo, int64_t hi, LoadContext& c) {
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (std::floor(d) != d) return c.Error("expected a whole number, got " + DumpJson(j));
        if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) return c.Error("number out of range: " + DumpJson(j));
        out = static_cast<int64_t>(d);
        return {};
    }
    // Has to come before the signed branch: is_number_integer is true for unsigned values too, and
    // one above the int64_t maximum would turn negative when read as signed.
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi)) return c.Error("number out of range: " + DumpJson(j));
        out = static_cast<int64_t>(u);
        return {};
    }
    if (!j.is_number_integer()) return Expected(c, "a whole number", j);
    out = j.get<int64_t>();
    if (out < lo || out > hi) return c.Error("number out of range: " + DumpJson(j));
    return {};
}

Result<void> ReadDouble(const Json& j, double& out, LoadContext& c) {
    if (!j.is_number()) return Expected(c, "a number", j);
    out = j.get<double>();
    return {};
}

Result<void> ReadString(const Json& j, std::string& out, LoadContext& c) {
    if (!j.is_string()) return Expected(c, "a string", j);
    out = j.get<std::string>();
    return {};
}

Result<void> ReadVec2(const Json& j, Vec2& out, LoadContext& c) {
    float f[2];
    PELOMIR_TRY(ReadFloats(j, f, 2, "[x, y]", c));
    out = {f[0], f[1]};
    return {};
}

Result<void> ReadVec3(const Json& j, Vec3& out, LoadContext& c) {
    if (j.is_array() && j.size() == 2) {  // a 2D position may leave z out
        float f[2];
        PELOMIR_TRY(ReadFloats(j, f, 2, "[x, y, z]", c));
        out = {f[0], f[1], 0};
        return {};
    }
    float f[3];
    PELOMIR_TRY(ReadFloats(j, f, 3, "[x, y, z]", c));
    out = {f[0], f[1], f[2]};
    return {};
}

// Rotations are stored as Euler angles in degrees. ReadVec3 also takes two entries, so [0, 90]
// means 0, 90, 0.
Result<void> ReadQuat(const Json& j, Quat& out, LoadContext& c) {
    Vec3 e;
    PELOMIR_TRY(ReadVec3(j, e, c));
    out = Quat::Euler(e);
    return {};
}

Result<void> ReadColor(const Json& j, Color& out, LoadContext& c) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return c.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
        float ch[4] = {1, 1, 1, 1};
        // Each pass reads the two digits after position i and stores them in channel i / 2.
        // "#FF8000" runs with i = 0, 2, 4 and gives 1, 128 / 255 (about 0.5) and 0; alpha keeps
        // its preset 1.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) return c.Error("bad hex digit in colour \"" + s + "\"");
            ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return {};
    }
    // Array entries are used as they are, neither divided by 255 nor clamped. With three entries
    // alpha stays 1.
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float f[4] = {1, 1, 1, 1};
        PELOMIR_TRY(ReadFloats(j, f, j.size(), "a colour [r, g, b, a]", c));
        out = {f[0], f[1], f[2], f[3]};
        return {};
    }
    return Expected(c, "a colour (\"#RRGGBB\" or [r, g, b, a])", j);
}

// Takes null, a bare string or an object with the single member "asset". Null clears the key, and
// whether the asset exists is not checked here.
Result<void> ReadAssetKey(const Json& j, AssetKey& out, LoadContext& c) {
    if (j.is_null()) {
        out.key.clear();
        return {};
    }
    if (j.is_string()) {
        out.key = j.get<std::string>();
        return {};
    }
    if (j.is_object() && j.size() == 1 && j.contains("asset") && j["asset"].is_string()) {
        out.key = j["asset"].get<std::string>();
        return {};
    }
    return Expected(c, "an asset key {\"asset\": \"key\"}", j);
}

// A number is stored without a name lookup, which lets values that WriteEnum had no name for load
// again. Names must match exactly, and an enum that is not registered can be read only from
// numbers.
Result<void> ReadEnum(const Json& j, std::type_index type, int64_t& out, LoadContext& c) {
    const auto* info = TypeRegistry::Global().FindEnum(type);
    if (j.is_number_integer() || j.is_number_unsigned()) {
        out = j.get<int64_t>();
        return {};
    }
    if (!j.is_string()) return Expected(c, "an enum member name or number", j);
    std::string name = j.get<std::string>();
    if (info)
        for (auto& [n, v] : info->members)
            if (n == name) {
                out = v;
                return {};
            }
    std::string known;
    if (info)
        for (auto& m : info->members) known += (known.empty() ? "" : ", ") + m.first;
    return c.Error("unknown member \"" + name + "\" of " + (info ? info->name : std::string("enum")) +
                   (known.empty() ? "" : " (one of: " + known + ")"));
}

// record must point to an object of exactly the given type, since the field functions cast it back
// from void*. Fields missing from the JSON keep their current values. Reading stops at the first
// error, with earlier fields already written.
Result<void> ReadRecord(const Json& j, std::type_index type, void* record, LoadContext& c) {
    const auto* info = TypeRegistry::Global().FindByType(type);
    if (!info) return c.Error(std::string("field of unregistered record type ") + type.name());
    if (!j.is_object()) return Expected(c, ("a " + info->name + " object").c_str(), j);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = info->FindField(it.key());
        PushPath(c, it.key());
        if (!f) {
            // Built before PopPath so that the message's path still ends in the unknown field's
            // name.
            auto e = c.Error("unknown field of " + info->name);
            PopPath(c);
            return e;
        }
        auto r = f->Read(record, it.value(), c);
        PopPath(c);
        if (!r) return r;
    }
    return {};
}

Result<void> ReadArray(const Json& j, size_t& size, LoadContext& c) {
    if (!j.is_array()) return Expected(c, "an array", j);
    size = j.size();
    return {};
}

const Json& ElementAt(const Json& j, size_t i) { return j[i]; }

// Assigns nothing yet: assign runs once the tree exists, so the field it writes to must stay at
// the same address until then. Null queues nothing, because the Ref codec has already cleared the
// field.
Result<void> ReadRef(const Json& j, std::function<bool(Object*)> assign, bool wantsComponent, std::string_view expected,
                     LoadContext& c) {
    if (j.is_null()) return {};
    LoadContext::PendingRef p;
    // Taken now because the context's path will have moved on by the time the reference is
    // resolved.
    p.where = c.Where();
    p.assign = std::move(assign);
    p.wantsComponent = wantsComponent;
    p.expected = std::string(expected);
    p.scopeRoot = c.scopeRoot;
    // The form WriteRef uses for a target it cannot name by path; the object is identified by
    // handle index and generation.
    if (j.is_object() && j.contains("$handle") && j["$handle"].is_array() && j["$handle"].size() == 2) {
        p.handleIndex = j["$handle"][0].get<int64_t>();
        p.handleGeneration = j["$handle"][1].get<int64_t>();
        c.pending.push_back(std::move(p));
        return {};
    }
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string() || j.size() != 1)
        return Expected(c, "a reference {\"ref\": \"path#Type\"} or null", j);
    // "door/lock#Lock[1]" splits into path "door/lock", type "Lock" and index 1. Without '#' the
    // whole text is the path, and without brackets the index stays 0.
    std::string text = j["ref"].get<std::string>();
    size_t hash = text.find('#');
    p.path = text.substr(0, hash);
    if (hash != std::string::npos) {
        std::string type = text.substr(hash + 1);
        size_t br = type.find('[');
        if (br != std::string::npos) {
            if (type.back() != ']') return c.Error("bad component index in reference \"" + text + "\"");
            try {
                // std::stoi throws on empty brackets, on text that does not start with a number
                // and on values too large for int; the catch turns these into a located error.
                p.index = std::stoi(type.substr(br + 1, type.size() - br - 2));
            } catch (...) {
                return c.Error("bad component index in reference \"" + text + "\"");
            }
            type = type.substr(0, br);
        }
        // Checked while reading, so a misspelled type is reported before the tree is resolved.
        if (!TypeRegistry::Global().FindByName(type)) return c.Error("reference names unknown component type \"" + type + "\"");
        p.type = type;
    }
    c.pending.push_back(std::move(p));
    return {};
}

// Loads the asset at once, unlike ReadAssetKey, which only stores the key. Null succeeds with an
// empty pointer.
Result<std::shared_ptr<SettingsAsset>> ReadAsset(const Json& j, LoadContext& c) {
    if (j.is_null()) return std::shared_ptr<SettingsAsset>();
    AssetKey key;
    PELOMIR_TRY(ReadAssetKey(j, key, c));
    auto r = Content::Current().LoadAsset(key.key);
    // Wrapped so that the message names the place that refers to the asset as well as the load
    // error itself.
    if (!r) return c.Error(r.error());
    return *r;
}

void WriteBool(Json& out, bool v) { out = v; }
void WriteInt(Json& out, int64_t v) { out = v; }
void WriteDouble(Json& out, double v) { out = v; }
void WriteString(Json& out, const std::string& v) { out = v; }
void WriteVec2(Json& out, Vec2 v) { out = Json::array({v.x, v.y}); }
void WriteVec3(Json& out, Vec3 v) { out = Json::array({v.x, v.y, v.z}); }
// Written as numbers and not as hex, which would round each channel to steps of 1/255 and could
// not hold values above 1.
void WriteColor(Json& out, Color v) { out = Json::array({v.r, v.g, v.b, v.a}); }
// ReadQuat expects angles, so the quaternion is converted back; the angles may differ from those
// first entered and still mean the same rotation.
void WriteQuat(Json& out, Quat v) { WriteVec3(out, v.EulerAngles()); }
void WriteAssetKey(Json& out, const AssetKey& v) {
    if (v.key.empty()) out = nullptr;
    else out = Json{{"asset", v.key}};
}
void WriteNull(Json& out) { out = nullptr; }
void WriteEmptyArray(Json& out) { out = Json::array(); }
// Fills gaps with null, so index 2 on an empty array gives three entries. The returned reference
// holds only until the array grows again, as push_back may move the elements.
Json& WriteArrayElement(Json& out, size_t i) {
    if (!out.is_array()) out = Json::array();
    while (out.size() <= i) out.push_back(nullptr);
    return out[i];
}
// If two members share a value, the one registered first gives the name. Without a match the
// number itself is written, which ReadEnum accepts.
void WriteEnum(Json& out, std::type_index type, int64_t v) {
    if (const auto* info = TypeRegistry::Global().FindEnum(type))
        for (auto& [n, value] : info->members)
            if (value == v) {
                out = n;
                return;
            }
    out = v;
}
void WriteRecord(Json& out, std::type_index type, const void* record, SaveContext& ctx) {
    out = Json::object();
    const auto* info = TypeRegistry::Global().FindByType(type);
    if (!info) return;
    // Indexing with a new name adds a null entry, which the field's writer then fills in. Fields
    // at their default value are written too.
    for (auto& f : info->fields) f.Write(record, out[f.name], ctx);
}
void WriteRef(Json& out, const Object* target, SaveContext& ctx) {
    if (!target) {
        out = nullptr;
        return;
    }
    const auto* so = dynamic_cast<const SceneObject*>(target);
    const auto* comp = dynamic_cast<const Component*>(target);
    const SceneObject* owner = so ? so : (comp ? &comp->Owner() : nullptr);
    // A path works only for targets inside the saved subtree, and it lets a copy point at its own
    // objects. A component without a type name cannot be written after '#', so it takes the handle
    // form below.
    if (owner && owner->IsChildOf(ctx.root) && (so || !comp->TypeName().empty())) {
        std::string path;
        // Climbs from the owner and puts each name in front: "hand" becomes "arm/hand". The root's
        // own name is left out, so a reference to the root itself ends up empty and is written as
        // ".".
        for (const SceneObject* o = owner; o != &ctx.root; o = o->Parent()) path = o->Name() + (path.empty() ? "" : "/" + path);
        if (path.empty()) path = ".";
        if (comp) {
            // Counts the earlier components on the same object that pass isA, derived types
            // included. The first match gets no suffix and the third gets "[2]".
            int index = 0;
            const auto* info = TypeRegistry::Global().FindByName(comp->TypeName());
            for (size_t i = 0; i < owner->ComponentCount(); ++i) {
                const Component& c = owner->ComponentAt(i);
                if (&c == comp) break;
                if (info && info->isA(&c)) ++index;
            }
            path += "#" + comp->TypeName() + (index ? "[" + std::to_string(index) + "]" : "");
        }
        out = Json{{"ref", path}};
        return;
    }
    Handle h = target->GetHandle();
    out = Json{{"$handle", Json::array({h.index, h.generation})}};
}
void WriteAsset(Json& out, const SettingsAsset* asset) {
    // Without a key there is nothing a reader could look up, so null is written and ReadAsset
    // gives an empty pointer back.
    if (!asset || asset->assetKey.empty()) out = nullptr;
    else out = Json{{"asset", asset->assetKey}};
}
}  // namespace codec

}  // namespace pelomir::platform
