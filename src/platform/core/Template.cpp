/*
 * Turns content keys into parsed JSON, settings assets and trees of scene objects. A key is
 * checked, mapped to a file under the content root, parsed with a depth bound and cached by key,
 * and failures come back as Result values that say where in the document they arose. Building a
 * template runs in two passes over one LoadContext: first the whole detached tree is made while
 * object references pile up in its pending list, then Resolve fills them in. Only a tree that
 * passed both is attached to the world. Cloning saves an object to the same JSON form and builds
 * it again by that route.
 */
#include "platform/core/Template.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

#ifndef PELOMIR_SOURCE_CONTENT_DIR
// This relative fallback is resolved against the working directory of the process, and it applies
// only when neither the build nor the environment names a folder.
#define PELOMIR_SOURCE_CONTENT_DIR "content"
#endif

namespace pelomir::platform {

// ---- Content ------------------------------------------------------------------------

Content& Content::Current() { return Context::Current().Service<Content>(); }

Content::Content() {
    // An environment variable that is set but empty counts as unset, so it cannot turn the root
    // into an empty path.
    const char* env = std::getenv("PELOMIR_CONTENT_DIR");
    root_ = (env && *env) ? std::filesystem::path(env) : std::filesystem::path(PELOMIR_SOURCE_CONTENT_DIR);
}

void Content::SetRoot(std::filesystem::path root) {
    root_ = std::move(root);
    // Both caches are keyed by content key alone, without the root, so entries kept from the old
    // folder would be returned for the new one.
    ClearCache();
}

// Callers that still hold a shared_ptr keep their document or asset alive; the next load of that
// key reads the file again and yields a different object.
void Content::ClearCache() {
    documents_.clear();
    assets_.clear();
}

static bool ValidKey(std::string_view key) {
    if (key.empty() || key.front() == '/') return false;
    // The unsigned type matters: bytes of UTF-8 names are 0x80 and above, and as signed chars they
    // would be negative and fail the control character test.
    for (unsigned char c : key)
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    // A key names a file under content/: no way out of it.
    size_t start = 0;
    // The bound is <= so that a trailing slash gets one more round. For "ui/" the second round
    // starts at 3, equal to the size, finds an empty part and rejects the key. "ui/menu" passes,
    // while "ui//menu" and "ui/../menu" fail on their middle part.
    while (start <= key.size()) {
        size_t slash = key.find('/', start);
        std::string_view part = key.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

Result<std::filesystem::path> ContentFile(const std::filesystem::path& root, std::string_view key,
                                          std::string_view extension) {
    if (!ValidKey(key)) return Fail("\"" + std::string(key) + "\": not a valid content key");
    std::filesystem::path path = root / (std::string(key) + std::string(extension));
    // A link inside content/ may still lead out of it.
    std::error_code ec;
    // weakly_canonical resolves links in the part of the path that exists and accepts a missing
    // tail, so a file that does not exist is no error here; opening it reports that later.
    auto base = std::filesystem::weakly_canonical(root, ec);
    auto real = ec ? std::filesystem::path() : std::filesystem::weakly_canonical(path, ec);
    if (ec) return Fail(std::string(key) + std::string(extension) + ": " + ec.message());
    // The comparison goes by whole path components, not characters. With base /a/content,
    // /a/content/ui/x.json runs through all of base and is accepted, while /a/content2/x.json
    // stops at "content" and is refused, although it shares the text prefix.
    auto [b, r] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
    if (b != base.end())
        return Fail(std::string(key) + std::string(extension) + ": leads out of the content folder");
    // The path is returned as joined, not in its canonical form, and nothing here promises that
    // the file exists.
    return path;
}

std::filesystem::path Content::PathOf(std::string_view key, std::string_view extension) const {
    auto path = ContentFile(root_, key, extension);
    // The reason for a refusal is dropped: an invalid key becomes an empty path, which Exists
    // reports as not there. Use ContentFile where the message is needed.
    return path ? *path : std::filesystem::path();
}

bool Content::Exists(std::string_view key, std::string_view extension) const {
    auto path = PathOf(key, extension);
    return !path.empty() && std::filesystem::exists(path);
}

namespace {

// The DOM builder with a depth bound and the position of the first error.
class BoundedDom {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // The false turns off exceptions in the library's builder, in keeping with errors being
    // recorded in this class and returned as a failed parse.
    explicit BoundedDom(Json& out) : dom_(out, false) {}
    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) { return dom_.number_float(v, s); }
    bool string(string_t& v) { return dom_.string(v); }
    bool binary(binary_t& v) { return dom_.binary(v); }
    bool key(string_t& v) { return dom_.key(v); }
    // The depth test comes first and short-circuits, so a container past the bound is not created.
    // Returning false from an event makes the parser stop at once, which also bounds the depth of
    // the finished document for code that walks it recursively.
    bool start_object(std::size_t n) { return Deeper() && dom_.start_object(n); }
    bool end_object() { return --depth_, dom_.end_object(); }
    bool start_array(std::size_t n) { return Deeper() && dom_.start_array(n); }
    bool end_array() { return --depth_, dom_.end_array(); }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        errorAt = position;
        // Id 406 is the library's out of range error for a number such as 1e999. It gets a shorter
        // text here, and ParseContentJson adds the position because this text has none.
        error = e.id == 406 ? "number out of range (" + token + ")" : std::string(e.what());
        return false;
    }

    bool tooDeep = false;
    size_t errorAt = 0;
    std::string error;

private:
    // The outermost container counts as level 1, so exactly MAX_JSON_DEPTH levels pass and the
    // next opening bracket fails. A failed step leaves the count raised, since the parse ends
    // there.
    bool Deeper() {
        if (++depth_ <= MAX_JSON_DEPTH) return true;
        tooDeep = true;
        return false;
    }
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    int depth_ = 0;
};

std::string LineColumn(std::string_view text, size_t at) {
    at = std::min(at, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') line++, column = 1;
        else column++;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Where the nesting first goes past the bound (outside strings).
size_t TooDeepAt(std::string_view text) {
    // The parser's start events carry no position, so the text is scanned a second time, and only
    // after a parse has failed on depth. Everything before the offending bracket was accepted by
    // the parser, so plain counting of brackets is enough.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The character after a backslash is skipped so that an escaped quote does not end the
            // string; otherwise brackets later in that string would be counted as nesting.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > MAX_JSON_DEPTH) return i + 1;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return text.size();
}

}  // namespace

Result<Json> ParseContentJson(std::string_view text, std::string_view source) {
    Json doc;
    BoundedDom sax(doc);
    if (Json::sax_parse(text, &sax)) return doc;
    std::string where = std::string(source) + ": ";
    if (sax.tooDeep)
        return Fail(where + LineColumn(text, TooDeepAt(text)) + ": nested deeper than " + std::to_string(MAX_JSON_DEPTH) +
                    " levels");
    // The library's syntax messages already state line and column, so no position is added to
    // them. Other errors get theirs from errorAt below.
    if (sax.error.rfind("[json.exception.parse_error", 0) == 0) return Fail(where + "malformed JSON: " + sax.error);
    return Fail(where + LineColumn(text, sax.errorAt) + ": " + sax.error);
}

Result<std::shared_ptr<const Json>> Content::LoadJson(std::string_view key) {
    // The cached document is shared and const, so every caller of a key sees the same object and
    // edits on disk stay unseen until the cache is cleared. Failures are not cached, so a missing
    // or broken file is tried again on the next call.
    if (auto it = documents_.find(key); it != documents_.end()) return it->second;
    auto path = ContentFile(root_, key, ".json");
    if (!path) return path.failure();
    // Binary mode keeps the bytes as they are on disk, without newline translation.
    std::ifstream in(*path, std::ios::binary);
    if (!in) return Fail(std::string(key) + ".json: not found under " + root_.string());
    std::stringstream ss;
    ss << in.rdbuf();
    auto doc = ParseContentJson(ss.str(), std::string(key) + ".json");
    if (!doc) return doc.failure();
    auto shared = std::make_shared<const Json>(std::move(*doc));
    documents_.emplace(std::string(key), shared);
    return shared;
}

Result<std::shared_ptr<SettingsAsset>> Content::LoadAsset(std::string_view key) {
    if (auto it = assets_.find(key); it != assets_.end()) return it->second;
    // A key is in loadingAssets_ only while its fields are being read, so meeting it here means a
    // nested load came back round. If asset A names B and B names A, the second request for A
    // fails instead of recursing without end.
    if (loadingAssets_.count(key)) return Fail(std::string(key) + ".json: settings asset refers to itself");
    auto doc = LoadJson(key);
    if (!doc) return doc.failure();
    loadingAssets_.emplace(key);
    auto asset = ReadSettingsAsset(**doc, std::string(key) + ".json");
    // The mark is removed before the result is checked, so a failed read does not make later
    // attempts look like a cycle. The asset enters the cache only once it is complete.
    loadingAssets_.erase(loadingAssets_.find(key));
    if (!asset) return asset.failure();
    (*asset)->assetKey = std::string(key);
    assets_.emplace(std::string(key), *asset);
    return *asset;
}

// ---- LoadContext ------------------------------------------------------------------

std::string LoadContext::Where() const {
    // Path parts are joined with slashes after the source name: "root" and "name" in hud.json give
    // "hud.json: root/name". An empty path means the error concerns the document as a whole.
    std::string p;
    for (auto& part : path) p += (p.empty() ? "" : "/") + part;
    return source_ + ": " + (p.empty() ? "(document)" : p);
}

// ---- Settings assets ----------------------------------------------------------------

static Result<void> ReadFields(const TypeRegistry::TypeInfo& info, void* obj, const Json& fields, LoadContext& c) {
    if (!fields.is_object()) return c.Error("expected \"fields\" to be an object");
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // The key stays on the path while the field is read, so that Where() names this field
        // during the read. It is popped before the result is tested, which keeps the path balanced
        // on failure too.
        codec::PushPath(c, it.key());
        const FieldInfo* f = info.FindField(it.key());
        // An unknown field fails the load, so a misspelt name is noticed. A field that the
        // document leaves out is not touched and keeps the value the object was created with.
        Result<void> r = f ? f->Read(obj, it.value(), c) : Result<void>(c.Error("unknown field of " + info.name));
        codec::PopPath(c);
        if (!r) return r;
    }
    return {};
}

Result<std::shared_ptr<SettingsAsset>> ReadSettingsAsset(const Json& doc, std::string_view sourceName) {
    LoadContext c{std::string(sourceName)};
    if (!doc.is_object()) return c.Error("expected a settings asset object");
    if (doc.value("format", "") != "pelomir-asset/1") return c.Error("expected \"format\": \"pelomir-asset/1\"");
    if (!doc.contains("type") || !doc["type"].is_string()) return c.Error("missing \"type\"");
    std::string type = doc["type"].get<std::string>();
    auto& reg = TypeRegistry::Global();
    const auto* info = reg.FindByName(type);
    codec::PushPath(c, "type");
    // A name may be registered and still not be an asset; only types with makeAsset can be created
    // here. The path part pushed above makes the error point at "type", and it stays pushed on
    // this return because the local context ends with it.
    if (!info || !info->makeAsset) return c.Error("unknown settings asset type \"" + type + "\"");
    codec::PopPath(c);
    auto asset = reg.CreateAsset(type);
    if (doc.contains("fields")) {
        codec::PushPath(c, "fields");
        PELOMIR_TRY(ReadFields(*info, asset.get(), doc["fields"], c));
        codec::PopPath(c);
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "format" && it.key() != "type" && it.key() != "fields") {
            codec::PushPath(c, it.key());
            return c.Error("unknown key of a settings asset");
        }
    // References are resolved by path from a template's root, and an asset has no such tree. Only
    // the first offender is named.
    if (!c.pending.empty()) return Fail(c.pending.front().where + ": object references are not allowed in settings assets");
    return asset;
}

// ---- Templates ----------------------------------------------------------------------

class TemplateInstantiator {
public:
    // The context is held by reference and must outlive this object. The outermost user calls
    // BuildDocument and then Resolve; a nested one only builds and hands its pending references
    // outwards.
    explicit TemplateInstantiator(LoadContext& c) : c_(c) {}

    Result<std::unique_ptr<SceneObject>> BuildDocument(const Json& doc) {
        if (!doc.is_object()) return c_.Error("expected a template object");
        if (doc.value("format", "") != "pelomir-template/1") return c_.Error("expected \"format\": \"pelomir-template/1\"");
        if (!doc.contains("root")) return c_.Error("missing \"root\"");
        codec::PushPath(c_, "root");
        auto r = BuildObject(doc["root"], nullptr, true);
        codec::PopPath(c_);
        return r;
    }

    // Runs after the whole tree stands, because a reference may point to an object or component
    // that appears later in the document. Each entry goes one of two ways: a handleIndex of 0 or
    // more looks up a live object by handle, a negative one searches by path from scopeRoot.
    Result<void> Resolve() {
        for (auto& p : c_.pending) {
            Object* target = nullptr;
            if (p.handleIndex >= 0) {
                target = HandleTable::Lookup(Handle{static_cast<uint32_t>(p.handleIndex), static_cast<uint32_t>(p.handleGeneration)});
                if (!target) continue;  // the original's target died: stays unset
                if (!p.assign(target)) return Fail(p.where + ": reference has the wrong type");
                continue;
            }
            SceneObject* obj = p.scopeRoot ? p.scopeRoot->Find(p.path) : nullptr;
            if (!obj) return Fail(p.where + ": reference \"" + p.path + "\" does not resolve");
            target = obj;
            // Without a type the object itself is offered to assign; with one, a component on it
            // is looked for first.
            if (!p.type.empty()) {
                const auto* info = TypeRegistry::Global().FindByName(p.type);
                int seen = 0;
                target = nullptr;
                // Counts only components that match the type, since seen++ is reached only after
                // isA holds. With components T, U, T and index 1, the first T raises seen to 1, U
                // is passed over and the last T is chosen.
                for (size_t i = 0; i < obj->ComponentCount(); ++i)
                    if (info->isA && info->isA(&obj->ComponentAt(i)) && seen++ == p.index) {
                        target = &obj->ComponentAt(i);
                        break;
                    }
                if (!target)
                    return Fail(p.where + ": \"" + p.path + "\" has no " + p.type + (p.index ? "[" + std::to_string(p.index) + "]" : ""));
            }
            if (!p.assign(target))
                return Fail(p.where + ": \"" + p.path + (p.type.empty() ? "" : "#" + p.type) + "\" is not of the field's type" +
                            (p.wantsComponent && p.type.empty() ? " (no matching component on that object)" : ""));
        }
        c_.pending.clear();
        return {};
    }

private:
    Result<void> ApplyTransform(SceneObject& o, const Json& t) {
        if (!t.is_object()) return c_.Error("expected an object");
        Transform& tr = o.GetTransform();
        for (auto it = t.begin(); it != t.end(); ++it) {
            codec::PushPath(c_, it.key());
            Vec3 v;
            auto r = codec::ReadVec3(it.value(), v, c_);
            // The value is read before the key is checked, so each key must hold a valid vector
            // even to reach the unknown key error. Values are local to the parent, and a key that
            // is left out keeps its present value.
            if (r) {
                if (it.key() == "position") tr.SetLocalPosition(v);
                else if (it.key() == "rotation") tr.SetLocalEulerAngles(v);
                else if (it.key() == "scale") tr.SetLocalScale(v);
                else r = c_.Error("unknown transform key");
            }
            codec::PopPath(c_);
            if (!r) return r;
        }
        return {};
    }

    Result<void> ApplyCommon(SceneObject& o, const Json& j, bool isInstanceOverride) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            // These keys are handled by BuildObject and BuildInstance, which also refuses
            // components and children on an instance.
            if (k == "name" || k == "components" || k == "children" || k == "template") continue;
            codec::PushPath(c_, k);
            Result<void> r;
            if (k == "active") {
                bool a = true;
                r = codec::ReadBool(it.value(), a, c_);
                // Only the object's own flag is written, not through SetActive, because the tree
                // is still detached from the scene.
                o.activeSelf_ = a;
            } else if (k == "layer") {
                std::string layer;
                r = codec::ReadString(it.value(), layer, c_);
                o.SetLayer(layer);
            } else if (k == "transform") {
                r = ApplyTransform(o, it.value());
            } else if (const auto* ext = TypeRegistry::Global().FindExtension(k)) {
                // Extensions are tried after the built-in keys, so they cannot replace "active",
                // "layer" or "transform". They work on template instances as well.
                r = (*ext)(o, it.value(), c_);
            } else {
                r = c_.Error(isInstanceOverride ? "not allowed on a template instance" : "unknown object key");
            }
            codec::PopPath(c_);
            if (!r) return r;
        }
        return {};
    }

