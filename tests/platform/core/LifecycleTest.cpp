/*
 * Pins down the order in which component hooks run as objects are created, switched on and off,
 * updated and destroyed. Recorder components write each hook call into a shared log, and tests
 * compare the joined text after stepping the world. Creation, enabling and disabling take effect
 * at once, while starting, updating and destruction wait for a frame. Two further tests cover
 * loading scenes and moving objects under an inactive parent.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/Recorder.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;
using pelomir::testing::HookLog;
using pelomir::testing::Recorder;
using pelomir::testing::TestWorld;

class Lifecycle : public ::testing::Test {
protected:
    HookLog log;  // outlives the world: teardown still calls hooks
    TestWorld w;
};

TEST_F(Lifecycle, HooksRunInDocumentedOrderAcrossFrames) {
    auto& a = w.Create("A");
    // The last argument makes the recorder log its updates too; recorders made without it leave
    // Update out of the log.
    a.AddComponent<Recorder>(log, "a", true);
    EXPECT_EQ(log.Joined(), "a.OnCreate a.OnEnable");
    w.Step();
    EXPECT_EQ(log.Joined(), "a.OnCreate a.OnEnable a.OnStart a.Update");
    log.Clear();
    // Both hooks run inside these calls, before the next step, and OnStart is not repeated
    // afterwards.
    a.SetActive(false);
    a.SetActive(true);
    w.Step();
    EXPECT_EQ(log.Joined(), "a.OnDisable a.OnEnable a.Update");
    log.Clear();
    a.Destroy();
    EXPECT_EQ(log.Joined(), "");  // deferred to the end of the frame
    w.Step();
    // Destruction comes at the end of the frame, so the doomed object still gets one Update.
    EXPECT_EQ(log.Joined(), "a.Update a.OnDisable a.OnDestroy");
}

TEST_F(Lifecycle, SubtreeActivationCreatesAllBeforeEnablingAny) {
    auto& root = w.Create("Root");
    root.SetActive(false);
    auto& child = w.Create("Child", &root);
    root.AddComponent<Recorder>(log, "root");
    child.AddComponent<Recorder>(log, "child");
    // Components added to an inactive object get no hooks at all, not even OnCreate, until it is
    // activated.
    EXPECT_EQ(log.Joined(), "");
    root.SetActive(true);
    EXPECT_EQ(log.Joined(), "root.OnCreate child.OnCreate root.OnEnable child.OnEnable");
}

TEST_F(Lifecycle, DestructionIsChildrenFirstAndOnce) {
    auto& root = w.Create("Root");
    auto& child = w.Create("Child", &root);
    root.AddComponent<Recorder>(log, "root");
    child.AddComponent<Recorder>(log, "child");
    w.Step();
    log.Clear();
    Ref<SceneObject> childRef(&child);
    root.Destroy();
    child.Destroy();  // already doomed with its parent: still one OnDestroy
    root.Destroy();
    w.Step();
    // The two passes run in opposite directions: disabling goes from parent to child, destroying
    // from child to parent.
    EXPECT_EQ(log.Joined(), "root.OnDisable child.OnDisable child.OnDestroy root.OnDestroy");
    EXPECT_TRUE(childRef.IsDestroyed());
    EXPECT_EQ(childRef.Get(), nullptr);
    EXPECT_EQ(w.GetWorld().RootCount(), 0u);
}

TEST_F(Lifecycle, DisabledComponentGetsCreateButNoEnableOrUpdate) {
    auto& a = w.Create("A");
    a.SetActive(false);
    auto& r = a.AddComponent<Recorder>(log, "a", true);
    r.SetEnabled(false);
    // Activating the object creates its disabled component as well, but enabling, starting and
    // updating wait until the component is switched on.
    a.SetActive(true);
    w.Step(2);
    EXPECT_EQ(log.Joined(), "a.OnCreate");
    r.SetEnabled(true);
    w.Step();
    EXPECT_EQ(log.Joined(), "a.OnCreate a.OnEnable a.OnStart a.Update");
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
    auto& a = w.Create("A");
    auto& r = a.AddComponent<Recorder>(log, "a", true);
    bool added = false;
    r.onUpdate = [&] {
        // The hook runs every frame; the flag keeps the second step from adding another component.
        if (added) return;
        added = true;
        a.AddComponent<Recorder>(log, "b", true);
    };
    w.Step();
    EXPECT_EQ(log.Joined(), "a.OnCreate a.OnEnable a.OnStart a.Update b.OnCreate b.OnEnable");
    log.Clear();
    w.Step();
    // Pending starts run before any update of the frame, so b starts ahead of a's Update.
    EXPECT_EQ(log.Joined(), "b.OnStart a.Update b.Update");
}

TEST_F(Lifecycle, DisablingAnotherDuringUpdateSkipsItThisFrame) {
    auto& a = w.Create("A");
    auto& ra = a.AddComponent<Recorder>(log, "a", true);
    auto& rb = a.AddComponent<Recorder>(log, "b", true);
    w.Step();
    log.Clear();
    // a was added first and updates first, so b is disabled before its turn comes in the same
    // frame.
    ra.onUpdate = [&] { rb.SetEnabled(false); };
    w.Step();
    EXPECT_EQ(log.Joined(), "a.Update b.OnDisable");
}

TEST_F(Lifecycle, ThrowingHookIsLoggedWithPathAndFrameGoesOn) {
    auto& root = w.Create("Root");
    auto& a = w.Create("Thrower", &root);
    auto& r = a.AddComponent<Recorder>(log, "a", true);
    r.onUpdate = [] { throw std::runtime_error("boom"); };
    auto& b = w.Create("B");
    b.AddComponent<Recorder>(log, "b", true);
    w.Step(2);
    // One error for each of the two frames: a component that throws is not switched off, and the
    // object after it is still updated.
    EXPECT_EQ(w.Log().Count("Root/Thrower", LogLevel::Error), 2u);
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "b.Update"), 2) << log.Joined();
}

TEST_F(Lifecycle, DestroyCallbacksRunAfterOnDestroy) {
    auto& a = w.Create("A");
    auto& r = a.AddComponent<Recorder>(log, "a");
    r.OnDestroyed([&] { log.Add("cb", "Destroyed"); });
    // Destroys the component alone and leaves its object in place. No frame has run yet, so
    // OnStart still comes before the teardown.
    r.Destroy();
    w.Step();
    EXPECT_EQ(log.Joined(), "a.OnCreate a.OnEnable a.OnStart a.OnDisable a.OnDestroy cb.Destroyed");
    EXPECT_EQ(a.ComponentCount(), 0u);
}

TEST_F(Lifecycle, SceneLoadKeepsMarkedRootsAndNotifies) {
    auto& world = w.GetWorld();
    world.RegisterScene(1, "Loading", [](World& wd) { wd.CreateObject("LoadingRoot"); });
    world.RegisterScene(2, "Main", [](World& wd) { wd.CreateObject("MainRoot"); });
    auto& keeper = w.Create("Keeper");
    keeper.KeepAcrossScenes();
    w.Create("Temp");
    std::vector<std::pair<int, int>> changes;
    // Release gives up the returned connection without disconnecting, as the handler goes on to
    // receive both changes.
    world.ActiveSceneChanged().Connect([&](int a, int b) { changes.push_back({a, b}); }).Release();
    world.LoadScene(1);
    // A step after each request lets the scenes change one at a time, giving two separate
    // notifications.
    w.Step();
    world.LoadScene(2);
    w.Step();
    EXPECT_NE(world.Find("Keeper"), nullptr);
    EXPECT_EQ(world.Find("Temp"), nullptr);
    EXPECT_EQ(world.Find("LoadingRoot"), nullptr);
    EXPECT_NE(world.Find("MainRoot"), nullptr);
    // -1 stands for the time before any scene was loaded.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{-1, 1}, {1, 2}}));
}

TEST_F(Lifecycle, ReparentUnderInactiveDisables) {
    auto& on = w.Create("On");
    auto& off = w.Create("Off");
    off.SetActive(false);
    auto& x = w.Create("X", &on);
    x.AddComponent<Recorder>(log, "x");
    // Drops the OnCreate and OnEnable that adding the component logged.
    log.Clear();
    // X's own active flag is not touched. Its state in the hierarchy follows the new parent, and
    // the hooks run at once, without a step.
    x.SetParent(&off);
    EXPECT_FALSE(x.ActiveInHierarchy());
    x.SetParent(&on);
    EXPECT_TRUE(x.ActiveInHierarchy());
    EXPECT_EQ(log.Joined(), "x.OnDisable x.OnEnable");
}
