// Dragging, holding, swiping, pressing together, triggers and movement watchers.
#include <gtest/gtest.h>

#include <optional>

#include "blocks/touch/OnButtonPressed.h"
#include "blocks/touch/PointerSpace.h"
#include "blocks/touch/TouchFeedback.h"
#include "blocks/touch/TriggerEnterSetup.h"
#include "blocks/touch/UIDragTrigger.h"
#include "engine/InGameEventsHandler.h"
#include "engine/NodeFixture.h"
#include "platform/physics/Collider2D.h"
#include "platform/ui/Button.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace pelomir::testing {
namespace {
using namespace platform;

// Positions are screen pixels with y growing downwards, so a smaller y is higher up.
PointerEvent At(float x, float y) {
    PointerEvent e;
    e.position = {x, y};
    return e;
}

// Hands back the component as the result and its object through obj. The object is switched off
// before the component is added, so a test can fill in the fields first and call SetActive(true)
// afterwards.
template <class T>
T& Inactive(const char* name, SceneObject*& obj) {
    obj = &SceneObject::Create(name);
    obj->SetActive(false);
    return obj->AddComponent<T>();
}

TEST(Drag, LimitsKeepAWorldObjectWithinOneUnitAndALocalOneWithinItsOffsets) {
    TestWorld world;
    SceneObject* o = nullptr;
    auto& d = Inactive<UIDragTrigger>("Box", o);
    d.bUseLimitRect = true;
    d.limitRect = {100, 100, 0, 0};
    o->SetActive(true);
    world.Step(1);
    auto e = At(360, 640);
    d.BeginDrag(e);
    EXPECT_TRUE(d.isDragging);
    // All three moves belong to one drag that began at x 360. The last one must give 0.5 although
    // the box stood at -1 just before, so the offset is measured from the press. Adding the step
    // of 5000.5 pixels to the clamped place would end at the limit of 1 instead.
    for (auto [x, expect] : {std::pair{360.f + 5000, 1.0f}, {360.f - 5000, -1.0f}, {360.f + 0.5f, 0.5f}}) {
        auto m = At(x, 640 - 300);  // upwards too: never moves vertically
        d.Drag(m);
        EXPECT_NEAR(o->GetTransform().Position().x, expect, 1e-3) << x;
        EXPECT_NEAR(o->GetTransform().Position().y, 0, 1e-4);
    }
    d.EndDrag(e);
    EXPECT_FALSE(d.isDragging);

    SceneObject* l = nullptr;
    auto& local = Inactive<UIDragTriggerLocal>("Local", l);
    local.bUseLimitRect = true;
    local.limitRect = {100, 100, 0, 0};
    l->SetActive(true);
    local.BeginDrag(e);
    auto far = At(360 + 5000, 640);
    local.Drag(far);
    EXPECT_NEAR(l->GetTransform().LocalPosition().x, 100, 1e-3);
}

TEST(Drag, ALocalDragFollowsTheFingerStraightUnderTheCanvasAndInsideAPanel) {
    TestWorld world;
    auto& canvas = SceneObject::Create("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    auto& panel = SceneObject::Create("Panel", &canvas);
    panel.AddComponent<RectTransform>().SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -200}, {300, 300});
    for (SceneObject* parent : {&canvas, &panel}) {
        auto& o = SceneObject::Create("Arrow", parent);
        o.AddComponent<RectTransform>().SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 60});
        auto& d = o.AddComponent<UIDragTriggerLocal>();
        world.Step();
        Vec3 start = o.GetTransform().LocalPosition();
        auto down = At(300, 900);
        d.BeginDrag(down);
        auto moved = At(380, 700);  // right 80 and up 200 on the screen
        d.Drag(moved);
        // In x, 380 - 300 gives 80; in y, 700 - 900 = -200 on the screen becomes +200, because
        // local y grows upwards. The press point is not the arrow's centre, so the arrow has to
        // keep its distance from the finger instead of jumping to it.
        Vec3 by = o.GetTransform().LocalPosition() - start;
        EXPECT_NEAR(by.x, 80, 1e-3) << parent->Name();
        EXPECT_NEAR(by.y, 200, 1e-3) << parent->Name();
    }
}

