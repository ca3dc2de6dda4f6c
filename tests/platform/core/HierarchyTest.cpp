/*
 * Checks how scene objects are linked, searched, moved and referred to. Small trees are built in a
 * test world, then queried by component type, by path and by name, with inactive objects included
 * or left out. The remaining tests change the tree by reparenting and reordering, and destroy an
 * object to see how references to it behave.
 */
#include <gtest/gtest.h>

#include "testing/TestWorld.h"

using namespace pelomir::platform;
using pelomir::testing::TestWorld;

namespace {
// Not a component itself. Squares and triangles are found through it, which shows that queries
// match any base type of a component.
struct IShape {
    virtual ~IShape() = default;
    virtual int Sides() const = 0;
};
struct Square : Component, IShape {
    int Sides() const override { return 4; }
};
struct Triangle : Component, IShape {
    int Sides() const override { return 3; }
};
struct Plain : Component {};
}  // namespace

TEST(Hierarchy, QueriesFindInterfacesInOrder) {
    TestWorld w;
    auto& root = w.Create("Root");
    auto& a = w.Create("A", &root);
    auto& b = w.Create("B", &a);
    auto& hidden = w.Create("Hidden", &root);
    hidden.SetActive(false);
    root.AddComponent<Plain>();
    a.AddComponent<Square>();
    b.AddComponent<Triangle>();
    hidden.AddComponent<Triangle>();

    // Looks at the object alone, and Root carries only a Plain.
    EXPECT_EQ(root.GetComponent<IShape>(), nullptr);
    // The search goes down the tree in order, so A's square is met before B's triangle.
    EXPECT_EQ(root.GetComponentInChildren<IShape>()->Sides(), 4);
    EXPECT_EQ(root.GetComponentsInChildren<IShape>().size(), 2u);
    // Passing true takes in inactive objects, which adds the triangle on Hidden.
    EXPECT_EQ(root.GetComponentsInChildren<IShape>(true).size(), 3u);
    EXPECT_EQ(b.GetComponentInParent<Plain>(), root.GetComponent<Plain>());
    // The search upwards starts at the object itself: B's triangle, then A's square.
    EXPECT_EQ(b.GetComponentsInParent<IShape>().size(), 2u);
    EXPECT_EQ(root.Find("A/B"), &b);
    EXPECT_EQ(b.Find("../.."), &root);
    EXPECT_EQ(root.Find("A/Missing"), nullptr);
    EXPECT_EQ(b.Path(), "Root/A/B");
    EXPECT_EQ(root.FindDescendant("B"), &b);
    EXPECT_EQ(root.FindDescendant("Hidden", false), nullptr);
    // A, B and Hidden: inactive objects count, the root itself does not.
    EXPECT_EQ(root.Descendants().size(), 3u);
    EXPECT_EQ(b.Ancestors(), (std::vector<SceneObject*>{&a, &root}));
    EXPECT_EQ(w.GetWorld().Find("Root/A/B"), &b);
}

TEST(Hierarchy, ReparentKeepsWorldPositionWhenAsked) {
    TestWorld w;
    auto& p = w.Create("P");
    p.GetTransform().SetLocalPosition({100, 0, 0});
    p.GetTransform().SetLocalEulerAngles({0, 0, 90});
    p.GetTransform().SetLocalScale({2, 2, 1});
    auto& c = w.Create("C");
    c.GetTransform().SetLocalPosition({100, 50, 0});
    c.SetParent(&p, true);
    Vec3 world = c.GetTransform().Position();
    EXPECT_NEAR(world.x, 100, 1e-3);
    EXPECT_NEAR(world.y, 50, 1e-3);
    Vec3 local = c.GetTransform().LocalPosition();
    EXPECT_NEAR(local.x, 25, 1e-3);  // 50 up is 25 along the parent's rotated, doubled x
    EXPECT_NEAR(local.y, 0, 1e-3);
    // Without keeping the world position the local numbers stay as they are, so the local x of 25
    // becomes the world x.
    c.SetParent(nullptr, false);
    EXPECT_NEAR(c.GetTransform().Position().x, 25, 1e-3);
}

TEST(Hierarchy, SetParentRefusesCycles) {
    TestWorld w;
    auto& a = w.Create("A");
    auto& b = w.Create("B", &a);
    EXPECT_THROW(a.SetParent(&b), pelomir::Error);
    // The refused call left the existing link untouched.
    EXPECT_EQ(b.Parent(), &a);
}

TEST(Hierarchy, SiblingIndexReorders) {
    TestWorld w;
    auto& r = w.Create("R");
    auto& x = w.Create("X", &r);
    w.Create("Y", &r);
    auto& z = w.Create("Z", &r);
    // X, Y, Z becomes Z, X, Y, which moves X from index 0 to 1.
    z.SetSiblingIndex(0);
    EXPECT_EQ(r.Child(0).Name(), "Z");
    EXPECT_EQ(x.SiblingIndex(), 1u);
}

TEST(Hierarchy, RefReportsDestroyedAndNeverAliasesANewObject) {
    TestWorld w;
    auto& a = w.Create("A");
    auto& comp = a.AddComponent<Plain>();
    Ref<SceneObject> ra(&a);
    // The component is never destroyed directly; its reference must notice that it went with its
    // object.
    Ref<Component> rc(&comp);
    a.Destroy();
    EXPECT_TRUE(ra);  // still alive until the end of the frame
    w.Step();
    EXPECT_FALSE(ra);
    EXPECT_TRUE(ra.IsDestroyed());
    EXPECT_TRUE(rc.IsDestroyed());
    auto& b = w.Create("B");  // may reuse the slot, never the generation
    EXPECT_FALSE(ra);
    EXPECT_TRUE(Ref<SceneObject>(&b));
    // Using a dead reference throws instead of reaching into whatever now occupies the slot.
    EXPECT_THROW((void)ra->Name(), pelomir::Error);
    Ref<Component> unset;
    // A reference that was never set is told apart from one whose target was destroyed.
    EXPECT_FALSE(unset.IsSet());
    EXPECT_FALSE(unset.IsDestroyed());
}
