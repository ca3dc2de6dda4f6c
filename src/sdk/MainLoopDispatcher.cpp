/*
 * Carries tasks from any thread to the main thread through one queue that is drained once per
 * frame. OnCreate publishes the queue in g_queue, where PostTask picks it up under g_mutex, and
 * Unpublish withdraws it. The same component forwards focus changes from Input to a subject.
 * Create the dispatcher before anything posts, because earlier tasks are dropped.
 */
#include "sdk/MainLoopDispatcher.h"

#include <memory>
#include <mutex>

#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/input/Input.h"
#include "platform/threading/DispatchQueue.h"
#include "platform/time/FrameLoop.h"

namespace pelomir {

using namespace platform;

namespace {
// Workers reach the queue without touching the Context (which is main-thread only).
std::mutex g_mutex;
std::shared_ptr<DispatchQueue> g_queue;
MainLoopDispatcher* g_instance = nullptr;  // main thread only

struct FocusService {
    rx::Subject<bool> onApplicationFocus;
};
}  // namespace

MainLoopDispatcher& MainLoopDispatcher::CreateAtStartup() {
    if (g_instance) return *g_instance;
    SceneObject& o = SceneObject::Create("MainLoopDispatcher");
    // OnCreate has to run inside AddComponent, since it is what sets g_instance; the assertion
    // checks this.
    auto& d = o.AddComponent<MainLoopDispatcher>();
    // A dispatcher under an inactive parent would never run; this one is a root.
    PELOMIR_ASSERT(g_instance == &d, "MainLoopDispatcher did not start");
    return d;
}

MainLoopDispatcher& MainLoopDispatcher::Instance() { return CreateAtStartup(); }

bool MainLoopDispatcher::Exists() { return g_instance != nullptr; }

void MainLoopDispatcher::PostTask(std::function<void()> action) {
    // The lock covers just the pointer copy, and that copy keeps the queue alive through Post even
    // if Unpublish withdraws it meanwhile.
    std::shared_ptr<DispatchQueue> q;
    {
        std::lock_guard lock(g_mutex);
        q = g_queue;
    }
    if (!q) {
        LogError("sdk", "MainLoopDispatcher: no dispatcher exists; task dropped");
        return;
    }
    q->Post(std::move(action));
}

rx::Observable<bool> MainLoopDispatcher::OnAppFocusChange() {
    // The subject belongs to the Context, not the component, so one can subscribe before a
    // dispatcher exists.
    return Context::Current().Service<FocusService>().onApplicationFocus.AsObservable();
}

MainLoopDispatcher::~MainLoopDispatcher() { Unpublish(); }

void MainLoopDispatcher::OnCreate() {
    // A second dispatcher leaves before published_ is set, so its own Unpublish returns early and
    // the first one's queue stays in place.
    if (g_instance && g_instance != this) {
        LogWarn("sdk", "a second MainLoopDispatcher ({}) removes itself", Owner().Path());
        Owner().Destroy();
        return;
    }
    g_instance = this;
    Owner().KeepAcrossScenes();
    auto q = std::make_shared<DispatchQueue>("MainLoopDispatcher");
    {
        std::lock_guard lock(g_mutex);
        g_queue = q;
    }
    published_ = true;
    frameHandler_ = FrameLoop::Current().Add(Phase::Dispatchers, [q](const Tick&) { q->Drain(); });
    focusConnection_ = Input::Current().FocusChanged().Connect([](bool focus) {
        Context::Current().Service<FocusService>().onApplicationFocus.OnNext(focus);
    });
}

void MainLoopDispatcher::OnDestroy() { Unpublish(); }

void MainLoopDispatcher::Unpublish() {
    // Reached from both OnDestroy and the destructor; the flag makes the later call do nothing.
    if (!published_) return;
    published_ = false;
    std::shared_ptr<DispatchQueue> q;
    {
        std::lock_guard lock(g_mutex);
        // Withdrawn before it is closed, so a PostTask that looks from here on finds no queue and
        // logs the drop.
        q.swap(g_queue);
    }
    if (q) q->Close();  // pending tasks die with the dispatcher
    frameHandler_.Disconnect();
    focusConnection_.Disconnect();
    if (g_instance == this) g_instance = nullptr;
}

}  // namespace pelomir
