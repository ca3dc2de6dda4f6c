/*
 * Tests how touches become pointer events on UI and world objects. Recorder components write each
 * event they receive to one shared log, the tests feed touches to the input and step the world,
 * and then they compare the order or presence of the entries. Between them the cases decide who
 * gets a touch (front graphic, parent handler, mask, canvas group or world picker) and what
 * becomes of a press when the finger moves, drags or meets a handler that throws.
 */
#include <stdexcept>

#include "UiFixture.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"

using namespace pelomir::platform;
using pelomir::testing::UiFixture;

namespace {
// Records every pointer event it receives, as "<object>:<event>#<pointer>".
class Recorder : public Component,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public ClickHandler,
                 public PointerEnterHandler,
                 public PointerExitHandler {
public:
    // The log is borrowed from the fixture, so that several recorders can write to it and the
    // order across objects is kept.
    explicit Recorder(std::vector<std::string>* log) : log_(log) {}
    void PointerDown(PointerEvent& e) override { Add("down", e); }
    void PointerUp(PointerEvent& e) override { Add("up", e); }
    void Click(PointerEvent& e) override { Add("click", e); }
    void PointerEnter(PointerEvent& e) override { Add("enter", e); }
    void PointerExit(PointerEvent& e) override { Add("exit", e); }

protected:
    void Add(const char* what, PointerEvent& e) {
        log_->push_back(Owner().Name() + ":" + what + "#" + std::to_string(e.pointerId));
    }
    std::vector<std::string>* log_;
};

// Builds on Recorder so that presses and drags of one object end up in the same log, in the order
// they arrived.
class DragRecorder : public Recorder, public BeginDragHandler, public DragHandler, public EndDragHandler {
public:
    using Recorder::Recorder;
    void BeginDrag(PointerEvent& e) override { Add("begin", e); }
    void Drag(PointerEvent& e) override {
        Add("drag", e);
        // Summing the deltas lets a test compare them with the full path of the finger.
        dragged += e.delta;
    }
    void EndDrag(PointerEvent& e) override { Add("end", e); }
    Vec2 dragged;
};

class ThrowingDown : public Component, public PointerDownHandler {
public:
    void PointerDown(PointerEvent&) override { throw std::runtime_error("bad handler"); }
};
}  // namespace

class EventSystemTest : public UiFixture {
protected:
    Recorder& Target(const char* name, Vec2 pos, Vec2 size, SceneObject* parent = nullptr) {
        return Box(name, pos, size, parent).AddComponent<Recorder>(&log);
    }
    DragRecorder& DragTarget(const char* name, Vec2 pos, Vec2 size) {
        return Box(name, pos, size).AddComponent<DragRecorder>(&log);
    }
    // Empties the log as it returns it, so each check sees only the events since the previous one.
    std::vector<std::string> Take() {
        auto out = log;
        log.clear();
        return out;
    }
    std::vector<std::string> log;
};

TEST_F(EventSystemTest, TapDeliversDownUpClickInOrder) {
    Target("A", {0, 0}, {100, 100});
    // The exit comes last: a lifted finger no longer hovers, so it leaves the object after the
    // click.
    Tap(Screen({10, 10}));
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:enter#0", "A:down#0", "A:up#0", "A:click#0", "A:exit#0"}));
}

TEST_F(EventSystemTest, ReleaseAwayFromThePressedObjectIsNoClick) {
    Target("A", {0, 0}, {100, 100});
    Target("B", {200, 0}, {100, 100});
    In().BeginTouch(0, Screen({0, 0}));
    world.Step();
    // Enter and exit follow the finger from A to B, while the press stays with A.
    In().MoveTouch(0, Screen({200, 0}));
    world.Step();
    In().EndTouch(0, Screen({200, 0}));
    world.Step();
    // No drag handler takes it, so A keeps the press and gets its up, but no click.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:enter#0", "A:down#0", "A:exit#0", "B:enter#0", "A:up#0",
                                                  "B:exit#0"}));
}

TEST_F(EventSystemTest, FrontmostGraphicTakesTheRayAndEventsBubbleToHandlers) {
    Target("Back", {0, 0}, {300, 300});
    auto& front = Box("Front", {0, 0}, {100, 100});  // no handler: the event goes up to its parent, none
    (void)front;
    auto& holder = Target("Holder", {0, 200}, {100, 100});
    // The icon is the graphic that gets hit, but it has no handler, so the event climbs to Holder.
    Box("Icon", {0, 0}, {50, 50}, &holder.Owner());  // a child graphic of a handler
    Tap(Screen({0, 0}));
    EXPECT_TRUE(Take().empty()) << "the front graphic without handlers swallows the tap";
    Tap(Screen({0, 200}));
    auto got = Take();
    EXPECT_NE(std::find(got.begin(), got.end(), "Holder:click#0"), got.end());
}