TEST(Drag, AStoppedDragStillBeginsButNoLongerMoves) {
    TestWorld world;
    SceneObject* o = nullptr;
    auto& d = Inactive<UIDragTrigger>("Box", o);
    auto& begin = MakeNode("Begin");
    auto& begun = AddAction(begin, 0);
    d.ncBeginDrag = &Live(begin);
    o->SetActive(true);
    auto& stop = SceneObject::Create("Stop").AddComponent<StopDragAction>();
    stop.bStop = true;
    stop.transTarget = o;
    stop.OnComplete();
    auto e = At(100, 100);
    d.BeginDrag(e);
    auto m = At(300, 300);
    d.Drag(m);
    // Two frames give the begin node time to run its action. The position is read after them, so a
    // late move would show as well.
    world.Step(2);
    EXPECT_EQ(o->GetTransform().Position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(begun.Runs, 1);
}

TEST(Drag, SwitchPosItemsSwapOrGoBack) {
    TestWorld world;
    SceneObject* a = nullptr;
    SceneObject* b = nullptr;
    auto& ia = Inactive<SwitchPosItem>("A", a);
    Inactive<SwitchPosItem>("B", b);
    a->GetTransform().SetPosition({1, 0, 0});
    b->GetTransform().SetPosition({5, 0, 0});
    a->SetActive(true);
    b->SetActive(true);
    auto e = At(0, 0);
    ia.BeginDrag(e);
    a->GetTransform().SetPosition({3, 3, 0});
    ia.EndDrag(e);  // dropped on nothing
    EXPECT_EQ(a->GetTransform().Position(), (Vec3{1, 0, 0}));
    auto& bc = b->AddComponent<BoxCollider2D>();
    ia.BeginDrag(e);
    a->GetTransform().SetPosition({4.5f, 0, 0});
    // The overlap is reported by hand between BeginDrag and EndDrag, and it makes B the partner
    // for the drop. B then receives the place A had before the drag, (1, 0, 0), and not the drop
    // point (4.5, 0, 0), while A takes B's (5, 0, 0).
    ia.OnTriggerEnter2D(bc);
    ia.EndDrag(e);
    EXPECT_EQ(a->GetTransform().Position(), (Vec3{5, 0, 0}));
    EXPECT_EQ(b->GetTransform().Position(), (Vec3{1, 0, 0}));
}

// The parent's space is where the object's local position lives: canvas pixels from
// the canvas centre, y up, for a box straight on the canvas (720x1280: one canvas pixel
// is one screen pixel); the parent's own pixels (its pivot at the origin, its scale
// undone) inside a moved, unevenly scaled parent.
TEST(Drag, ThePointerIsFoundInTheParentsSpace) {
    TestWorld world;
    auto& canvas = SceneObject::Create("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    auto box = [](const char* name, SceneObject& parent, Vec2 pos) -> SceneObject& {
        auto& o = SceneObject::Create(name, &parent);
        o.AddComponent<RectTransform>().SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, {40, 40});
        return o;
    };
    auto& direct = box("Direct", canvas, {100, 50});
    auto& parent = box("Parent", canvas, {-120, 200});
    auto& nested = box("Nested", parent, {30, -40});
    parent.GetTransform().SetLocalScale({2, 0.5f, 1});
    SettleLayout(direct);
    SettleLayout(nested);
    // Worked from the screen centre (360, 640). Direct: 460 - 360 = 100 and 640 - 590 = 50.
    // Nested: the parent's pivot is at 360 - 120 = 240 and 640 - 200 = 440, so the point (300,
    // 430) lies 60 right and 10 up, and undoing the scale gives 60 / 2 = 30 and 10 / 0.5 = 20. The
    // nested box's centre (30, -40) shows at 240 + 60 = 300 and 440 + 20 = 460.
    struct Case {
        const char* name;
        SceneObject& object;
        Vec2 screen;
        Vec2 local;
    } cases[] = {
        {"direct, on its centre", direct, {460, 590}, {100, 50}},
        {"direct, screen corner", direct, {0, 0}, {-360, 640}},
        // The parent's pivot is on screen at (240, 440); x counts double, y half.
        {"nested, parent's pivot", nested, {240, 440}, {0, 0}},
        {"nested, off the pivot", nested, {300, 430}, {30, 20}},
        {"nested, on its centre", nested, {300, 460}, {30, -40}},
    };
    for (const Case& k : cases) {
        Vec3 p = PointerToParentLocal(k.object, k.screen);
        EXPECT_NEAR(p.x, k.local.x, 1e-3) << k.name;
        EXPECT_NEAR(p.y, k.local.y, 1e-3) << k.name;
        EXPECT_EQ(p.z, 0) << k.name;
    }
}

