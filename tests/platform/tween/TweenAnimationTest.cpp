/*
 * Checks the component that turns authored fields into a tween. One test builds it from a JSON
 * template with autoPlay off and drives it through its control calls, the other fills the fields
 * in code and lets it start by itself. Both read the result from the object's transform after
 * stepping the world.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/tween/TweenAnimation.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;
using namespace pelomir::platform::tween;
using pelomir::testing::TestWorld;

TEST(TweenAnimation, AuthoredInATemplateAndDrivenByLevels) {
    TestWorld w;
    // The template names its component by a type string, so the type has to be registered before
    // the JSON is instantiated.
    RegisterTweenTypes(TypeRegistry::Global());
    auto doc = nlohmann::json::parse(R"({"format":"pelomir-template/1","root":{"name":"Door","components":[
        {"type":"TweenAnimation","fields":{"animationType":"LocalMove","endValue":[0,100,0],"duration":0.5,
         "delay":0.25,"ease":"Linear","autoPlay":false}}]}})");
    auto made = InstantiateJson(doc, "test");
    ASSERT_TRUE(made.ok()) << made.error();
    SceneObject& door = **made;
    auto* anim = door.GetComponent<TweenAnimation>();
    ASSERT_NE(anim, nullptr);
    // The delay counts towards the total: 0.25 + 0.5 = 0.75 s.
    EXPECT_FLOAT_EQ(anim->TotalTime(), 0.75f);
    w.StepSeconds(1, 0.05f);
    EXPECT_EQ(door.GetTransform().LocalPosition().y, 0) << "not played by itself";

    anim->Rewind();
    anim->PlayForward();
    EXPECT_TRUE(anim->IsPlaying());
    // Of these 0.5 s the delay takes 0.25, which leaves half of the move: y = 50.
    w.StepSeconds(0.5, 0.05f);
    EXPECT_NEAR(door.GetTransform().LocalPosition().y, 50, 1e-3f);
    anim->Pause();
    w.StepSeconds(0.5, 0.05f);
    EXPECT_NEAR(door.GetTransform().LocalPosition().y, 50, 1e-3f);
    anim->Play();
    w.StepSeconds(0.3, 0.05f);
    EXPECT_EQ(door.GetTransform().LocalPosition().y, 100);
    EXPECT_FALSE(anim->IsPlaying());

    anim->PlayBackwards();
    w.StepSeconds(0.6, 0.05f);
    EXPECT_EQ(door.GetTransform().LocalPosition().y, 0);
    anim->Restart();
    w.StepSeconds(0.8, 0.05f);
    EXPECT_EQ(door.GetTransform().LocalPosition().y, 100);
    anim->Kill();
    anim->Restart();  // a killed tween stays killed
    w.StepSeconds(0.3, 0.05f);
    EXPECT_EQ(door.GetTransform().LocalPosition().y, 100);
}

TEST(TweenAnimation, AutoPlayStartsOnTheFirstFrame) {
    TestWorld w;
    auto& o = w.Create("Spinner");
    // The fields are set after the component was added and still count, because the tween is not
    // built before the first frame.
    auto& a = o.AddComponent<TweenAnimation>();
    a.animationType = TweenAnimation::Type::LocalRotate;
    a.endValue = {0, 0, 90};
    a.duration = 0.2f;
    a.ease = Ease::Linear;
    w.StepSeconds(0.5, 0.05f);
    EXPECT_EQ(o.GetTransform().LocalEulerAngles().z, 90);
}
