/*
 * Owns the scene's root objects, and through them the whole tree, and turns changes of active
 * state, enabled state and parentage into life cycle hooks. Activation runs OnCreate and OnEnable
 * at once, queues components that have not started for RunUpdate, and puts started ones on the
 * update lists. Destruction is only queued during the frame; RunEndOfFrame carries it out and then
 * performs a pending scene load. Hooks can call back into these methods, so flags are set before a
 * hook runs and read again after it, and loops over objects hold Refs, not bare pointers.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"

namespace pelomir::platform {

// The shutdown hook captures this, so the World has to be alive when the context runs its hooks.
// The destructor calls DestroyAll as well; whichever comes second finds no roots left.
World::World(Context& context) : context_(context) {
    // Objects die before any other service, so their OnDestroy can still use them.
    context_.AddShutdownHook([this] { DestroyAll(); });
}

World::~World() { DestroyAll(); }

World& World::Current() {
    Context& ctx = Context::Current();
    if (World* w = ctx.Find<World>()) return *w;
    return ctx.Emplace<World>(ctx);
}

// The hook is called through a member pointer, so virtual dispatch still picks the override of the
// component's own class.
void World::CallHook(Component& c, void (Component::*hook)(), const char* name) {
    Guarded(c, name, [&] { (c.*hook)(); });
}

// Rethrows the stored exception to learn its type: a std::exception is logged with its message,
// anything else without one. A component without an owner is reported with the path "?".
void World::ReportHookFailure(Component& c, const char* name, std::exception_ptr error) {
    const std::string& type = c.typeName_.empty() ? std::string("Component") : c.typeName_;
    const std::string path = c.owner_ ? c.owner_->Path() : std::string("?");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        LogError("core", "{}.{} threw on {}: {}", type, name, path, e.what());
    } catch (...) {
        LogError("core", "{}.{} threw on {}", type, name, path);
    }
}

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
    return Attach(CreateDetached(std::move(name)), parent);
}

std::unique_ptr<SceneObject> World::CreateDetached(std::string name) {
    return std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
}

// Takes ownership of a detached subtree and links it in before any hook runs, so OnCreate already
// sees the final parent. The reference o stays valid after the move because only the owning
// pointer changes hands.
SceneObject& World::Attach(std::unique_ptr<SceneObject> object, SceneObject* parent) {
    PELOMIR_ASSERT(object && !object->inWorld_ && object->parent_ == nullptr, "Attach takes a detached root");
    PELOMIR_ASSERT(parent == nullptr || parent->inWorld_, "Attach under an object outside the scene");
    SceneObject& o = *object;
    o.parent_ = parent;
    if (parent) parent->children_.push_back(std::move(object));
    else roots_.push_back(std::move(object));
    // The whole subtree is marked as in the world, inactive objects included, since those can be
    // activated later without passing through Attach again.
    std::vector<SceneObject*> stack{&o};
    while (!stack.empty()) {
        SceneObject* s = stack.back();
        stack.pop_back();
        s->inWorld_ = true;
        for (auto& ch : s->children_) stack.push_back(ch.get());
    }
    // Under an inactive parent nothing runs yet; the hooks follow when the parent's activation
    // reaches this object.
    if (o.activeSelf_ && (parent == nullptr || parent->activeInHierarchy_)) Activate(o);
    return o;
}

std::vector<SceneObject*> World::Roots() const {
    std::vector<SceneObject*> out;
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

// For "UI/Panel/Ok" the root "UI" is matched and "Panel/Ok" is passed to its own Find. The first
// live root with that name decides the result, so a later root of the same name is not tried if
// the rest of the path fails. Roots being destroyed are skipped.
SceneObject* World::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots_)
        if (r->name_ == first && !r->destroying_)
            return slash == std::string_view::npos ? r.get() : r->Find(path.substr(slash + 1));
    return nullptr;
}

size_t World::ObjectCount() const {
    size_t n = 0;
    for (auto& r : roots_) n += 1 + r->Descendants().size();
    return n;
}

// Objects in o's subtree that are active in the hierarchy when o is, depth-first pre-order.
static void CollectActive(SceneObject& o, std::vector<SceneObject*>& out) {
    std::vector<SceneObject*> stack{&o};
    while (!stack.empty()) {
        SceneObject* s = stack.back();
        stack.pop_back();
        out.push_back(s);
        // Children are pushed last to first so that the first is popped next. A root with children
        // A (holding A1) and B gives root, A, A1, B. An inactive child is not pushed, which leaves
        // out everything below it too.
        for (size_t i = s->ChildCount(); i-- > 0;) {
            SceneObject& ch = s->Child(i);
            if (ch.ActiveSelf()) stack.push_back(&ch);
        }
    }
}

// Works in two passes so that every OnCreate in the subtree comes before the first OnEnable. An
// OnEnable can therefore rely on its siblings and children having been created.
void World::Activate(SceneObject& o) {
    std::vector<SceneObject*> list;
    CollectActive(o, list);
    std::vector<Ref<SceneObject>> refs(list.begin(), list.end());
    // All flags are set before the first hook, so a hook sees the whole subtree as active.
    for (SceneObject* s : list) s->activeInHierarchy_ = true;
    for (auto& r : refs) {
        SceneObject* s = r.Get();
        // An earlier hook may have freed this object or deactivated it again, so both are checked
        // on each visit.
        if (!s || !s->activeInHierarchy_) continue;
        s->created_ = true;
        // Indexed and bounded by the current size because OnCreate may add components, which can
        // reallocate the vector and would invalidate an iterator.
        for (size_t i = 0; i < s->components_.size() && s->activeInHierarchy_; ++i) {
            Component& c = *s->components_[i];
            if (c.created_ || c.destroyed_) continue;
            c.created_ = true;
            CallHook(c, &Component::OnCreate, "OnCreate");
        }
    }
    for (auto& r : refs) {
        SceneObject* s = r.Get();
        if (!s || !s->activeInHierarchy_) continue;
        for (size_t i = 0; i < s->components_.size() && s->activeInHierarchy_; ++i) {
            Component& c = *s->components_[i];
            // The enabledActive_ test skips components that were already enabled by a hook in the
            // first pass, so OnEnable does not run twice.
            if (c.enabled_ && c.created_ && !c.enabledActive_ && !c.destroyed_) EnableComponent(c);
        }
    }
}

// CollectActive does not test o's own activeSelf_, so this also works after that flag has been
// switched off. Descendants that are inactive in themselves are left out, as they were not active
// in the hierarchy before.
void World::Deactivate(SceneObject& o) {
    std::vector<SceneObject*> list;
    CollectActive(o, list);
    std::vector<Ref<SceneObject>> refs(list.begin(), list.end());
    for (SceneObject* s : list) s->activeInHierarchy_ = false;
    for (auto& r : refs) {
        SceneObject* s = r.Get();
        if (!s) continue;
        for (size_t i = 0; i < s->components_.size(); ++i) DisableComponent(*s->components_[i]);
    }
}

void World::EnableComponent(Component& c) {
    // Set before the hook so that a component disabling itself inside OnEnable passes the guard in
    // DisableComponent and gets its matching OnDisable.
    c.enabledActive_ = true;
    CallHook(c, &Component::OnEnable, "OnEnable");
    if (!c.enabledActive_) return;  // disabled itself
    if (!c.started_) {
        // A component that is disabled and enabled again before its OnStart is still in the queue;
        // the flag prevents a second entry.
        if (!c.inStartQueue_) {
            c.inStartQueue_ = true;
            startQueue_.emplace_back(&c);
        }
    } else {
        AddToLists(c);
    }
}

void World::DisableComponent(Component& c) {
    // Makes repeated calls harmless, so OnDisable is paired with an earlier OnEnable.
    // FinishComponent and Deactivate rely on this and call without checking.
    if (!c.enabledActive_) return;
    c.enabledActive_ = false;
    ++c.lifeEpoch_;
    // The exchange empties the stored key as the entry is removed. AddToLists treats an empty key
    // as not listed, so a stale key would keep the component from being updated after it is
    // enabled again.
    updates_.Remove(std::exchange(c.updateKey_, {}));
    afterUpdates_.Remove(std::exchange(c.afterUpdateKey_, {}));
    CallHook(c, &Component::OnDisable, "OnDisable");
}

// Safe to repeat: a component that holds a key is not added again. That matters when an OnStart
// disables and re-enables its component, because both EnableComponent and RunUpdate then end up
// here.
void World::AddToLists(Component& c) {
    if (c.wantsUpdate_ && !c.updateKey_) c.updateKey_ = updates_.Add(&c);
    if (c.wantsAfterUpdate_ && !c.afterUpdateKey_) c.afterUpdateKey_ = afterUpdates_.Add(&c);
}

void World::OnObjectActiveChanged(SceneObject& o, bool active) {
    if (active) Activate(o);
    else Deactivate(o);
}

void World::OnComponentEnabledChanged(Component& c) {
    if (c.enabled_) {
        if (!c.created_) {
            c.created_ = true;
            CallHook(c, &Component::OnCreate, "OnCreate");
        }
        // The state is read again because OnCreate may have switched enabled_ off or already led
        // to the component being enabled.
        if (c.enabled_ && !c.enabledActive_ && c.owner_->activeInHierarchy_) EnableComponent(c);
    } else {
        DisableComponent(c);
    }
}

void World::OnComponentAdded(Component& c) {
    // On an inactive object created_ stays false, and Activate runs OnCreate later.
    if (!c.owner_->activeInHierarchy_) return;
    c.created_ = true;
    CallHook(c, &Component::OnCreate, "OnCreate");
    if (c.enabled_ && !c.enabledActive_ && !c.destroyed_ && c.owner_->activeInHierarchy_) EnableComponent(c);
}

// The hook, its wants flag and its list key are chosen together through member pointers, so one
// loop serves both phases. The three must belong to the same phase, or a component would be
// removed with the other list's key.
void World::RunList(UpdateList& list, bool after) {
    void (Component::*hook)() = after ? &Component::AfterUpdate : &Component::Update;
    bool Component::*wants = after ? &Component::wantsAfterUpdate_ : &Component::wantsUpdate_;
    ListKey Component::*key = after ? &Component::afterUpdateKey_ : &Component::updateKey_;
    const char* name = after ? "AfterUpdate" : "Update";
    list.Walk([&](Component* c) {
        CallHook(*c, hook, name);
        // Not overridden: dropped after one call.
        if (!(c->*wants)) list.Remove(std::exchange(c->*key, {}));
    });
}

void World::RunUpdate() {
    // Components enabled by an OnStart start in the same frame; bounded so a
    // component that keeps enabling others cannot hang the frame.
    for (int round = 0; round < 64 && !startQueue_.empty(); ++round) {
        // The queue is moved out first, so components enabled by these OnStart calls land in a
        // fresh queue and are handled in the next round. What is left after 64 rounds waits for
        // the next frame.
        auto batch = std::move(startQueue_);
        startQueue_.clear();
        for (auto& r : batch) {
            Component* c = r.Get();
            if (!c) continue;
            // Cleared before the checks below: a component that is disabled at this point is
            // dropped here, and can only be queued again later if the flag is off.
            c->inStartQueue_ = false;
            if (!c->enabledActive_ || c->started_ || c->destroyed_) continue;
            // Set before the hook so that toggling the component inside OnStart does not queue a
            // second start.
            c->started_ = true;
            CallHook(*c, &Component::OnStart, "OnStart");
            if (c->enabledActive_) AddToLists(*c);
        }
    }
    // Runs after the start rounds, so a component started in this frame also gets its first Update
    // in it.
    RunList(updates_, false);
}

void World::RunAfterUpdate() { RunList(afterUpdates_, true); }

// Marks the whole subtree at once, so lookups can skip it for the rest of the frame, but queues
// only its top object. DestroyObjectNow handles the descendants.
void World::QueueDestroy(SceneObject& o) {
    std::vector<SceneObject*> stack{&o};
    while (!stack.empty()) {
        SceneObject* s = stack.back();
        stack.pop_back();
        s->destroying_ = true;
        for (auto& c : s->components_) c->destroying_ = true;
        for (auto& ch : s->children_) stack.push_back(ch.get());
    }
    destroyQueue_.emplace_back(&o);
}

void World::QueueDestroy(Component& c) {
    c.destroying_ = true;
    componentDestroyQueue_.emplace_back(&c);
}

// Ends a component's life without freeing it: OnDisable, then OnDestroy, then the registered
// callbacks. The destroyed_ guard makes this happen once, even if the component and its object
// were both queued. A component that was never created gets no OnDestroy.
void World::FinishComponent(Component& c) {
    if (c.destroyed_) return;
    DisableComponent(c);
    c.destroyed_ = true;
    c.destroying_ = true;
    if (c.created_) CallHook(c, &Component::OnDestroy, "OnDestroy");
    if (c.destroyedCallbacks_) {
        // The callbacks are moved out and the member is reset before any of them runs, so a
        // callback cannot change the list being walked.
        auto callbacks = std::move(*c.destroyedCallbacks_);
        c.destroyedCallbacks_.reset();
        for (auto& cb : callbacks) {
            try {
                cb();
            } catch (const std::exception& e) {
                LogError("core", "destroy callback threw on {}: {}", c.owner_->Path(), e.what());
            }
        }
    }
}

void World::DestroyComponentNow(Component& c) {
    SceneObject& o = *c.owner_;
    FinishComponent(c);
    // The position is looked up only after the hooks have run, since they may have added
    // components and moved the elements.
    auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == &c; });
    if (it != o.components_.end()) o.components_.erase(it);
}

void World::DestroyObjectNow(SceneObject& o) {
    // The whole subtree gets its OnDisable calls before the first OnDestroy.
    if (o.activeInHierarchy_) Deactivate(o);
    // Children first (post-order), each object's components in order.
    std::vector<SceneObject*> order;
    // Each object is visited twice: first to push its children, then, once they are done, to be
    // recorded. A root with children A (holding A1) and B gives A1, A, B, root.
    std::vector<std::pair<SceneObject*, bool>> stack{{&o, false}};
    while (!stack.empty()) {
        auto [s, expanded] = stack.back();
        stack.pop_back();
        if (expanded) {
            order.push_back(s);
            continue;
        }
        stack.push_back({s, true});
        for (size_t i = s->children_.size(); i-- > 0;) stack.push_back({s->children_[i].get(), false});
    }
    std::vector<Ref<SceneObject>> refs(order.begin(), order.end());
    for (auto& r : refs) {
        SceneObject* s = r.Get();
        if (!s) continue;
        s->destroying_ = true;
        for (size_t i = 0; i < s->components_.size(); ++i) FinishComponent(*s->components_[i]);
    }
    if (!refs.back().Get()) return;  // freed by a hook (cannot happen through the API)
    // The owning list is determined after the hooks, because one of them may have moved the object
    // to another parent.
    auto& list = o.parent_ ? o.parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &o; });
    if (it == list.end()) return;
    // Ownership is taken out of the list before the object is freed, so destructors do not run
    // while the list is being erased from.
    std::unique_ptr<SceneObject> dying = std::move(*it);
    list.erase(it);
    dying.reset();
}

// Destroy requests made by the hooks are handled in further rounds of the same frame, up to 64;
// the rest stays queued for the next one. In each round single components go before whole objects.
void World::RunEndOfFrame() {
    for (int round = 0; round < 64 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++round) {
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& r : comps)
            if (Component* c = r.Get()) DestroyComponentNow(*c);
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& r : objs)
            if (SceneObject* o = r.Get()) DestroyObjectNow(*o);
    }
    if (pendingScene_ >= 0) {
        int index = pendingScene_;
        // Reset before the load, so a LoadScene call from the builder or a listener is kept and
        // takes effect at the end of the next frame.
        pendingScene_ = -1;
        DoSceneLoad(index);
    }
}

// Moves ownership between child lists and runs hooks only if the effective active state changes.
// An active object moved below an inactive parent is deactivated; a move between two active
// parents runs none.
void World::Reparent(SceneObject& o, SceneObject* newParent) {
    bool wasActive = o.activeInHierarchy_;
    auto& from = o.parent_ ? o.parent_->children_ : roots_;
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == &o; });
    PELOMIR_ASSERT(it != from.end(), "object not found under its parent");
    std::unique_ptr<SceneObject> owned = std::move(*it);
    from.erase(it);
    o.parent_ = newParent;
    if (newParent) newParent->children_.push_back(std::move(owned));
    else roots_.push_back(std::move(owned));
    // Only roots are tested for this flag during a scene load, so it is dropped once the object
    // has a parent.
    if (newParent) o.keepAcrossScenes_ = false;
    bool nowActive = o.activeSelf_ && (newParent == nullptr || newParent->activeInHierarchy_);
    if (wasActive && !nowActive) Deactivate(o);
    else if (!wasActive && nowActive) Activate(o);
}

void World::RegisterScene(int buildIndex, std::string name, std::function<void(World&)> build) {
    scenes_[buildIndex] = SceneEntry{std::move(name), std::move(build)};
}

// Only records the request; a second call in the same frame replaces the first. The index is
// checked here, so the caller gets the failure and DoSceneLoad can rely on the entry.
void World::LoadScene(int buildIndex) {
    PELOMIR_ASSERT(scenes_.count(buildIndex) != 0, "no scene registered with build index " + std::to_string(buildIndex));
    pendingScene_ = buildIndex;
}

const std::string& World::ActiveSceneName() const {
    // Static because the function returns a reference, which must outlive the call when no scene
    // has been loaded.
    static const std::string none;
    auto it = scenes_.find(activeScene_);
    return it == scenes_.end() ? none : it->second.name;
}

void World::DoSceneLoad(int index) {
    // The roots to destroy are collected first because destruction edits roots_. A root created by
    // an OnDestroy hook meanwhile is not in this list and survives the load.
    std::vector<Ref<SceneObject>> doomed;
    for (auto& r : roots_)
        if (!r->keepAcrossScenes_) doomed.emplace_back(r.get());
    for (auto& r : doomed)
        if (SceneObject* o = r.Get()) {
            o->destroying_ = true;
            DestroyObjectNow(*o);
        }
    // On the first load the previous index is -1. The new index is set before the builder runs, so
    // the builder already sees its own scene as active.
    int previous = activeScene_;
    activeScene_ = index;
    LogInfo("core", "scene {} ({}) loaded", index, scenes_[index].name);
    if (scenes_[index].build) scenes_[index].build(*this);
    activeSceneChanged_.Emit(previous, index);
}

void World::DestroyAll() {
    if (tearingDown_) return;
    // Stops a hook that calls DestroyAll from starting a nested teardown. Roots are taken from the
    // back until none remain, which also covers roots created by hooks along the way.
    tearingDown_ = true;
    while (!roots_.empty()) DestroyObjectNow(*roots_.back());
    // Hooks may have queued more work during the teardown, so the queues are emptied only after
    // the last object is gone.
    startQueue_.clear();
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    updates_.Clear();
    afterUpdates_.Clear();
    tearingDown_ = false;
}

}  // namespace pelomir::platform