TEST_F(EventSystemTest, CanvasGroupsDecideWhatRaysSee) {
    auto& back = Target("Back", {0, 0}, {300, 300});
    (void)back;
    // Covers the whole canvas in front of Back, so any event Back records must have passed through
    // the overlay.
    auto& overlay = Box("Overlay", {0, 0}, {720, 1280});
    auto& group = overlay.AddComponent<CanvasGroup>();
    auto& btnObj = Box("Btn", {0, 0}, {100, 100}, &overlay);
    auto& btn = btnObj.AddComponent<Button>();
    int clicks = 0;
    auto sub_clicks = btn.OnClick().Subscribe([&] { ++clicks; });

    Tap(Screen({0, 0}));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Take().empty());  // the overlay blocks the back

    group.Interactable = false;  // still blocks, no click
    Tap(Screen({0, 0}));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Take().empty());

    group.BlocksRaycasts = false;  // the whole overlay lets the ray through
    Tap(Screen({0, 0}));
    EXPECT_EQ(clicks, 1);
    // Five events are one complete tap on Back: enter, down, up, click and exit.
    EXPECT_EQ(Take().size(), 5u);

    // A nested group cannot turn blocking back on under a non-blocking parent.
    auto& inner = btnObj.AddComponent<CanvasGroup>();
    inner.BlocksRaycasts = true;
    Tap(Screen({0, 0}));
    EXPECT_EQ(Take().size(), 5u);
    // Unless it ignores its parents.
    inner.IgnoreParentGroups = true;
    Tap(Screen({0, 0}));
    EXPECT_TRUE(Take().empty());
    // The outer group is still not interactable, yet the button clicks again. Ignoring the parents
    // therefore frees the inner group from both of their settings, not just from the blocking one.
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, DragStartsPastTheThresholdAndKeepsThePointer) {
    auto& r = DragTarget("Box", {0, 0}, {100, 100});
    DragPath(Screen({0, 0}), Screen({300, 0}), 6);
    auto got = Take();
    std::vector<std::string> expect = {"Box:enter#0", "Box:down#0", "Box:begin#0", "Box:drag#0"};
    ASSERT_GE(got.size(), expect.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4), expect);
    // It keeps receiving drags after the finger left its rectangle, then end, up, and no click.
    EXPECT_EQ(std::count(got.begin(), got.end(), "Box:drag#0"), 6);
    // The up is delivered before the end of the drag, which is the last event.
    EXPECT_EQ(got[got.size() - 2], "Box:up#0");
    EXPECT_EQ(got.back(), "Box:end#0");
    EXPECT_EQ(std::count(got.begin(), got.end(), "Box:click#0"), 0);
    // The full 300 arrives, so the distance covered before the drag began is not lost.
    EXPECT_NEAR(r.dragged.x, 300, 1e-3);

    // Moves under the threshold are not a drag.
    DragPath(Screen({0, 0}), Screen({5, 0}), 2);
    got = Take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "Box:begin#0"), 0);
    // A finger that wobbles by 5 units still clicks; without the threshold, an unsteady tap would
    // turn into a drag.
    EXPECT_EQ(std::count(got.begin(), got.end(), "Box:click#0"), 1);
}

TEST_F(EventSystemTest, ADragTakenByAParentCancelsThePress) {
    // A button inside a draggable list: dragging the list must not click the button.
    auto& list = DragTarget("List", {0, 0}, {400, 400});
    auto& cell = Box("Cell", {0, 0}, {100, 100}, &list.Owner());
    auto& btn = cell.AddComponent<Button>();
    int clicks = 0;
    auto sub_clicks = btn.OnClick().Subscribe([&] { ++clicks; });
    In().BeginTouch(0, Screen({0, 0}));
    world.Step();
    EXPECT_TRUE(btn.IsPressed());
    // The button does not handle drags, so this one goes to the list, and the button loses its
    // press at the same moment.
    In().MoveTouch(0, Screen({0, 40}));
    world.Step();
    EXPECT_FALSE(btn.IsPressed());
    // The finger returns to the button before it lifts. Its position alone would allow a click, so
    // only the cancelled press prevents it.
    In().MoveTouch(0, Screen({0, 0}));
    world.Step();
    In().EndTouch(0, Screen({0, 0}));
    world.Step();
    EXPECT_EQ(clicks, 0);
    auto got = Take();
    EXPECT_NE(std::find(got.begin(), got.end(), "List:end#0"), got.end());
}