TEST(Press, HoldingStillTriggersAndMovingThirtyPixelsCancels) {
    TestWorld world;
    SceneObject* o = nullptr;
    auto& hold = Inactive<PressAndHoldImage>("Seed", o);
    // The Image goes on before the object is activated; the next test shows that a press without
    // one is not accepted.
    o->AddComponent<Image>();
    auto& node = MakeNode("N");
    auto& ran = AddAction(node, 0);
    hold.nc = &Live(node);
    hold.holdTime = 1.0f;
    o->SetActive(true);
    world.Step(1);
    // The limit itself cancels: 29 pixels still count as holding still, 30 do not. Runs adds up
    // over both rounds, so 1 in the second round means nothing new ran.
    for (auto [moved, runs] : {std::pair{29.0f, 1}, {30.0f, 1}}) {
        auto down = At(100, 100);
        hold.PointerDown(down);
        auto drag = At(100 + moved, 100);
        hold.Drag(drag);
        world.StepSeconds(1.1);
        auto up = At(100 + moved, 100);
        hold.PointerUp(up);
        world.Step(2);
        EXPECT_EQ(ran.Runs, runs) << "moved " << moved;
    }
}

TEST(Press, AnImageLessHoldDoesNothing) {
    TestWorld world;
    SceneObject* o = nullptr;
    auto& hold = Inactive<PressAndHoldImage>("Bare", o);
    o->SetActive(true);
    world.Step(1);
    auto e = At(1, 1);
    hold.PointerDown(e);
    EXPECT_FALSE(hold.isPress);
}

TEST(Swipe, DirectionDriftAndDistanceDecide) {
    TestWorld world;
    auto& node = MakeNode("N");
    auto& ran = AddAction(node, 0);
    Live(node);
    SceneObject* o = nullptr;
    auto& judge = Inactive<SlideJudgeOnPress>("J", o);
    o->SetActive(true);
    judge.dir = 0;
    judge.isRightCorrect = true;
    judge.minDistance = 100;
    judge.Ylimit = 50;
    judge.nc = &node;
    struct Case {
        Vec2 up;
        bool fires;
    };
    // Each swipe starts at (100, 500). The first goes 150 right with 20 of drift and fires. The
    // second drifts 60, over Ylimit 50; the third goes 50 to the left; the fourth goes 80 right,
    // short of minDistance 100.
    for (const Case& k : {Case{{250, 520}, true}, Case{{250, 560}, false}, Case{{50, 500}, false}, Case{{180, 500}, false}}) {
        int before = ran.Runs;
        auto d = At(100, 500);
        judge.PointerDown(d);
        auto u = At(k.up.x, k.up.y);
        judge.PointerUp(u);
        world.Step(2);
        EXPECT_EQ(ran.Runs - before, k.fires ? 1 : 0) << k.up.x << "," << k.up.y;
    }
    // Vertical: screen y grows downwards, so a downward swipe ends at a larger y.
    judge.dir = 1;
    judge.isDownCorrect = true;
    judge.Xlimit = 50;
    int before = ran.Runs;
    // 200 down with 10 sideways: past the minDistance of 100 that still holds from above, and
    // inside Xlimit 50.
    auto d = At(300, 300);
    judge.PointerDown(d);
    auto u = At(310, 500);
    judge.PointerUp(u);
    world.Step(2);
    EXPECT_EQ(ran.Runs - before, 1);
}

// Three buttons watched by one MultiTouchCheck. The outcome shows in the runs of the Success and
// Failed actions and in wrongs, which counts level results whose IsClear is false.
struct MultiFixture : ::testing::Test {
    TestWorld world;
    int wrongs = 0;
    // Declared after world and wrongs, so it is destroyed before both. The callback writes to
    // wrongs through this, so the fixture must stay where it was built.
    rx::Disposable sub = InGameEventsHandler::OnShowLevelResult().AsObservable().Subscribe(
        [this](const InGameEventsHandler::LevelResult& r) { wrongs += !r.IsClear; });
    std::vector<Button*> buttons;
    MultiTouchCheck* check = nullptr;
    TimedAction* success = nullptr;
    TimedAction* failed = nullptr;
    MultiFixture() {
        SceneObject* o = nullptr;
        check = &Inactive<MultiTouchCheck>("Multi", o);
        for (int i = 0; i < 3; ++i) {
            buttons.push_back(&SceneObject::Create(("B" + std::to_string(i)).c_str()).AddComponent<Button>());
            check->Buttons.push_back(buttons.back());
        }
        auto& s = MakeNode("Success");
        success = &AddAction(s, 0);
        auto& f = MakeNode("Failed");
        failed = &AddAction(f, 0);
        // An incomplete group runs this node once per click, close together. A free action starts
        // without queueing, so one run neither holds up nor shuts out the next.
        f.ExecuteType = ExecuteType::FreeAction;
        check->Success = &Live(s);
        check->Failed = &Live(f);
        o->SetActive(true);
        world.Step(1);
    }
};