    Result<void> AddComponents(SceneObject& o, const Json& list) {
        if (!list.is_array()) return c_.Error("expected an array of components");
        auto& reg = TypeRegistry::Global();
        for (size_t i = 0; i < list.size(); ++i) {
            // Error returns inside this loop may leave parts on the path. Any failure abandons the
            // whole build together with its context, so only successful steps need to pop.
            codec::PushPath(c_, i);
            const Json& cj = list[i];
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) return c_.Error("a component needs a \"type\"");
            std::string type = cj["type"].get<std::string>();
            const auto* info = reg.FindByName(type);
            if (!info || !info->makeComponent) {
                codec::PushPath(c_, "type");
                return c_.Error("unknown component type \"" + type + "\"");
            }
            auto comp = reg.CreateComponent(type);
            for (auto it = cj.begin(); it != cj.end(); ++it) {
                const std::string& k = it.key();
                if (k == "type") continue;
                codec::PushPath(c_, k);
                Result<void> r;
                if (k == "enabled") {
                    bool e = true;
                    r = codec::ReadBool(it.value(), e, c_);
                    comp->enabled_ = e;
                } else if (k == "fields") {
                    r = ReadFields(*info, comp.get(), it.value(), c_);
                } else {
                    r = c_.Error("unknown key of a component");
                }
                codec::PopPath(c_);
                if (!r) return r;
            }
            // The owner is assigned only after the fields were read, so a field reader must not
            // rely on GetComponent of the component, which goes through owner_. The list is
            // extended directly, not through Adopt, because no hook may run on a detached tree.
            comp->owner_ = &o;
            o.components_.push_back(std::move(comp));
            codec::PopPath(c_);
        }
        return {};
    }

    Result<std::unique_ptr<SceneObject>> BuildInstance(const Json& j) {
        std::string key;
        codec::PushPath(c_, "template");
        PELOMIR_TRY(codec::ReadString(j["template"], key, c_));
        // The stack holds the chain of templates being built, not all those used so far. With a
        // and b on it, a further a is a cycle, while two instances of b side by side are fine
        // because each nested context gets its own copy.
        if (std::find(c_.templateStack.begin(), c_.templateStack.end(), key) != c_.templateStack.end())
            return c_.Error("template \"" + key + "\" includes itself");
        auto doc = Content::Current().LoadJson(key);
        if (!doc) return c_.Error(doc.error());
        codec::PopPath(c_);
        // The nested template's own paths and references are relative to its root.
        LoadContext inner(key + ".json");
        inner.depth = c_.depth;
        // The object counter is shared through a pointer while depth is copied, so the limits hold
        // over the whole nested build and cannot be restarted by splitting a template into several
        // files.
        inner.objects = c_.objects;
        inner.templateStack = c_.templateStack;
        inner.templateStack.push_back(key);
        TemplateInstantiator sub(inner);
        auto built = sub.BuildDocument(**doc);
        if (!built) return built.failure();
        // Nested references wait for the outermost Resolve. Each still carries the root it is
        // relative to, and that pointer stays good because moving a unique_ptr does not move the
        // object.
        for (auto& p : inner.pending) c_.pending.push_back(std::move(p));
        SceneObject& root = **built;
        if (j.contains("name")) {
            codec::PushPath(c_, "name");
            std::string name;
            PELOMIR_TRY(codec::ReadString(j["name"], name, c_));
            root.SetName(name);
            codec::PopPath(c_);
        }
        // Overrides go on top of the finished nested root. A transform with only "position"
        // therefore keeps the template's rotation and scale.
        PELOMIR_TRY(ApplyCommon(root, j, true));
        if (j.contains("components") || j.contains("children")) return c_.Error("a template instance cannot add components or children");
        return built;
    }

    Result<std::unique_ptr<SceneObject>> BuildObject(const Json& j, SceneObject* parent, bool isRoot) {
        if (!j.is_object()) return c_.Error("expected an object");
        if (j.contains("template")) {
            if (isRoot) return c_.Error("a template's root cannot itself be a template instance");
            return BuildInstance(j);
        }
        if (!j.contains("name") || !j["name"].is_string()) return c_.Error("an object needs a \"name\"");
        // The document root has depth 0, so depths up to MAX_OBJECT_DEPTH - 1 are allowed. An
        // instance is not counted itself: its nested root takes the same depth and is counted
        // once, when it is built.
        if (c_.depth >= MAX_OBJECT_DEPTH)
            return c_.Error("objects nested deeper than " + std::to_string(MAX_OBJECT_DEPTH) + " levels (nested templates included)");
        if (++*c_.objects > MAX_TEMPLATE_OBJECTS)
            return c_.Error("the template builds more than " + std::to_string(MAX_TEMPLATE_OBJECTS) +
                            " objects (nested templates included)");
        auto obj = World::Current().CreateDetached(j["name"].get<std::string>());
        obj->parent_ = parent;
        // Must be set before any fields are read, since references found in them are relative to
        // this root.
        if (isRoot) c_.scopeRoot = obj.get();
        // Runs before the components, so any component an extension adds stands ahead of the
        // listed ones; that order counts for references by index.
        PELOMIR_TRY(ApplyCommon(*obj, j, false));
        if (j.contains("components")) {
            codec::PushPath(c_, "components");
            PELOMIR_TRY(AddComponents(*obj, j["components"]));
            codec::PopPath(c_);
        }
        if (j.contains("children")) {
            codec::PushPath(c_, "children");
            const Json& ch = j["children"];
            if (!ch.is_array()) return c_.Error("expected an array of objects");
            for (size_t i = 0; i < ch.size(); ++i) {
                codec::PushPath(c_, i);
                ++c_.depth;
                auto child = BuildObject(ch[i], obj.get(), false);
                --c_.depth;
                if (!child) return child.failure();
                (*child)->parent_ = obj.get();
                // The parent is set again just before this because an instance comes back from
                // BuildInstance without one; a plain child already had it while its fields were
                // read.
                obj->children_.push_back(std::move(*child));
                codec::PopPath(c_);
            }
            codec::PopPath(c_);
        }
        return obj;
    }

    LoadContext& c_;
};

