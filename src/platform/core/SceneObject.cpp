/*
 * Keeps the tree of scene objects: each parent owns its children and components, while roots are
 * owned by the world's root list. Changes to an object already in the world go through World,
 * which handles reparenting, activation, added components and queued destruction; a detached
 * object updates its own fields. Searches and paths follow the child lists and parent pointers
 * directly, so sibling order decides which of several equal names is found.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>

#include "platform/core/World.h"

namespace pelomir::platform {

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

// Clearing in the body fixes this order whatever the member declaration order, and keeps the name
// and transform alive while children and components are destroyed.
SceneObject::~SceneObject() {
    // Children die first, then components (their handles report destroyed from here on).
    children_.clear();
    components_.clear();
}

SceneObject& SceneObject::Create(std::string name, SceneObject* parent) {
    return World::Current().CreateObject(std::move(name), parent);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (!inWorld_) return;
    // Under an inactive parent the effective state stays inactive either way, so only the object's
    // own flag changes and the world is not told.
    bool parentActive = parent_ == nullptr || parent_->activeInHierarchy_;
    if (parentActive) World::Current().OnObjectActiveChanged(*this, active);
}

// The flag goes on the root, so it covers the whole tree this object belongs to.
void SceneObject::KeepAcrossScenes() { Root().keepAcrossScenes_ = true; }

SceneObject& SceneObject::Root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf counts an object as its own child, so this also rejects parenting an object to
    // itself.
    PELOMIR_ASSERT(parent == nullptr || !parent->IsChildOf(*this), "SetParent would make a cycle: " + Path());
    // World values are read before the move, because the same local values mean another pose under
    // a new parent.
    Vec3 pos = transform_.Position();
    Quat rot = transform_.Rotation();
    Vec3 scale = transform_.LossyScale();
    if (inWorld_) {
        World::Current().Reparent(*this, parent);
    } else {
        PELOMIR_ASSERT(parent_ != nullptr || parent == nullptr, "detached root cannot be reparented; attach it");
        auto& from = parent_->children_;
        auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
        auto owned = std::move(*it);
        from.erase(it);
        parent_ = parent;
        parent->children_.push_back(std::move(owned));
    }
    if (worldPositionStays) {
        transform_.SetPosition(pos);
        transform_.SetRotation(rot);
        Vec3 ps = parent_ ? parent_->transform_.LossyScale() : Vec3{1, 1, 1};
        // Local scale is the world scale over the parent's: 6 under 2 gives 3. A zero parent scale
        // keeps the 6 rather than dividing by zero.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        transform_.SetLocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
    }
}

std::vector<SceneObject*> SceneObject::Children() const {
    std::vector<SceneObject*> out;
    out.reserve(children_.size());
    for (auto& c : children_) out.push_back(c.get());
    return out;
}

size_t SceneObject::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : World::Current().RootList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    // Also the answer for an object not in the list, so 0 alone does not prove it is first.
    return 0;
}

void SceneObject::SetSiblingIndex(size_t index) {
    auto& list = parent_ ? parent_->children_ : World::Current().RootList();
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
    if (it == list.end()) return;
    // Ownership is taken out before the erase, which would otherwise destroy this object.
    auto owned = std::move(*it);
    list.erase(it);
    // Clamped after removal, so the index is the final position: in A, B, C, moving A to 1 gives
    // B, A, C, and 5 puts it last.
    index = std::min(index, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

// Walks one part at a time from this object. Empty parts and "." stay in place, so "a//b" equals
// "a/b" and a leading slash does not jump to the root. An empty path returns this object; a
// missing child or ".." above a root ends in nullptr.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (part == "..") cur = cur->parent_;
        else if (!part.empty() && part != ".") cur = cur->FindChild(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(cur);
}

SceneObject* SceneObject::FindDescendant(std::string_view name, bool includeInactive) const {
    for (auto& c : children_) {
        // Skipping an inactive child skips its whole subtree. Only flags below this object are
        // tested, not its own or its ancestors'.
        if (!includeInactive && !c->activeSelf_) continue;
        if (c->name_ == name) return c.get();
        if (SceneObject* d = c->FindDescendant(name, includeInactive)) return d;
    }
    return nullptr;
}

std::string SceneObject::Path() const {
    std::string p = name_;
    for (const SceneObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

std::vector<SceneObject*> SceneObject::Descendants(bool includeInactive) const {
    std::vector<SceneObject*> out;
    std::vector<const SceneObject*> stack{this};
    // Iterative pre-order so very deep trees cannot exhaust the stack.
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        if (o != this) out.push_back(const_cast<SceneObject*>(o));
        // Pushed in reverse so the first child is popped first: for A, B the stack takes B then A,
        // and A's subtree is listed before B.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            if (includeInactive || (*it)->activeSelf_) stack.push_back(it->get());
    }
    return out;
}

std::vector<SceneObject*> SceneObject::Ancestors() const {
    std::vector<SceneObject*> out;
    for (SceneObject* o = parent_; o; o = o->parent_) out.push_back(o);
    return out;
}

// Only queues the object with the world, so it still exists when this returns. Objects outside the
// world, or already being destroyed, are left alone.
void SceneObject::Destroy() {
    if (destroying_) return;
    if (!inWorld_) return;
    World::Current().QueueDestroy(*this);
}

Component& SceneObject::Adopt(std::unique_ptr<Component> c) {
    PELOMIR_ASSERT(c && c->owner_ == nullptr, "component already has an owner");
    c->owner_ = this;
    // The pointer moves into the list next, leaving c empty; the component itself stays put, so
    // this reference remains valid as the list grows.
    Component& ref = *c;
    components_.push_back(std::move(c));
    // Told last, so the world sees a component that already has its owner and its place in the
    // list.
    if (inWorld_) World::Current().OnComponentAdded(ref);
    return ref;
}

}  // namespace pelomir::platform
