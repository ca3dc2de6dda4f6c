#pragma once
// The asset catalogue: everything under content/ by key, loaded asynchronously and
// reference counted. LoadAssetAsync(key) never completes in the frame it was asked
// for; it completes at the start of a later frame (Phase::Input) with the asset or
// with an error naming the key, never with an empty success. Each load takes one
// reference on the key; Release(key) or the handle's Release() gives one back, and the
// catalogue forgets the asset when none is left (dropping a handle releases nothing).
//
// Templates and settings assets load through the core registry; other kinds (sprites,
// fonts, sound clips) through loaders their modules register with RegisterLoader<T>.
// A template's file is read and parsed on the worker thread from the moment it is asked
// for; the frame that completes it only waits for that read if it is still running
// (bounded per frame), so the result stays "the next frame" while the work happens
// beside the frame instead of inside it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/Result.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/ReentrantList.h"

namespace pelomir::platform {

class Context;
class SceneObject;

// An object template as loaded: the parsed document, instantiated on demand.
struct TemplateAsset {
    std::string key;
    std::shared_ptr<const Json> document;
    Result<SceneObject*> Instantiate(SceneObject* parent = nullptr) const;
};

class AssetCatalog;

namespace detail {
// One load as its handles see it (copies of a handle share it).
struct LoadState {
    std::string key;
    std::type_index type = typeid(void);  // the catalogue entry it belongs to
    bool done = false;
    bool released = false;
    std::shared_ptr<void> value;
    std::string error;
    std::vector<std::function<void()>> onDone;
};
}  // namespace detail

template <class T>
class AssetHandle {
public:
    AssetHandle() = default;
    bool Valid() const { return state_ != nullptr; }
    const std::string& Key() const { return state_->key; }
    bool IsDone() const { return state_ && state_->done; }
    // Fraction complete (0 while loading, 1 when done, either way).
    float Progress() const { return IsDone() ? 1.0f : 0.0f; }
    bool Succeeded() const { return IsDone() && state_->error.empty(); }
    const std::string& Error() const { return state_->error; }
    // The asset, or why there is none (also while still loading).
    Result<std::shared_ptr<T>> Get() const {
        if (!state_) return Fail("no load behind this handle");
        if (!state_->done) return Fail("asset '" + state_->key + "' is still loading");
        if (!state_->error.empty()) return Fail(state_->error);
        return std::static_pointer_cast<T>(state_->value);
    }
    // Runs `fn` once the load is done (at once when it already is).
    void OnCompleted(std::function<void()> fn) const {
        if (!state_) return;
        if (state_->done)
            fn();
        else
            state_->onDone.push_back(std::move(fn));
    }
    // Gives back this handle's reference (once; later calls do nothing).
    void Release();

private:
    friend class AssetCatalog;
    explicit AssetHandle(std::shared_ptr<detail::LoadState> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::LoadState> state_;
};

class AssetCatalog {
public:
    explicit AssetCatalog(Context& context);
    ~AssetCatalog();
    AssetCatalog(const AssetCatalog&) = delete;
    AssetCatalog& operator=(const AssetCatalog&) = delete;
    static AssetCatalog& Current();

    using Loader = std::function<Result<std::shared_ptr<void>>(const std::string& key)>;

    // Loader for assets of type T (by key; the loader picks the file and extension).
    template <class T>
    void RegisterLoader(std::function<Result<std::shared_ptr<T>>(const std::string& key)> fn) {
        loaders_[typeid(T)] = [fn = std::move(fn)](const std::string& key) -> Result<std::shared_ptr<void>> {
            auto r = fn(key);
            if (!r) return r.failure();
            return std::static_pointer_cast<void>(*r);
        };
    }
    bool HasLoader(std::type_index type) const;

    // T is TemplateAsset, a settings asset type, or a type with a registered loader.
    template <class T>
    AssetHandle<T> LoadAssetAsync(std::string_view key) {
        if constexpr (std::is_base_of_v<SettingsAsset, T> && !std::is_same_v<SettingsAsset, T>) {
            // Settings assets share one entry per key whatever type is asked; the check of
            // the type happens when it completes.
            return AssetHandle<T>(Request(key, typeid(SettingsAsset), [](const std::shared_ptr<void>& v) {
                return std::dynamic_pointer_cast<T>(std::static_pointer_cast<SettingsAsset>(v)) != nullptr;
            }));
        } else {
            return AssetHandle<T>(Request(key, typeid(T), nullptr));
        }
    }

    // Gives back one reference of every load of `key`.
    void Release(std::string_view key);
    int ReferenceCount(std::string_view key) const;
    bool IsLoaded(std::string_view key) const;
    size_t EntryCount() const { return entries_.size(); }

    // Completes the loads asked for before this frame (the frame loop calls it).
    void Process();

    // Internal.
    void ReleaseState(const std::shared_ptr<detail::LoadState>& s);

private:
    using TypeCheck = std::function<bool(const std::shared_ptr<void>&)>;
    struct Waiter {
        std::shared_ptr<detail::LoadState> state;
        TypeCheck check;
        uint64_t frame;
    };
    // A template's file read and parsed on the worker thread.
    struct PendingRead;
    struct Entry {
        bool loaded = false;
        std::shared_ptr<PendingRead> read;
        std::shared_ptr<void> value;
        std::string error;
        int refs = 0;
        std::vector<Waiter> waiting;
    };
    using EntryKey = std::pair<std::type_index, std::string>;
    std::shared_ptr<detail::LoadState> Request(std::string_view key, std::type_index type, TypeCheck check);
    void Load(const EntryKey& k, Entry& e);
    void StartRead(const std::string& key, Entry& e);
    void Drop(std::map<EntryKey, Entry>::iterator it);

    Context& context_;
    Connection phaseHandler_;
    std::map<std::type_index, Loader> loaders_;
    std::map<EntryKey, Entry> entries_;
};

template <class T>
void AssetHandle<T>::Release() {
    if (state_) AssetCatalog::Current().ReleaseState(state_);
}

}  // namespace pelomir::platform