static Result<std::unique_ptr<SceneObject>> Build(const Json& doc, std::string_view sourceName,
                                                  std::string_view key) {
    LoadContext c{std::string(sourceName)};
    // Putting the template's own key on the stack catches direct self-inclusion at the first
    // nesting. JSON without a key, as from Clone, starts with an empty stack.
    if (!key.empty()) c.templateStack.emplace_back(key);
    TemplateInstantiator t(c);
    auto root = t.BuildDocument(doc);
    if (!root) return root.failure();
    PELOMIR_TRY(t.Resolve());
    return root;
}

Result<SceneObject*> InstantiateJson(const Json& doc, std::string_view sourceName, SceneObject* parent) {
    auto root = Build(doc, sourceName, {});
    if (!root) return root.failure();
    // Attaching comes last, so a failed build leaves nothing in the scene. Ownership moves to the
    // world and the returned pointer does not own the object.
    return &World::Current().Attach(std::move(*root), parent);
}

Result<SceneObject*> Instantiate(std::string_view key, SceneObject* parent) {
    auto doc = Content::Current().LoadJson(key);
    if (!doc) return doc.failure();
    auto root = Build(**doc, std::string(key) + ".json", key);
    if (!root) return root.failure();
    return &World::Current().Attach(std::move(*root), parent);
}

