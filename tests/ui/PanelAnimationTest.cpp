/*
 * Checks the panel animation controller on small panels built from JSON: how long a closing takes,
 * when its action runs, what a reopening resets, and how buttons react. PanelDoc lays out the
 * panel, Fade and Slide supply the fields of its motions, and Build creates it and steps one
 * frame. The tests then advance simulated time and read alpha, position and scale straight from
 * the objects.
 */
#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "platform/core/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "ui/PanelAnimationController.h"

namespace pelomir {
namespace {

using platform::Json;

// A panel on its own canvas: a fading group on the root, a sliding part and a button.
Json PanelDoc(const Json& controllerFields) {
    // Anchors at opposite corners stretch the panel over its whole canvas.
    Json rect = {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}};
    Json button = {{"name", "Btn"},
                   {"rect", {{"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}}, {"size", {200, 100}}}},
                   {"components", {{{"type", "Image"}}, {{"type", "Button"}}}}};
    // Rests 300 above the centre, while the button sits at the centre itself; the slide test
    // measures this gap.
    Json part = {{"name", "Part"},
                 {"rect", {{"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}}, {"position", {0, 300}}, {"size", {100, 100}}}},
                 {"components", {{{"type", "Image"}}}}};
    return {{"name", "Panel"},
            {"rect", rect},
            {"components",
             {{{"type", "Canvas"}}, {{"type", "CanvasGroup"}}, {{"type", "PanelAnimationController"}, {"fields", controllerFields}}}},
            {"children", {button, part}}};
}

struct PanelAnimation : testing::PanelWorld {
    platform::SceneObject* panel = nullptr;
    PanelAnimationController* ac = nullptr;
    void Build(const Json& fields) {
        panel = MakeJson(PanelDoc(fields));
        ASSERT_NE(panel, nullptr);
        ac = panel->GetComponent<PanelAnimationController>();
        world.Step();
    }
    // Steps until `seconds` have passed, returning the frame count at which `done` became true.
    double SecondsUntil(const std::function<bool()>& done, double limit = 2) {
        double t = 0;
        // The condition is tested before each step, so the result is 0 if it already holds. If it
        // never does, the loop gives up at the limit, and the caller's comparison fails instead of
        // the test hanging. The result is in simulated seconds, one DT per step.
        while (!done() && t < limit) {
            world.Step();
            t += testing::TestWorld::DT;
        }
        return t;
    }
};

Json Fade(double endDelay, double endDuration) {
    // ".#CanvasGroup" points at the component on the panel's own root.
    return {{"canvasGroup", {{"ref", ".#CanvasGroup"}}}, {"endDelay", endDelay}, {"endDuration", endDuration}};
}
Json Slide(double endDelay, double endDuration) {
    // Both ends differ from the resting height, so a test can tell from the position alone whether
    // the part is about to enter, at rest or gone.
    return {{"transform", {{"ref", "Part"}}}, {"startLocalPos", {0, -400, 0}}, {"endLocalPos", {0, 900, 0}},
            {"endDelay", endDelay}, {"endDuration", endDuration}};
}

TEST_F(PanelAnimation, CloseActionsRunWhenTheLongestClosingMotionEnds) {
    struct Case {
        Json fades, slides;
        float closing;
    };
    // The closing time is the largest delay plus duration over both lists. In the first case the
    // fade ends at 0.1 + 0.25 = 0.35, after the slide at 0.3; in the second the later fade ends at
    // 0.3 + 0.25 = 0.55.
    const Case cases[] = {
        {Json::array({Fade(0.1, 0.25)}), Json::array({Slide(0, 0.3)}), 0.35f},
        {Json::array({Fade(0, 0.25), Fade(0.3, 0.25)}), Json::array(), 0.55f},
        {Json::array(), Json::array({Slide(0.05, 0.1)}), 0.15f},
        {Json::array(), Json::array(), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closing);
        Build({{"canvasGroupAnimations", c.fades}, {"transformMovementAnimation", c.slides}});
        EXPECT_FLOAT_EQ(ac->ClosingTime(), c.closing);
        // A count and not a flag, so that a second run would show up.
        int ran = 0;
        ac->Close([&] { ++ran; });
        if (c.closing == 0) {
            EXPECT_EQ(ran, 1);  // at once, in the same call
        } else {
            double took = SecondsUntil([&] { return ran > 0; });
            // The action can only run on a frame, so the measured time may miss the exact one by
            // about a frame.
            EXPECT_NEAR(took, c.closing, 1.5 * testing::TestWorld::DT);
        }
        // Well past the end, the action must not have run again.
        world.Step(40);
        EXPECT_EQ(ran, 1);
        // The step lets the destruction finish before the next case builds its panel.
        panel->Destroy();
        world.Step();
    }
}

TEST_F(PanelAnimation, ClosingFadesAndSlidesAndReopeningReplaysThemFromTheStart) {
    Build({{"canvasGroupAnimations", {Fade(0, 0.25)}}, {"transformMovementAnimation", {Slide(0, 0.3)}}});
    auto* group = panel->GetComponent<platform::CanvasGroup>();
    platform::Transform& part = At(panel, "Part").GetTransform();
    const platform::Vec3 rest = ac->transformMovementAnimation[0].OriginPos;
    // Measured against the button, which has the same anchors, so that any offset the anchors add
    // cancels out.
    EXPECT_FLOAT_EQ(rest.y - At(panel, "Btn").GetTransform().LocalPosition().y, 300);  // where it was laid out
    world.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(group->Alpha, 1);
    EXPECT_FLOAT_EQ(part.LocalPosition().y, rest.y);

    // The controller only runs the action; hiding the panel is left to the caller. With a 0.25
    // fade and a 0.3 slide it runs at 0.3, inside the 0.4 stepped below.
    ac->Close([this] { panel->SetActive(false); });
    EXPECT_TRUE(ac->IsClosing());
    world.StepSeconds(0.4);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FLOAT_EQ(group->Alpha, 0);
    EXPECT_FLOAT_EQ(part.LocalPosition().y, 900);

    panel->SetActive(true);
    EXPECT_FALSE(ac->IsClosing());
    // No frame has passed since SetActive: switching the panel on must itself put the start values
    // back, or the old end state would be drawn for a frame.
    EXPECT_FLOAT_EQ(group->Alpha, 0);
    EXPECT_FLOAT_EQ(part.LocalPosition().y, -400);
    EXPECT_FALSE(ac->IsSettled());
    world.StepSeconds(0.45);
    EXPECT_FLOAT_EQ(group->Alpha, 1);
    EXPECT_FLOAT_EQ(part.LocalPosition().y, rest.y);
    EXPECT_TRUE(ac->IsSettled());
}

TEST_F(PanelAnimation, APressedButtonSwellsAndSpringsBackWhenReleased) {
    // The button rests at scale 2: the swell is relative to what the panel recorded.
    Json doc = PanelDoc({{"buttonAnimations", {{{"button", {{"ref", "Btn#Button"}}}}}}});
    doc["children"][0]["transform"] = {{"scale", {2, 2, 1}}};
    // Made directly and not through Build, because the scale had to be added to the finished
    // document.
    panel = MakeJson(doc);
    world.Step();
    platform::SceneObject& b = At(panel, "Btn");
    auto at = platform::ScreenPointOf(b);
    ASSERT_TRUE(at.ok());
    auto& in = platform::Input::Current();
    in.BeginTouch(0, *at);
    world.StepSeconds(0.5);
    // A tenth larger than at rest: 2 * 1.1 = 2.2. A swell to a fixed size would miss this.
    EXPECT_NEAR(b.GetTransform().LocalScale().x, 2.2f, 1e-4);
    in.EndTouch(0, *at);
    world.Step();
    EXPECT_GT(b.GetTransform().LocalScale().x, 2.0f);  // the elastic bounce is under way
    world.StepSeconds(0.5);
    EXPECT_NEAR(b.GetTransform().LocalScale().x, 2.0f, 1e-4);
}

TEST_F(PanelAnimation, TwoTapsOnTheCloseButtonCloseOnceAndTheNextOpeningClosesAgain) {
    Build({{"CloseButton", {{"ref", "Btn#Button"}}}, {"canvasGroupAnimations", {Fade(0, 0.25)}}});
    int closes = 0;
    auto sub = ac->OnClose().AsObservable().Subscribe([&](const auto&) { ++closes; });
    auto* button = At(panel, "Btn").GetComponent<platform::Button>();
    // Pressed on the component itself, so the second press reaches the button whatever the pointer
    // system would do with a tap during the closing.
    button->Press();
    world.Step(3);
    button->Press();
    EXPECT_EQ(closes, 1);
    world.StepSeconds(0.3);
    // Nothing in the test hides the panel here: closing by its own button, the controller switches
    // it off.
    EXPECT_FALSE(panel->ActiveSelf());

    panel->SetActive(true);
    world.StepSeconds(0.3);
    Tap(panel, "Btn");
    // One more than before: the guard that swallowed the second press must be lifted by the
    // reopening.
    EXPECT_EQ(closes, 2);
    world.StepSeconds(0.3);
    EXPECT_FALSE(panel->ActiveSelf());
}

}  // namespace
}  // namespace pelomir