TEST_F(MultiFixture, AllButtonsAtOnceSucceedOnce) {
    for (auto* b : buttons) b->Press();
    world.StepSeconds(0.1);
    EXPECT_EQ(success->Runs, 1);
    EXPECT_EQ(wrongs, 0);
    EXPECT_EQ(check->TouchCount, 0);
}

// Two of three buttons are pressed. Both clicks are punished once the wait is over: two wrong
// marks and two Failed runs, not one for the group.
TEST_F(MultiFixture, AnIncompleteGroupGivesAWrongMarkPerClick) {
    buttons[0]->Press();
    buttons[1]->Press();
    world.StepSeconds(0.1);
    EXPECT_EQ(success->Runs, 0);
    EXPECT_EQ(wrongs, 2);
    EXPECT_EQ(failed->Runs, 2);
}

TEST_F(MultiFixture, ADestroyedCheckIgnoresItsPendingWait) {
    buttons[0]->Press();
    // The press is judged after a delay, so the owner is destroyed while that judgement is
    // pending. It must then report nothing, neither a wrong mark nor a Failed run.
    check->Owner().Destroy();
    world.StepSeconds(0.1);
    EXPECT_EQ(wrongs, 0);
    EXPECT_EQ(failed->Runs, 0);
}

// Records what a trigger check answered when its node was evaluated.
class FlagProbe : public Component, public INodeCompletionCheck {
public:
    TriggerEnterCheck* check = nullptr;
    // Empty until the node asks, which keeps "was not evaluated" apart from "was evaluated and saw
    // false".
    std::optional<bool> seen;
    // Answers true whatever it saw, so the probe does not hold back the node it watches. check
    // must be set before the node is evaluated, as it is used without a null test.
    bool Check() override {
        seen = check->Check();
        return true;
    }
};

TEST(Triggers, OnlyTheNamedColliderCountsAndTheFlagChangesAfterTheNode) {
    TestWorld world;
    auto& sensor = SceneObject::Create("Sensor").AddComponent<TriggerEnterSetup>();
    auto& apple = SceneObject::Create("Apple").AddComponent<BoxCollider2D>();
    auto& leaf = SceneObject::Create("Leaf").AddComponent<BoxCollider2D>();
    sensor.tr = &apple.Owner();
    sensor.logTrigger = true;
    auto& enter = MakeNode("Enter");
    auto& entered = AddAction(enter, 0);
    auto& tec = SceneObject::Create("Check").AddComponent<TriggerEnterCheck>();
    tec.enterSetup = &sensor;
    auto& probe = enter.Owner().AddComponent<FlagProbe>();
    probe.check = &tec;
    sensor.TriggerEnterNc = &Live(enter);
    sensor.OnTriggerEnter2D(leaf);
    EXPECT_FALSE(tec.Check());
    EXPECT_FALSE(probe.seen.has_value());
    sensor.OnTriggerEnter2D(apple);
    EXPECT_TRUE(tec.Check());
    ASSERT_TRUE(probe.seen.has_value());
    // The node was evaluated before the flag turned true: the probe saw false, while the same
    // check asked after the call gives true.
    EXPECT_FALSE(*probe.seen);
    world.Step(2);
    EXPECT_EQ(entered.Runs, 1);
    sensor.OnTriggerExit2D(apple);
    EXPECT_FALSE(tec.Check());
    EXPECT_TRUE(world.Log().Contains("进入碰撞:Leaf"));
    EXPECT_TRUE(world.Log().Contains("退出碰撞:Apple"));
}

