// Tap order, tap counters, evaluation counters, number labels and multiple choice.
#include <gtest/gtest.h>

#include "blocks/click/ClickCountMgr.h"
#include "blocks/click/ClickOrderCheck.h"
#include "blocks/click/SortCheck.h"
#include "engine/InGameEventsHandler.h"
#include "engine/NodeFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace pelomir::testing {
namespace {
using namespace platform;

// Counts failed level results and keeps the position of the latest. The subscription starts with
// the object, so it must be created before the taps under test. The callback holds this object's
// address, so the object must not be copied or moved, and sub is declared last so that the members
// it writes to exist first.
struct Wrongs {
    int count = 0;
    Vec3 last;
    rx::Disposable sub = InGameEventsHandler::OnShowLevelResult().AsObservable().Subscribe(
        [this](const InGameEventsHandler::LevelResult& r) {
            // The comma keeps both updates under the condition; a semicolon would record the
            // position of clear results too.
            if (!r.IsClear) ++count, last = r.ShowPosition;
        });
};

// Members are initialised in the order they are declared, so the world must stay first: the
// objects below are created in it.
struct OrderFixture : ::testing::Test {
    TestWorld world;
    SceneObject* a = &SceneObject::Create("A");
    SceneObject* b = &SceneObject::Create("B");
    SceneObject* c = &SceneObject::Create("C");
    SceneObject* d = &SceneObject::Create("D");
    ClickOrderCheck& check = SceneObject::Create("Check").AddComponent<ClickOrderCheck>();
};

TEST_F(OrderFixture, AFullWrongRecordShowsTheWrongMarkClearsAndRunsTheFallback) {
    Wrongs wrongs;
    check.GetTransform().SetPosition({5, 6, 0});
    check.MaxCount = 3;
    check.resetWhenFull = true;
    check.indexImage = {{"art/levels/num_1"}, {"art/levels/num_2"}, {"art/levels/num_3"}};
    check.CorrectOrder = {a, c, b};
    auto& fallback = MakeNode("Fallback");
    auto& fallbackAction = AddAction(fallback, 0);
    check.CheckWhenFalse = &Live(fallback);
    // The taps a, b, c fill the record of three but differ from the correct a, c, b.
    for (auto* o : {a, b, c}) check.AddClick(*o);
    EXPECT_EQ(wrongs.count, 0);  // not before the last number has popped
    EXPECT_EQ(check.currentIndexs.size(), 3u);
    // Once the last number has popped, the wrong mark is reported at the position of the check and
    // the record is emptied.
    world.StepSeconds(0.15);
    EXPECT_EQ(wrongs.count, 1);
    EXPECT_EQ(wrongs.last, (Vec3{5, 6, 0}));
    EXPECT_TRUE(check.currentOrder.empty());
    world.Step(3);
    // The number marks hang under the tapped objects, so no children left means no marks left.
    EXPECT_EQ(a->ChildCount() + b->ChildCount() + c->ChildCount(), 0u);  // the marks are gone
    EXPECT_EQ(fallbackAction.Runs, 1);
}

TEST_F(OrderFixture, AFullCorrectRecordStaysAndPasses) {
    Wrongs wrongs;
    check.MaxCount = 3;
    check.resetWhenFull = true;
    check.indexImage = {{"art/levels/num_1"}, {"art/levels/num_2"}, {"art/levels/num_3"}};
    check.CorrectOrder = {a, c, b};
    for (auto* o : {a, c, b}) check.AddClick(*o);
    world.StepSeconds(0.2);
    EXPECT_EQ(wrongs.count, 0);
    // resetWhenFull clears a wrong record only; a correct one must still be there for the node to
    // ask about.
    EXPECT_TRUE(check.Check());
}

// Four taps on each setting. A limit of 3 without reset drops the oldest and leaves B, C, D; with
// reset the record ends up empty, so D is not kept either; a limit of 0 means no limit.
TEST_F(OrderFixture, RecordLengthRules) {
    struct Case {
        int max;
        bool reset;
        std::vector<std::string> expect;
    };
    for (const Case& k : {Case{3, false, {"B", "C", "D"}}, Case{3, true, {}}, Case{0, true, {"A", "B", "C", "D"}}}) {
        // The cases share one check, so the record of the previous case has to go first.
        check.Clear();
        check.MaxCount = k.max;
        check.resetWhenFull = k.reset;
        for (auto* o : {a, b, c, d}) check.AddClick(*o);
        EXPECT_EQ(check.CurrentOrder(), k.expect) << "MaxCount " << k.max << " reset " << k.reset;
    }
}

// One image serves the first tap; the second has no number to show and throws instead of being
// recorded without a mark.
TEST_F(OrderFixture, TooFewNumberMarksFailTheRecordingAction) {
    check.indexImage = {{"art/levels/num_1"}};
    check.AddClick(*a);
    EXPECT_THROW(check.AddClick(*b), Error);
}

TEST_F(OrderFixture, PrefixAndIncludeExcludeChecks) {
    auto& follow = SceneObject::Create("F").AddComponent<FollowClickOrderCheck>();
    follow.clickOrderCheck = &check;
    check.CorrectOrder = {a, b, c};
    struct Case {
        std::vector<SceneObject*> taps;
        bool pass;
    };
    // The taps must be a beginning of the correct order a, b, c. No taps pass, a, b passes, a, c
    // fails at the second place, and a, b, c, a fails because it is longer than the order.
    for (const Case& k : {Case{{}, true}, Case{{a, b}, true}, Case{{a, c}, false}, Case{{a, b, c, a}, false}}) {
        check.Clear();
        for (auto* o : k.taps) check.AddClick(*o);
        EXPECT_EQ(follow.Check(), k.pass) << k.taps.size() << " taps";
    }
    auto& ie = SceneObject::Create("IE").AddComponent<IncludeExcludeClickOrderCheck>();
    ie.clickOrderCheck = &check;
    ie.IncludeGos = {a, b};
    ie.ExcludeGos = {c};
    struct IeCase {
        bool all;
        std::vector<SceneObject*> taps;
        bool pass;
    };
    // Without NeedIncludeAll, taps must come from the included objects: none at all pass, but d
    // fails although it is not excluded. With it, both a and b must be tapped in whatever order; d
    // is then tolerated, while the excluded c still fails.
    for (const IeCase& k : {IeCase{false, {}, true}, IeCase{false, {a}, true}, IeCase{false, {a, d}, false},
                            IeCase{true, {a}, false}, IeCase{true, {b, a, d}, true}, IeCase{true, {a, b, c}, false}}) {
        check.Clear();
        ie.NeedIncludeAll = k.all;
        for (auto* o : k.taps) check.AddClick(*o);
        EXPECT_EQ(ie.Check(), k.pass) << "NeedIncludeAll " << k.all << ", " << k.taps.size() << " taps";
    }
}

TEST(ClickCounters, CounterActionsChecksAndEvents) {
    TestWorld world;
    auto& mgrObj = SceneObject::Create("Mgr");
    auto& mgr = mgrObj.AddComponent<ClickCountMgr>();
    auto& flag = SceneObject::Create("Flag");
    flag.SetActive(false);
    // The event switches Flag on, so its state tells whether the events ran.
    mgr.events = {EventCall{&flag, "", "SetActive", true, 0, 0, ""}};
    world.Step(1);  // first frame: the level's counter takes over
    ASSERT_EQ(ClickCountMgr::ins(), &mgr);
    auto& add = SceneObject::Create("Add").AddComponent<AddClickCountAction>();
    add.isInvokeEvents = true;
    add.count = 2;
    auto& atLeast = SceneObject::Create("C1").AddComponent<ClickCountCheck>();
    atLeast.count = 2;
    auto& below = SceneObject::Create("C2").AddComponent<ClickCountCheck>();
    below.count = 2;
    below.isNotMax = true;
    // Each completion adds one to the counter; the action's own count of 2 is the value at which
    // the events run, not the step. After the first call the counter is 1 and Flag stays off.
    add.OnComplete();
    EXPECT_FALSE(flag.ActiveSelf());
    EXPECT_FALSE(atLeast.Check());
    // isNotMax turns the check round: it passes at 1 and fails at 2.
    EXPECT_TRUE(below.Check());
    add.OnComplete();
    EXPECT_TRUE(flag.ActiveSelf());
    EXPECT_TRUE(atLeast.Check());
    EXPECT_FALSE(below.Check());
    SceneObject::Create("Minus").AddComponent<MinusClickCountAction>().OnComplete();
    EXPECT_EQ(mgr.count.Value(), 1);
}

TEST(ClickCounters, WithoutACounterTheActionFails) {
    TestWorld world;
    // This world has no ClickCountMgr, and one left over from an earlier test must not be found
    // either.
    EXPECT_THROW(SceneObject::Create("Add").AddComponent<AddClickCountAction>().OnComplete(), Error);
}

TEST(ClickCounters, CountCheckCompletesOnItsCountthEvaluation) {
    TestWorld world;
    auto& node = MakeNode("N");
    auto& cc = node.Owner().AddComponent<CountCheck>();
    cc.Count = 3;
    Live(node);
    // Asking is what counts: each IsComplete call raises the count, so with Count 3 the third call
    // is the first to succeed. An extra call, even in a debug line, would shift the result.
    EXPECT_FALSE(node.IsComplete());
    EXPECT_FALSE(node.IsComplete());
    EXPECT_TRUE(node.IsComplete());
    auto& clear = SceneObject::Create("Clear").AddComponent<ClearCountAction>();
    clear.countCheck = &cc;
    clear.OnComplete();
    EXPECT_FALSE(node.IsComplete());
}

TEST(NumberLabels, StepsLoopsAndLabelsThatAreNoNumber) {
    TestWorld world;
    auto& label = SceneObject::Create("Label").AddComponent<Text>();
    auto& obj = SceneObject::Create("N");
    // Kept inactive until the label holds a text that is no number, so the component meets it on
    // start and replaces it with 0.
    obj.SetActive(false);
    auto& n = obj.AddComponent<NumberChangeAction>();
    n.text = &label;
    label.SetText("五");
    obj.SetActive(true);
    world.Step(1);
    EXPECT_EQ(label.GetText(), "0");
    struct Case {
        NumChangeType type;
        bool loop;
        const char* from;
        const char* to;
    };
    // The number stays within 0 and 99. Looping wraps from one end to the other; without it the
    // value stops at the end.
    for (const Case& k : {Case{NumChangeType::addition, true, "99", "0"}, Case{NumChangeType::addition, false, "99", "99"},
                          Case{NumChangeType::addition, false, "7", "8"}, Case{NumChangeType::subtraction, true, "0", "99"},
                          Case{NumChangeType::subtraction, false, "0", "0"}}) {
        n.changeType = k.type;
        n.isLoop = k.loop;
        label.SetText(k.from);
        n.change();
        EXPECT_EQ(label.GetText(), k.to) << k.from << (k.loop ? " looping" : "");
    }
    auto& counter = SceneObject::Create("A").AddComponent<AddCountAction>();
    counter.text = &label;
    counter.maxCount = 2;
    for (int i = 0; i < 3; ++i) counter.OnComplete();
    EXPECT_EQ(label.GetText(), "3/2");  // no upper bound
}

TEST(MultipleChoice, TheRightSelectionRunsItsNodeAndAWrongOneFlashesTheCross) {
    TestWorld world;
    auto& mgr = SceneObject::Create("Mgr").AddComponent<selectedBtnMgr>();
    std::vector<selectedBtn*> opts;
    // Twelve options, because Answer3 accepts indices 2, 3, 8 and 11. The hidden first child of
    // each is the mark that selecting it shows.
    for (int i = 0; i < 12; ++i) {
        auto& o = SceneObject::Create(("O" + std::to_string(i)).c_str());
        SceneObject::Create("Mark", &o).SetActive(false);
        opts.push_back(&o.AddComponent<selectedBtn>());
        mgr.seles.push_back(opts.back());
    }
    auto& wrong = SceneObject::Create("Wrong").AddComponent<Image>();
    // Starts transparent, as the flash is seen in the alpha value.
    wrong.Tint.a = 0;
    mgr.wrong = &wrong;
    auto& right = MakeNode("Right");
    auto& rightAction = AddAction(right, 0);
    mgr.nc = &Live(right);
    world.Step(1);
    PointerEvent e;
    for (int i : {2, 3, 8}) opts[i]->Click(e);
    mgr.Answer3();
    // The cross is close to full strength at 0.5 s, and by 1.05 s the flash is over.
    world.StepSeconds(0.5);
    EXPECT_NEAR(wrong.Tint.a, 1.0f, 0.05f);
    EXPECT_TRUE(mgr.isShow);
    world.StepSeconds(0.55);
    EXPECT_FALSE(mgr.isShow);
    EXPECT_EQ(rightAction.Runs, 0);
    // The wrong answer left 2, 3 and 8 selected, so one more click completes the selection.
    opts[11]->Click(e);
    mgr.Answer3();
    world.Step(2);
    EXPECT_EQ(rightAction.Runs, 1);
    EXPECT_TRUE(opts[11]->state);  // Answer3 keeps the selection
    EXPECT_TRUE(opts[11]->Owner().Child(0).ActiveSelf());
}

TEST(NumberedPicks, PicksGetTheirNumberAndTooFewNumbersAreLogged) {
    TestWorld world;
    auto& sort = SceneObject::Create("Sort").AddComponent<SortCheck>();
    auto& x = SceneObject::Create("X").AddComponent<Image>();
    auto& y = SceneObject::Create("Y").AddComponent<Image>();
    // Both start hidden because a shown image counts as already picked and would be ignored.
    x.Owner().SetActive(false);
    y.Owner().SetActive(false);
    sort.Numbers = {{"art/levels/num_1"}};
    sort.Answer = {&y, &x};
    sort.AddOrderList(y);
    sort.AddOrderList(y);  // already shown: ignored
    EXPECT_EQ(y.Sprite, "art/levels/num_1");
    sort.AddOrderList(x);
    // The message says that the list of number images was overrun. The pick without a number is
    // still recorded, so y, x matches the answer.
    EXPECT_TRUE(world.Log().Contains("序号图片列表越界！"));
    EXPECT_TRUE(sort.Check());
    // Clearing hides the picked images and empties the order, so they can be picked again.
    sort.ClearOrderList();
    EXPECT_FALSE(x.Owner().ActiveSelf());
    EXPECT_FALSE(sort.Check());
}

}  // namespace
}  // namespace pelomir::testing