Result<void> ValidateTemplate(const Json& doc, std::string_view sourceName) {
    std::string key(sourceName);
    // Recovers the content key from the file name so that self-inclusion is noticed: "ui/hud.json"
    // has 11 characters and is cut to the 6 of "ui/hud". A bare ".json" is left alone, as it would
    // give an empty key.
    if (key.size() > 5 && key.ends_with(".json")) key.resize(key.size() - 5);
    auto root = Build(doc, sourceName, key);
    if (!root) return root.failure();
    return {};  // the detached tree dies here without any hook having run
}

// ---- Clone ------------------------------------------------------------------------------

static Json SaveObject(const SceneObject& o, SaveContext& ctx) {
    // Writes the form that BuildObject reads, with defaults such as active and enabled left out.
    // Nested templates are written out as plain objects, with no "template" key.
    Json j = Json::object();
    j["name"] = o.Name();
    if (!o.ActiveSelf()) j["active"] = false;
    if (!o.Layer().empty()) j["layer"] = o.Layer();
    const Transform& t = o.GetTransform();
    codec::WriteVec3(j["transform"]["position"], t.LocalPosition());
    codec::WriteVec3(j["transform"]["rotation"], t.LocalEulerAngles());
    codec::WriteVec3(j["transform"]["scale"], t.LocalScale());
    auto& reg = TypeRegistry::Global();
    Json comps = Json::array();
    for (size_t i = 0; i < o.ComponentCount(); ++i) {
        const Component& c = o.ComponentAt(i);
        // Components and children already marked for destruction are left out, so they do not come
        // back to life in the copy.
        if (c.IsDestroying()) continue;
        // Components added in code have no type name; their C++ type still finds them.
        const auto* info = c.TypeName().empty() ? reg.FindByType(typeid(c)) : reg.FindByName(c.TypeName());
        // The clone goes on without a component it cannot name, because BuildObject would reject
        // the whole document over an unknown type.
        if (!info) {
            LogWarn("core", "Clone of {}: component without a registered type skipped", o.Path());
            continue;
        }
        Json cj{{"type", info->name}};
        if (!c.Enabled()) cj["enabled"] = false;
        Json fields = Json::object();
        for (auto& f : info->fields) f.Write(&c, fields[f.name], ctx);
        cj["fields"] = std::move(fields);
        comps.push_back(std::move(cj));
    }
    if (!comps.empty()) j["components"] = std::move(comps);
    if (o.ChildCount()) {
        Json ch = Json::array();
        for (size_t i = 0; i < o.ChildCount(); ++i)
            if (!o.Child(i).IsDestroying()) ch.push_back(SaveObject(o.Child(i), ctx));
        j["children"] = std::move(ch);
    }
    return j;
}

Result<SceneObject*> Clone(SceneObject& original, SceneObject* parent) {
    SaveContext ctx(original);
    // The saved tree passes through the full template build, so a clone also obeys the depth and
    // object limits and fails as a whole if it exceeds them.
    Json doc{{"format", "pelomir-template/1"}, {"root", SaveObject(original, ctx)}};
    // Object-level extensions (such as "rect") save through components of their own.
    return InstantiateJson(doc, "clone of " + original.Path(), parent);
}

void RegisterCoreTypes(TypeRegistry&) {}

}  // namespace pelomir::platform
