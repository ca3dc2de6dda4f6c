#pragma once
// Object templates and settings assets from content/ (see docs/content-format.md).
// Errors name the file and the JSON path: "templates/x.json: root/children/0: message".
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/core/TypeRegistry.h"

namespace pelomir::platform {

class SceneObject;

// Bounds on what a content file may ask for, so a hostile or broken file ends in a
// located error instead of an exhausted stack or memory.
inline constexpr int MAX_JSON_DEPTH = 256;              // arrays and objects inside each other
inline constexpr int MAX_OBJECT_DEPTH = 64;             // scene objects, nested templates included
inline constexpr size_t MAX_TEMPLATE_OBJECTS = 20000;   // objects one instantiation builds

// Content JSON text: malformed text and numbers out of range are reported with their
// line and column, nesting beyond MAX_JSON_DEPTH is refused while parsing.
Result<Json> ParseContentJson(std::string_view text, std::string_view source);

// The file of a content key under `root`. A key is a relative path of plain names
// (no "", ".", "..", backslashes or control characters), and the file it names, links
// followed, must lie inside `root`. Every reader of content goes through this.
Result<std::filesystem::path> ContentFile(const std::filesystem::path& root, std::string_view key,
                                          std::string_view extension);

// Where content lives, and a cache of parsed documents and settings assets by key.
class Content {
public:
    static Content& Current();
    Content();

    const std::filesystem::path& Root() const { return root_; }
    void SetRoot(std::filesystem::path root);
    // content/<key>.json, parsed once.
    Result<std::shared_ptr<const Json>> LoadJson(std::string_view key);
    bool Exists(std::string_view key, std::string_view extension = ".json") const;
    // ContentFile under Root(); an empty path when the key is refused.
    std::filesystem::path PathOf(std::string_view key, std::string_view extension = ".json") const;
    // Settings assets are shared: one instance per key.
    Result<std::shared_ptr<SettingsAsset>> LoadAsset(std::string_view key);
    void ClearCache();

private:
    std::filesystem::path root_;
    std::map<std::string, std::shared_ptr<const Json>, std::less<>> documents_;
    std::map<std::string, std::shared_ptr<SettingsAsset>, std::less<>> assets_;
    std::set<std::string, std::less<>> loadingAssets_;  // cycle guard
};

// State of one load: source name, JSON path, the references waiting for the tree.
class LoadContext {
public:
    explicit LoadContext(std::string source) : source_(std::move(source)) {}
    std::string Where() const;  // "file: json/path"
    Failure Error(const std::string& message) const { return Fail(Where() + ": " + message); }
    const std::string& Source() const { return source_; }

    // Internal, for the codecs and the instantiator.
    struct PendingRef {
        std::string where;
        std::string path;
        std::string type;  // "#Type" part, may be empty
        int index = 0;
        int64_t handleIndex = -1, handleGeneration = 0;  // clone of a reference outside the subtree
        SceneObject* scopeRoot = nullptr;
        std::function<bool(Object*)> assign;
        bool wantsComponent = false;
        std::string expected;
    };
    std::vector<std::string> path;
    std::vector<PendingRef> pending;
    SceneObject* scopeRoot = nullptr;   // references resolve relative to this object
    std::vector<std::string> templateStack;  // nested template keys, for cycles
    int depth = 0;                           // objects above the one being built
    std::shared_ptr<size_t> objects = std::make_shared<size_t>(0);  // built so far, nested templates too

private:
    std::string source_;
};

class SaveContext {
public:
    explicit SaveContext(const SceneObject& root) : root(root) {}
    const SceneObject& root;
};

// Builds the template's tree under `parent` (nullptr = scene root), resolves its
// references, then runs OnCreate/OnEnable for the active objects.
Result<SceneObject*> Instantiate(std::string_view templateKey, SceneObject* parent = nullptr);
Result<SceneObject*> InstantiateJson(const Json& document, std::string_view sourceName, SceneObject* parent = nullptr);
// Builds and resolves without attaching anything to the scene (content-check).
Result<void> ValidateTemplate(const Json& document, std::string_view sourceName);
// A copy of a live object's subtree with every registered component and field. References
// into the subtree point at the copy; references outside keep their target.
Result<SceneObject*> Clone(SceneObject& original, SceneObject* parent = nullptr);
// Reads one settings asset document (format pelomir-asset/1).
Result<std::shared_ptr<SettingsAsset>> ReadSettingsAsset(const Json& document, std::string_view sourceName);

template <class T>
Result<std::shared_ptr<T>> LoadSettingsAsset(std::string_view key) {
    auto r = Content::Current().LoadAsset(key);
    if (!r) return r.failure();
    auto t = std::dynamic_pointer_cast<T>(*r);
    if (!t) return Fail(std::string(key) + ": is a " + (*r)->TypeName() + ", not the expected asset type");
    return t;
}

// Registers the types that core itself provides (none yet beyond built-in kinds).
void RegisterCoreTypes(TypeRegistry& registry);

}  // namespace pelomir::platform