TEST_F(EventSystemTest, EachFingerHasItsOwnPointer) {
    Target("Left", {-200, 0}, {100, 100});
    Target("Right", {200, 0}, {100, 100});
    In().BeginTouch(0, Screen({-200, 0}));
    In().BeginTouch(1, Screen({200, 0}));
    world.Step();
    // The second finger lifts while the first is still down, so its click must not wait for the
    // first one.
    In().EndTouch(1, Screen({200, 0}));
    world.Step();
    In().EndTouch(0, Screen({-200, 0}));
    world.Step();
    auto got = Take();
    EXPECT_NE(std::find(got.begin(), got.end(), "Left:click#0"), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), "Right:click#1"), got.end());
    // Gives the position of an entry in the log, or the log's size if it is missing. The entries
    // are therefore checked for presence first.
    auto pos = [&](const char* s) { return std::find(got.begin(), got.end(), s) - got.begin(); };
    EXPECT_LT(pos("Right:click#1"), pos("Left:up#0"));
}

TEST_F(EventSystemTest, AThrowingHandlerIsLoggedAndOtherFingersStillGetTheirEvents) {
    auto& left = Target("Left", {-200, 0}, {100, 100});
    // Sits on the same object as the recorder, which must still log its down and later its click
    // despite the exception.
    left.Owner().AddComponent<ThrowingDown>();
    Target("Right", {200, 0}, {100, 100});
    In().BeginTouch(0, Screen({-200, 0}));
    In().BeginTouch(1, Screen({200, 0}));
    world.Step();
    In().EndTouch(0, Screen({-200, 0}));
    In().EndTouch(1, Screen({200, 0}));
    world.Step();
    auto got = Take();
    for (const char* e : {"Left:down#0", "Right:down#1", "Left:click#0", "Right:click#1"})
        EXPECT_NE(std::find(got.begin(), got.end(), e), got.end()) << e;
    // The message names the handler call, the object's path and the exception text, which is
    // enough to find the culprit.
    EXPECT_TRUE(world.Log().Contains("PointerDown threw on Canvas/Left: bad handler", LogLevel::Error));
}

TEST_F(EventSystemTest, MasksClipHitsAndWorldObjectsAreReachedThroughThePicker) {
    auto& viewport = Box("Viewport", {0, 0}, {200, 200});
    viewport.AddComponent<Mask>();
    // The mask's own image must not catch taps, so that whatever reaches the log comes from Inside
    // alone.
    viewport.GetComponent<Image>()->RaycastTarget = false;
    // Inside covers y from 50 to 250 and the mask only -100 to 100. A tap at 80 lies in both,
    // while one at 200 hits the child's rectangle but is clipped.
    Target("Inside", {0, 150}, {100, 200}, &viewport);  // half of it sticks out above the mask
    Tap(Screen({0, 80}));
    EXPECT_EQ(Take().size(), 5u);
    Tap(Screen({0, 200}));  // the part outside the mask
    EXPECT_TRUE(Take().empty());

    // Nothing of the UI under the finger: the world picker answers at the camera's point.
    world.Create("Camera").AddComponent<Camera>();
    auto& crate = world.Create("Crate");
    crate.AddComponent<Recorder>(&log);
    Vec2 seen;
    // The picker gets a world point, not pixels, and returns null when nothing is there. It refers
    // to local variables, so it must not be called after this test.
    EventSystem::Current().SetWorldPicker([&](Vec2 w) -> SceneObject* {
        seen = w;
        return std::abs(w.x - 2) < 0.5f ? &crate : nullptr;
    });
    // These are raw screen pixels, which the camera turns into the world point 2, 0 where the
    // crate answers.
    Tap({560, 640});
    EXPECT_NEAR(seen.x, 2, 1e-4);
    EXPECT_NEAR(seen.y, 0, 1e-4);
    auto got = Take();
    EXPECT_NE(std::find(got.begin(), got.end(), "Crate:click#0"), got.end());
}

TEST_F(EventSystemTest, ButtonTintsAndShrinksWhilePressed) {
    auto& o = Box("Btn", {0, 0}, {200, 96});
    auto& b = o.AddComponent<Button>();
    auto* img = o.GetComponent<Image>();
    In().BeginTouch(0, Screen({0, 0}));
    // The shrink is animated, so it gets ten frames to settle at 0.94 before the check.
    world.Step(10);
    EXPECT_NEAR(o.GetTransform().LocalScale().x, 0.94f, 1e-4);
    EXPECT_EQ(img->StateTint, b.PressedColor);
    In().EndTouch(0, Screen({0, 0}));
    world.Step(10);
    EXPECT_NEAR(o.GetTransform().LocalScale().x, 1.0f, 1e-4);
    EXPECT_EQ(img->StateTint, b.NormalColor);
    b.Interactable = false;
    // The disabled colour is applied during a frame, not by the assignment itself.
    world.Step();
    EXPECT_EQ(img->StateTint, b.DisabledColor);
}
