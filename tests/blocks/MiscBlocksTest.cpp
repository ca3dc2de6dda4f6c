// Visibility, texts, timers, authored tweens and the web page action.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "blocks/misc/LevelFlowActions.h"
#include "blocks/misc/LevelRebuild.h"
#include "blocks/misc/TextBlocks.h"
#include "blocks/misc/TimerBlocks.h"
#include "blocks/misc/VisibilityBlocks.h"
#include "blocks/motion/GlideActions.h"
#include "engine/LevelFinishAction.h"
#include "game/GameManager.h"
#include "platform/storage/DataFolder.h"
#include "save/SaveHandler.h"
#include "support/TempDir.h"
#include "engine/NodeFixture.h"
#include "language/GameLanguageManager.h"
#include "language/MultiLanguageText.h"
#include "platform/bridge/JavaBridge.h"
#include "platform/device/WebPage.h"
#include "platform/rx/MessageBroker.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/ingame/ShowEvaluatePanelMsg.h"

namespace pelomir::testing {
namespace {
using namespace platform;
using platform::tween::TweenAnimation;

// Drives small level blocks by hand: a test builds a TestWorld, attaches a block to an object,
// sets its fields, then calls OnComplete, Check or Tick directly or steps the clock. Where failure
// or the end of a stage matters, the block sits on a node instead, started with Live and
// CheckCompletion and read back from a SignalLog or from how often an added action ran. Shown
// joins the names of the active children, so with one-letter names its length is the number shown.
// Several tests keep an object hidden until its components' fields are set, so that enabling finds
// them complete.
std::string Shown(SceneObject& parent) {
    std::string out;
    for (auto* c : parent.Children())
        if (c->ActiveSelf()) out += c->Name();
    return out;
}

// Activates only the child whose index equals shown. The index starts at 0, so -1 matches none and
// leaves the whole group hidden.
SceneObject& Group(TestWorld& world, const char* name, std::initializer_list<const char*> children, int shown) {
    auto& p = world.Create(name);
    int i = 0;
    for (const char* c : children) world.Create(c, &p).SetActive(i++ == shown);
    return p;
}

TEST(Visibility, NextChildCyclesAndNothingShownStaysHidden) {
    TestWorld world;
    auto& p = Group(world, "P", {"A", "B", "C"}, 0);
    auto& next = world.Create("Next").AddComponent<ShowNextChildAction>();
    next.parent = &p;
    std::string seen;
    // A is shown at the start, so three calls must show B, then C, then wrap round to A, which
    // gives \"BCA\".
    for (int i = 0; i < 3; ++i) {
        next.OnComplete();
        seen += Shown(p);
    }
    EXPECT_EQ(seen, "BCA");
    // With no child active there is no current one to step on from, and the action must not pick
    // one by itself.
    auto& none = Group(world, "None", {"A", "B"}, -1);
    next.parent = &none;
    next.OnComplete();
    EXPECT_EQ(Shown(none), "");
}

TEST(Visibility, RandomChildShowsExactlyOneAndAnEmptyParentFailsTheRun) {
    TestWorld world;
    auto& p = Group(world, "P", {"A", "B", "C"}, 0);
    auto& pick = world.Create("Pick").AddComponent<ShowRandomChildAction>();
    pick.Parent = &p;
    std::set<std::string> picked;
    // With even, independent picks, the chance that 30 draws miss one of the three children is
    // about 3 * (2/3)^30, or 1 in 64,000, so the size check below hardly ever fails by bad luck.
    for (int i = 0; i < 30; ++i) {
        pick.OnComplete();
        ASSERT_EQ(Shown(p).size(), 1u);
        picked.insert(Shown(p));
    }
    EXPECT_EQ(picked.size(), 3u);

    // The empty parent is tried through a real node rather than a direct call, because the failure
    // has to reach the log as Error(n) in place of a normal finish.
    auto& node = MakeNode("N", "n");
    node.Owner().AddComponent<ShowRandomChildAction>().Parent = &world.Create("Empty");
    SignalLog log;
    Live(node).CheckCompletion();
    world.Step(3);
    EXPECT_EQ(log.Joined(), "Start(n) Error(n)");
}

TEST(Visibility, ACloneIsShownAtItsPlaceUnderItsParentWithAWholeAngle) {
    TestWorld world;
    auto& original = world.Create("Leaf");
    // The original is hidden, so a plain copy would be hidden too; the test needs the action to
    // switch the copy on and leave the original off.
    original.SetActive(false);
    auto& parent = world.Create("Tree");
    auto& at = world.Create("At");
    at.GetTransform().SetPosition({3, 4, 0});
    auto& clone = world.Create("Clone").AddComponent<CloneSceneObject>();
    clone.Go = &original;
    clone.Pos = &at;
    clone.Parent = &parent;
    clone.RandomAngle = true;
    clone.OnComplete();
    // A second run adds another clone instead of moving or replacing the first, hence two children
    // under the tree.
    clone.OnComplete();
    ASSERT_EQ(parent.ChildCount(), 2u);
    for (auto* c : parent.Children()) {
        EXPECT_TRUE(c->ActiveSelf());
        EXPECT_EQ(c->GetTransform().Position(), (Vec3{3, 4, 0}));
        float z = c->GetTransform().LocalEulerAngles().z;
        // A value equal to its own floor has no fraction, so this accepts whole degrees only; the
        // two checks after it keep them in 0 to 359.
        EXPECT_EQ(z, std::floor(z));
        EXPECT_GE(z, 0);
        EXPECT_LT(z, 360);
    }
    EXPECT_FALSE(original.ActiveSelf());
}

TEST(Visibility, ActiveChildrenAreCountedByTheirOwnFlag) {
    TestWorld world;
    auto& p = Group(world, "P", {"A", "B", "C"}, 0);
    // A and B are now active and C is not, so the count to compare is 2.
    p.Child(1).SetActive(true);
    auto& check = world.Create("Check").AddComponent<ChildActiveCountCheck>();
    check.target = &p;
    struct Case {
        int32_t min, max;
        bool complete;
    } cases[] = {{2, 2, true}, {0, 1, false}, {3, 5, false}, {1, 3, true}};
    // Both bounds are inclusive: 2..2 and 1..3 accept the count of 2, while 0..1 lies below it and
    // 3..5 above it.
    for (auto c : cases) {
        check.minCount = c.min;
        check.maxCount = c.max;
        EXPECT_EQ(check.Check(), c.complete) << c.min << ".." << c.max;
    }
    p.SetActive(false);  // a hidden parent does not change its children's own flags
    check.minCount = check.maxCount = 2;
    EXPECT_TRUE(check.Check());
}

TEST(Visibility, ImagesLetTouchesThroughTheirClearPixels) {
    TestWorld world;
    auto& obj = world.Create("Mark");
    // Hidden while the images are set up, so the first hit test runs before creation and the later
    // ones after it.
    obj.SetActive(false);
    auto& mark = obj.AddComponent<Image>();
    mark.Sprite = "art/levels/mark_correct";  // a round mark: clear corners
    auto& glass = obj.AddComponent<Image>();
    glass.Tint.a = 0.3f;
    obj.AddComponent<SetImageAlpha>().images = {&mark, &glass};
    // The rectangle starts at -50 and is 100 wide and high, so it reaches 50: (-49, -49) is just
    // inside a corner, and (60, 0) is outside however opaque the image is.
    RectF r{-50, -50, 100, 100};
    EXPECT_TRUE(mark.HitTest({-49, -49}, r)) << "before it is created every pixel counts";
    obj.SetActive(true);
    EXPECT_FALSE(mark.HitTest({-49, -49}, r));
    EXPECT_TRUE(mark.HitTest({0, 0}, r));
    EXPECT_FALSE(mark.HitTest({60, 0}, r));
    EXPECT_FALSE(glass.HitTest({0, 0}, r));
    // Only the tint changes here: at 0.3 the centre let the touch through, at 0.6 it takes it, so
    // the tint's alpha counts in the hit test as well as the sprite's pixels.
    glass.Tint.a = 0.6f;
    EXPECT_TRUE(glass.HitTest({0, 0}, r));
}

TEST(Texts, SetChangeAndCheckInTheCurrentLanguage) {
    TestWorld world;
    auto& label = world.Create("Label").AddComponent<Text>();
    auto asset = std::make_shared<MLT_Asset>();
    asset->MLT.中文 = "开";
    asset->MLT.English = "open";
    auto& set = world.Create("Set").AddComponent<SetTextAction>();
    set.text = &label;
    set.textSet = "plain";
    set.OnComplete();
    EXPECT_EQ(label.GetText(), "plain");
    // textSet still holds \"plain\", so the next result shows that the language asset wins over
    // the plain text when both are set.
    set.mlt = asset;
    set.OnComplete();
    EXPECT_EQ(label.GetText(), "开");

    auto& check = world.Create("Check").AddComponent<TextCheck>();
    check.text = &label;
    check.tr = "开";
    EXPECT_TRUE(check.Check());
    // tr still equals the label, yet the check fails once the language is English: with an asset
    // set, the asset's text is what gets compared.
    check.mLT = asset;
    GameLanguageManager::SetCurrentLanguage(GameLanguageManager::SupportedLanguage::English);
    EXPECT_FALSE(check.Check());  // the label still holds the Chinese text
    set.OnComplete();
    EXPECT_EQ(label.GetText(), "open");
    EXPECT_TRUE(check.Check());

    auto& change = world.Create("Change").AddComponent<ChangeTextAction>();
    change.text = &label;
    // The trailing space is the whole difference from the asset's \"open\"; a check that trimmed
    // its text would still pass.
    change.tr = "open ";
    change.OnComplete();
    EXPECT_FALSE(check.Check());  // matched exactly
}

TEST(Timers, CountDownShowsOneLessAtOnceAndRunsItsNodeAtZero) {
    TestWorld world;
    auto& node = MakeNode("N");
    auto& ran = AddAction(node, 0);
    Live(node);
    auto& label = world.Create("Label").AddComponent<Text>();
    auto& obj = world.Create("Clock");
    // Hidden until text, second and NC are set, because the countdown starts when the object is
    // enabled.
    obj.SetActive(false);
    auto& cd = obj.AddComponent<CountDown>();
    cd.text = &label;
    cd.second = 3;
    cd.NC = &node;
    obj.SetActive(true);
    // The first tick comes at once, not after a second, so a countdown from 3 shows 2 here and
    // reaches 0 only two seconds later.
    world.Step();
    EXPECT_EQ(label.GetText(), "2");
    world.StepSeconds(1);
    EXPECT_EQ(label.GetText(), "1");
    world.StepSeconds(1);
    EXPECT_EQ(label.GetText(), "0");
    // Two more frames give the node time to run its action before the runs are counted.
    world.Step(2);
    EXPECT_EQ(ran.Runs, 1);
    world.StepSeconds(3);
    EXPECT_EQ(label.GetText(), "0");  // stopped
    EXPECT_EQ(ran.Runs, 1);
}

TEST(Timers, ACountDownOnALabelThatHoldsNoNumberFails) {
    TestWorld world;
    auto& label = world.Create("Label").AddComponent<Text>();
    auto& cd = world.Create("Clock").AddComponent<CountDown>();
    cd.text = &label;
    cd.second = 3;
    label.SetText("x");
    EXPECT_THROW(cd.Tick(), Error);
    // The tick counts down from the number on the label, not from second: the label's 5 becomes 4
    // although second is 3.
    label.SetText("5");
    EXPECT_TRUE(cd.Tick());
    EXPECT_EQ(label.GetText(), "4");
}

TEST(Timers, AWaitOnEnableRestartsWhenHiddenAndFiresOnce) {
    TestWorld world;
    auto& node = MakeNode("N");
    auto& ran = AddAction(node, 0);
    Live(node);
    auto& obj = world.Create("Wait");
    auto& wait = obj.AddComponent<countDownOnEnableSetUp>();
    wait.time_ = 2;
    wait.Nc = &node;
    // 1.5 of the 2 seconds pass before the object is hidden. If that time were kept, the wait
    // would end 0.5 s after showing it again; no run after 1.9 s proves that it starts from zero,
    // and 0.2 s more takes it past 2.
    world.StepSeconds(1.5);
    obj.SetActive(false);
    world.StepSeconds(5);
    EXPECT_EQ(ran.Runs, 0);
    obj.SetActive(true);
    world.StepSeconds(1.9);
    EXPECT_EQ(ran.Runs, 0);
    world.StepSeconds(0.2);
    world.Step(2);
    EXPECT_EQ(ran.Runs, 1);
    // Hiding and showing restarted the wait before it fired; once it has fired, the same steps
    // must not start it again.
    obj.SetActive(false);
    obj.SetActive(true);
    world.StepSeconds(3);
    EXPECT_EQ(ran.Runs, 1);
}

TEST(Glide, PlayWaitsForTheLongestAnimationAndFailsWithoutOne) {
    TestWorld world;
    auto& box = world.Create("Box");
    box.SetActive(false);
    // This one ends at 0.25 + 0.5 = 0.75 s, the other at 0.2 s. The node has to wait for the later
    // end, delay included: at 0.7 s the child has not run, at 0.85 s it has.
    auto& slow = box.AddComponent<TweenAnimation>();
    slow.endValue = {1, 0, 0};
    slow.duration = 0.5f;
    slow.delay = 0.25f;
    slow.autoPlay = false;
    auto& fast = box.AddComponent<TweenAnimation>();
    fast.animationType = TweenAnimation::Type::Scale;
    fast.endValue = {2, 2, 2};
    fast.duration = 0.2f;
    // autoPlay is off on both animations, so nothing moves until the node's action plays them.
    fast.autoPlay = false;
    box.SetActive(true);

    auto& node = MakeNode("N", "n");
    node.Owner().AddComponent<PlayGlideAnimationAction>().Go = &box;
    auto& child = MakeNode("Child");
    auto& after = AddAction(child, 0);
    node.CompleteChildNodes = {&Live(child)};
    Live(node).CheckCompletion();
    world.StepSeconds(0.3);
    auto& playing = world.Create("IsPlaying").AddComponent<GlideIsPlayingCheck>();
    playing.glide = &slow;
    EXPECT_TRUE(playing.Check());
    world.StepSeconds(0.4);
    EXPECT_EQ(after.Runs, 0);
    world.StepSeconds(0.15);
    EXPECT_EQ(after.Runs, 1);
    EXPECT_NEAR(box.GetTransform().LocalPosition().x, 1, 1e-4);
    EXPECT_FALSE(playing.Check());

    // An object without a TweenAnimation gives the action nothing to wait for, so the run must end
    // in Error instead of finishing silently.
    auto& bare = MakeNode("Bare", "bare");
    bare.Owner().AddComponent<PlayGlideAnimationAction>().Go = &world.Create("Plain");
    SignalLog log;
    Live(bare).CheckCompletion();
    world.Step(3);
    EXPECT_EQ(log.Joined(), "Start(bare) Error(bare)");
}

TEST(Glide, PauseStopsTheTweenWhereItIs) {
    TestWorld world;
    auto& box = world.Create("Box");
    auto& anim = box.AddComponent<TweenAnimation>();
    anim.endValue = {1, 0, 0};
    anim.duration = 1;
    anim.ease = tween::Ease::Linear;
    // Nothing calls play here: autoPlay keeps its default, and the tween is about halfway when it
    // is paused.
    world.StepSeconds(0.5);
    auto& pause = world.Create("Pause").AddComponent<PauseGlideAction>();
    pause.animation = &anim;
    pause.OnComplete();
    EXPECT_TRUE(pause.FinishActing);
    // Read after the pause and compared exactly, since a paused tween may not shift the object at
    // all in the next second.
    float x = box.GetTransform().LocalPosition().x;
    world.StepSeconds(1);
    EXPECT_EQ(box.GetTransform().LocalPosition().x, x);
    EXPECT_FALSE(anim.IsPlaying());
}

TEST(LevelFlow, ARebuildMakesTheLevelAfreshUntilItIsSolved) {
    TestWorld world;
    int built = 0;
    Ref<SceneObject> level;
    // Stands in for the game's level loader: it destroys the old level, if there is one, and
    // enables the new root only after its components are in place. built counts the calls.
    auto build = [&] {
        if (SceneObject* old = level.Get()) old->Destroy();
        auto& root = world.Create("Level");
        root.SetActive(false);
        root.AddComponent<LevelFinishAction>().IsClear = true;
        root.AddComponent<ForceResetLevelAction>();
        root.SetActive(true);
        level = &root;
        ++built;
    };
    EXPECT_FALSE(LevelRebuild::Run());  // nothing installed: logged, nothing done
    rx::Disposable standalone = LevelRebuild::InstallStandalone(build);
    build();
    // Keeps hold of the first level, because build points level at the new root.
    Ref<SceneObject> first = level;
    level->GetComponent<ForceResetLevelAction>()->OnComplete();
    world.Step();
    EXPECT_EQ(built, 2);
    EXPECT_TRUE(first.IsDestroyed());
    EXPECT_FALSE(LevelFinishAction::bCleared());
    // Solved: the rebuild does nothing.
    level->GetComponent<LevelFinishAction>()->OnComplete();
    ASSERT_TRUE(LevelFinishAction::bCleared());
    level->GetComponent<ForceResetLevelAction>()->OnComplete();
    world.Step();
    EXPECT_EQ(built, 2);
    // Disposing the handle uninstalls the builder, so Run reports false again as it did before the
    // install.
    standalone.Dispose();
    EXPECT_FALSE(LevelRebuild::Run());
}

TEST(LevelFlow, LeavingTheParkIsAskedOfTheGameAndTheActionFinishesFirst) {
    TempDir dir;
    TestWorld world;
    // The data folder must point at the temporary directory before the save handler starts. dir is
    // declared before world, so it is also destroyed after it.
    storage::DataFolder::Set(dir.Path());
    SaveHandler::Configure({});
    SaveHandler::Initialize();
    int left = 0;
    rx::Disposable sub = GameManager::OnLeaveHangupScene().Subscribe([&](const rx::Unit&) { ++left; });
    auto& sw = world.Create("Switch").AddComponent<HangupSceneSwitchAction>();
    sw.Enter = false;
    sw.OnComplete();
    EXPECT_TRUE(sw.FinishActing);
    EXPECT_EQ(left, 1);
}

TEST(LevelFlow, TheRatingPromptAsksOnlyWhenTheRemoteSwitchIsOnAndClosesThroughItsEvent) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "switch on" : "switch off");
        TestWorld world;
        // The fake answers true only for the key showMarket, and only while on is set; a prompt
        // that asked for another key would find the switch off.
        JavaBridge::Current().RegisterClass(JavaClass("com.vorkan.sdk.tools.SdkTools").Static(
            "swichState", {JValue::Kind::String}, [on](const JArgs& a) { return JValue::Bool(on && a[0].AsString() == "showMarket"); }));
        std::vector<std::function<void()>> asked;
        // Records each request's close handler instead of opening a panel, so the test can play
        // the part of the closing player later.
        rx::Disposable sub = rx::MessageBroker::Current().Messages<ShowEvaluatePanelMsg>().Subscribe(
            [&](const ShowEvaluatePanelMsg& m) { asked.push_back(m.OnClose); });
        auto& closed = world.Create("Closed");
        auto& rate = world.Create("Rate").AddComponent<ShowEvaluatePanelAction>();
        EventCall hide;
        hide.Target = &closed;
        hide.Method = "SetActive";
        // No argument is given for SetActive, and the default hides the object; closed going
        // inactive is thus the sign that the event ran.
        rate.OnClose = {hide};
        rate.OnComplete();
        EXPECT_TRUE(rate.FinishActing);
        EXPECT_TRUE(asked.empty());  // a frame later
        EXPECT_TRUE(closed.ActiveSelf());
        world.Step(2);
        ASSERT_EQ(asked.size(), on ? 1u : 0u);
        // With the switch off no panel will ever close, so the action runs the close event itself;
        // with it on, the event waits for the panel.
        EXPECT_EQ(closed.ActiveSelf(), on);
        if (on) {
            asked[0]();  // the player closes the panel
            EXPECT_FALSE(closed.ActiveSelf());
        }
    }
}

TEST(WebPages, OnlyWebAddressesFromContentAreOpenedAndHeadlessRunsRecordThem) {
    // The scheme may be in either case but must come first, a host must follow it, and a blank or
    // line break anywhere rules the address out.
    struct Case {
        const char* url;
        bool web;
    } cases[] = {
        {"https://example.com/rate?app=1", true},
        {"HTTP://example.com", true},
        {"http://", false},
        {"https:///path", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--new-window", false},
        {"", false},
    };
    for (auto c : cases) EXPECT_EQ(WebPage::IsWebAddress(c.url), c.web) << c.url;

    TestWorld world;
    auto& open = world.Create("Open").AddComponent<OpenUrlAction>();
    open.URL = "https://example.com/rate";
    open.OnComplete();
    // The refused address is logged and left out of the record, and the action still counts as
    // finished, so the stage does not hang on it.
    open.URL = "file:///etc/passwd";
    open.OnComplete();
    EXPECT_TRUE(open.FinishActing);
    EXPECT_EQ(WebPage::Current().Recorded(), (std::vector<std::string>{"https://example.com/rate"}));
    EXPECT_TRUE(world.Log().Contains("not a web address", LogLevel::Warn));
}

}  // namespace
}  // namespace pelomir::testing