TEST(Watchers, MovementStopAndEveryFrameOfMovement) {
    TestWorld world;
    auto& target = SceneObject::Create("Target");
    auto& stopNode = MakeNode("Stop");
    auto& stopped = AddAction(stopNode, 0);
    stopNode.ExecuteType = ExecuteType::FreeAction;
    stopNode.Owner().AddComponent<MovementSetup>().TargetTransfrom = &target;
    auto& moveNode = MakeNode("Move");
    auto& moving = AddAction(moveNode, 0);
    moveNode.ExecuteType = ExecuteType::FreeAction;
    moveNode.Owner().AddComponent<MovementLastSetup>().TargetTransfrom = &target;
    Live(stopNode);
    Live(moveNode);
    world.Step(3);
    EXPECT_EQ(stopped.Runs + moving.Runs, 0);  // standing still from the start counts for nothing
    for (int i = 1; i <= 3; ++i) {
        // One move per frame for three frames: the moving node runs three times, and the stop node
        // not at all.
        target.GetTransform().SetPosition({static_cast<float>(i), 0, 0});
        world.Step(1);
    }
    EXPECT_EQ(stopped.Runs, 0);
    // Three frames of rest give one stop, not one per still frame.
    world.Step(3);
    EXPECT_EQ(stopped.Runs, 1);
    EXPECT_EQ(moving.Runs, 3);
}

TEST(Touches, CountAndNoTouch) {
    TestWorld world;
    auto& two = SceneObject::Create("T").AddComponent<TouchCountCheck>();
    two.touchCount = 2;
    auto& none = SceneObject::Create("N").AddComponent<NoTouchCheck>();
    EXPECT_TRUE(none.Check());
    Input::Current().BeginTouch(0, {100, 100});
    Input::Current().BeginTouch(1, {200, 100});
    world.Step(1);
    EXPECT_TRUE(two.Check());
    EXPECT_FALSE(none.Check());
    Input::Current().EndTouch(1);
    world.Step(1);
    EXPECT_FALSE(two.Check());  // the finger that just left is off the glass
}

// Quick taps squeeze the object and always leave it at its own size; a Button squeezes
// by itself, so the feedback leaves its scale alone.
TEST(Press, FeedbackSqueezesAndComesBackAfterQuickTaps) {
    TestWorld world;
    SceneObject& card = SceneObject::Create("Card");
    // A size other than 1 shows whether the feedback returns to the object's own scale or to a
    // fixed one.
    card.GetTransform().SetLocalScale({2, 2, 1});
    auto& fb = card.AddComponent<TouchFeedback>();
    SceneObject& button = SceneObject::Create("Button");
    button.AddComponent<Button>();
    auto& bfb = button.AddComponent<TouchFeedback>();
    world.Step(1);
    for (int i = 0; i < 3; ++i) {
        auto e = At(10, 10);
        // The next tap arrives after three frames, with the squeeze still under way. Had each tap
        // taken the current scale as the size to return to, the card would end up smaller than 2.
        fb.PointerDown(e);
        bfb.PointerDown(e);
        world.Step(3);
    }
    EXPECT_LT(card.GetTransform().LocalScale().x, 2.0f);
    world.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(card.GetTransform().LocalScale().x, 2.0f);
    EXPECT_FLOAT_EQ(card.GetTransform().LocalScale().y, 2.0f);
    EXPECT_FLOAT_EQ(button.GetTransform().LocalScale().x, 1.0f);
}

// Parts that need several fingers tell the desktop strip while they are enabled.
TEST(Touches, SeveralFingerPartsAreCountedWhileEnabled) {
    TestWorld world;
    Input& in = Input::Current();
    auto make = [](const char* name, int fingers) -> SceneObject& {
        SceneObject& o = SceneObject::Create(name);
        o.SetActive(false);
        o.AddComponent<TouchCountCheck>().touchCount = fingers;
        o.SetActive(true);
        return o;
    };
    SceneObject& one = make("One", 1);
    world.Step(1);
    EXPECT_FALSE(in.TwoFingersInUse());
    SceneObject& two = make("Two", 2);
    world.Step(1);
    EXPECT_TRUE(in.TwoFingersInUse());
    // No step follows: switching off has to count at once.
    two.SetActive(false);
    EXPECT_FALSE(in.TwoFingersInUse());
    // Switched on again so that Destroy meets an enabled part, which must stop counting too.
    two.SetActive(true);
    two.Destroy();
    one.Destroy();
    world.Step(1);
    EXPECT_FALSE(in.TwoFingersInUse());
}

}  // namespace
}  // namespace pelomir::testing
