#pragma once
// A scene object: name, active flag, place in the hierarchy, transform, components.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace pelomir::platform {

class World;

// dynamic_cast<T*> of a component, remembered per concrete type: where T sits inside a
// given most-derived class never changes, so after the first look-up a cast is a table
// probe and an add. Each thread keeps its own table; a clash of two types in one slot
// only costs a dynamic_cast again.
template <class T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_base_of_v<Component, T> && std::is_final_v<T>) {
        return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    } else {
        struct Slot {
            const std::type_info* type;
            std::ptrdiff_t offset;  // PTRDIFF_MIN: not a T
        };
        static thread_local Slot table[32];
        const std::type_info* type = &typeid(*c);
        Slot& s = table[(reinterpret_cast<uintptr_t>(type) >> 4) & 31];
        if (s.type != type) [[unlikely]] {
            T* t = dynamic_cast<T*>(c);
            s.type = type;
            s.offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : PTRDIFF_MIN;
            return t;
        }
        return s.offset == PTRDIFF_MIN ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + s.offset);
    }
}

class SceneObject final : public Object {
public:
    // Creates an object under `parent` (or at the root of the active scene), active.
    static SceneObject& Create(std::string name, SceneObject* parent = nullptr);
    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Layer() const { return layer_; }
    void SetLayer(std::string layer) { layer_ = std::move(layer); }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Objects marked so survive a scene load (the mark applies to the root of this object).
    void KeepAcrossScenes();
    bool IsKeptAcrossScenes() const { return keepAcrossScenes_; }

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    SceneObject* Parent() const { return parent_; }
    // Moves this object under `parent` (nullptr = scene root). worldPositionStays keeps
    // its world position, rotation and scale.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    size_t ChildCount() const { return children_.size(); }
    SceneObject& Child(size_t i) const { return *children_[i]; }
    std::vector<SceneObject*> Children() const;
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    bool IsChildOf(const SceneObject& ancestor) const;  // true for itself too
    SceneObject& Root();

    // Relative path "a/b/c" of descendants ("." is this object); nullptr when absent.
    SceneObject* Find(std::string_view path) const;
    SceneObject* FindChild(std::string_view name) const;
    // First descendant (depth first, not this object) with this name.
    SceneObject* FindDescendant(std::string_view name, bool includeInactive = true) const;
    // "Root/Child/Grandchild", for logs.
    std::string Path() const;

    template <class T, class... A>
    T& AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        Adopt(std::move(c));
        return ref;
    }
    Component& AddComponent(std::unique_ptr<Component> c) { return Adopt(std::move(c)); }
    size_t ComponentCount() const { return components_.size(); }
    Component& ComponentAt(size_t i) const { return *components_[i]; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        AppendComponents(out);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && parent_ != nullptr) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (includeInactive || ch->activeSelf_)
                if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (includeInactive || o->activeInHierarchy_ || o == this)
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const SceneObject* o = this; o; o = o->parent_)
            if (includeInactive || o->activeInHierarchy_) o->AppendComponents(out);
        return out;
    }

    // Descendants in depth-first pre-order (not including this object).
    std::vector<SceneObject*> Descendants(bool includeInactive = true) const;
    std::vector<SceneObject*> Ancestors() const;

    // Destroyed at the end of the frame, children first.
    void Destroy();
    bool IsDestroying() const { return destroying_; }

private:
    friend class World;
    friend class Component;
    friend class TemplateInstantiator;
    explicit SceneObject(std::string name);

    Component& Adopt(std::unique_ptr<Component> c);
    template <class T>
    void AppendComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    }
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        AppendComponents(out);
        for (auto& ch : children_)
            if (includeInactive || ch->activeSelf_) ch->CollectInChildren(out, includeInactive);
    }

    std::string name_;
    std::string layer_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool created_ = false;
    bool destroying_ = false;
    bool inWorld_ = false;  // attached to the scene (not a template under construction)
    bool keepAcrossScenes_ = false;
    SceneObject* parent_ = nullptr;
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<SceneObject>> children_;
};

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

}  // namespace pelomir::platform
