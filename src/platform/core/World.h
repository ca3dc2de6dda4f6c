#pragma once
// The World owns the scene's objects and drives their life cycle:
//   OnCreate  - once per component, the first time its object is active in the hierarchy
//               (for a subtree becoming active: every OnCreate first, then every OnEnable,
//               both in depth-first pre-order, components in order);
//   OnEnable  - each time the component becomes active and enabled;
//   OnStart   - once, at the start of the Update phase of its first frame, before Update;
//   Update / AfterUpdate - every frame, in the order components became enabled;
//   OnDisable - each time it stops being active and enabled (also before destruction);
//   OnDestroy - at the end of the frame in which Destroy was called, children first.
// A hook that throws is logged with the object's path; the frame goes on.
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ReentrantList.h"
#include "platform/core/Ref.h"
#include "platform/core/Signal.h"

namespace pelomir::platform {

class Component;
class Context;
class SceneObject;

class World {
public:
    explicit World(Context& context);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The World of the installed Context (created on first use).
    static World& Current();

    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // An object outside the scene: no hooks run until it is attached.
    std::unique_ptr<SceneObject> CreateDetached(std::string name);
    SceneObject& Attach(std::unique_ptr<SceneObject> object, SceneObject* parent);

    size_t RootCount() const { return roots_.size(); }
    SceneObject& RootAt(size_t i) const { return *roots_[i]; }
    std::vector<SceneObject*> Roots() const;
    // "Root/Child" from the scene's roots.
    SceneObject* Find(std::string_view path) const;
    size_t ObjectCount() const;

    // Frame phases, called by the FrameLoop.
    void RunUpdate();
    void RunAfterUpdate();
    void RunEndOfFrame();

    // Scenes by build index. A load takes effect at the end of the frame: every root
    // not kept across scenes is destroyed, the scene's builder runs, then
    // ActiveSceneChanged(previous, new) is raised.
    void RegisterScene(int buildIndex, std::string name, std::function<void(World&)> build);
    void LoadScene(int buildIndex);
    bool HasScene(int buildIndex) const { return scenes_.count(buildIndex) != 0; }
    int ActiveSceneIndex() const { return activeScene_; }
    const std::string& ActiveSceneName() const;
    Signal<int, int>& ActiveSceneChanged() { return activeSceneChanged_; }

    // Destroys every object now (teardown).
    void DestroyAll();

    // Internal, used by SceneObject and Component.
    void OnObjectActiveChanged(SceneObject& o, bool active);
    void OnComponentEnabledChanged(Component& c);
    void OnComponentAdded(Component& c);
    void QueueDestroy(SceneObject& o);
    void QueueDestroy(Component& c);
    void Reparent(SceneObject& o, SceneObject* newParent);
    std::vector<std::unique_ptr<SceneObject>>& RootList() { return roots_; }
    // Calls a hook with the exception guard.
    static void CallHook(Component& c, void (Component::*hook)(), const char* name);
    // Calls f as hook `name` of c: what it throws is logged with the object's path.
    template <class F>
    static void Guarded(Component& c, const char* name, F&& f) {
        try {
            f();
        } catch (...) {
            ReportHookFailure(c, name, std::current_exception());
        }
    }
    static void ReportHookFailure(Component& c, const char* name, std::exception_ptr error);

private:
    using UpdateList = ReentrantList<Component*>;
    void Activate(SceneObject& o);
    void Deactivate(SceneObject& o);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void AddToLists(Component& c);
    void DestroyObjectNow(SceneObject& o);
    void DestroyComponentNow(Component& c);
    void FinishComponent(Component& c);
    void RunList(UpdateList& list, bool after);
    void DoSceneLoad(int index);

    Context& context_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<Ref<Component>> startQueue_;
    UpdateList updates_;
    UpdateList afterUpdates_;
    std::vector<Ref<SceneObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    struct SceneEntry {
        std::string name;
        std::function<void(World&)> build;
    };
    std::map<int, SceneEntry> scenes_;
    int activeScene_ = -1;
    int pendingScene_ = -1;
    Signal<int, int> activeSceneChanged_;
    bool tearingDown_ = false;
};

}  // namespace pelomir::platform
