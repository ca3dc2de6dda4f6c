// Level outcome, reset, show/hide with fades and the saved show/hide record.
#include <gtest/gtest.h>

#include <optional>

#include "NodeFixture.h"
#include "engine/ActivationAction.h"
#include "engine/InGameEventsHandler.h"
#include "engine/LevelFinishAction.h"
#include "platform/input/Input.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/Image.h"
#include "save/SaveHandler.h"
#include "support/TempDir.h"

namespace pelomir::testing {
namespace {
using namespace platform;

// Collects the level results raised while it lives. The list is declared before the subscription,
// so it exists before a callback can run and is destroyed after the subscription. The callback
// holds this object's address, so a Results must stay where it was created.
struct Results {
    std::vector<InGameEventsHandler::LevelResult> all;
    rx::Disposable sub = InGameEventsHandler::OnShowLevelResult().AsObservable().Subscribe(
        [this](const InGameEventsHandler::LevelResult& r) { all.push_back(r); });
    int Clears() const {
        int n = 0;
        for (auto& r : all) n += r.IsClear;
        return n;
    }
};

struct OutcomeFixture : ::testing::Test {
    TempDir dir;
    // Held in an optional so that a test can destroy the world and build another one over the same
    // folder, as a restart of the game would.
    std::optional<TestWorld> world{std::in_place};
    OutcomeFixture() { StartSave(); }
    // Run by the constructor and again after a rebuilt world. The folder comes first, since the
    // store is configured and initialized on top of it.
    void StartSave() {
        storage::DataFolder::Set(dir.Path());
        SaveHandler::Configure({});
        SaveHandler::Initialize();
    }
    // The component goes on the node's own object. The tests add and fill in their actions before
    // calling Live on the node.
    template <class A>
    A& AddTo(NodeController& n) {
        return n.Owner().AddComponent<A>();
    }
};

// Wrong moves show every time until the level is solved; a solved level takes no
// further result until a new instance (entry, reset, rebuild) starts it unsolved.
TEST_F(OutcomeFixture, ALevelIsReportedSolvedOnceAndThenTakesNoWrongMoves) {
    Results results;
    auto& a = MakeNode("A");
    AddTo<LevelFinishAction>(a).IsClear = true;
    auto& b = MakeNode("B");
    AddTo<LevelFinishAction>(b).IsClear = true;
    auto& wrong = MakeNode("Wrong");
    AddTo<LevelFinishAction>(wrong).IsClear = false;
    for (auto* n : {&a, &b, &wrong}) Live(*n);
    EXPECT_FALSE(LevelFinishAction::bCleared());
    wrong.CheckCompletion();
    world->Step(2);
    wrong.CheckCompletion();
    world->Step(2);
    a.CheckCompletion();
    world->Step(2);
    b.CheckCompletion();
    world->Step(2);
    wrong.CheckCompletion();
    world->Step(2);
    // Five runs leave three results: two wrong moves before the win, then the win of A. The win of
    // B and the last wrong move come after the level is solved and add nothing.
    ASSERT_EQ(results.all.size(), 3u);
    EXPECT_EQ(results.Clears(), 1);
    EXPECT_TRUE(results.all.back().IsClear);
    EXPECT_TRUE(LevelFinishAction::bCleared());
    // A new level instance starts unsolved.
    auto& next = MakeNode("Next");
    AddTo<LevelFinishAction>(next);
    // No run is needed for this: a new action whose node goes live is enough to clear the flag,
    // even though the solved nodes have not been destroyed.
    Live(next);
    EXPECT_FALSE(LevelFinishAction::bCleared());
}

TEST_F(OutcomeFixture, TheMarkShowsWhereThePositionObjectIs) {
    Results results;
    auto& n = MakeNode("N");
    auto& act = AddTo<LevelFinishAction>(n);
    auto& at = SceneObject::Create("At");
    at.GetTransform().SetPosition({3, 4, 0});
    // The position comes from this separate object, not from the node that carries the action.
    act.PosTr = &at;
    act.IsClear = true;
    Live(n).CheckCompletion();
    world->Step(2);
    ASSERT_EQ(results.all.size(), 1u);
    EXPECT_EQ(results.all[0].ShowPosition, (Vec3{3, 4, 0}));
}

TEST_F(OutcomeFixture, AMarkAtTheTapShowsWhereTheFingerWasEvenAfterItLifted) {
    Results results;
    auto& n = MakeNode("N");
    AddTo<LevelFinishAtClickAction>(n).IsClear = true;
    Live(n);
    // The touch begins and ends before the node runs, with three more frames in between, so the
    // action has to remember the position instead of reading the current touch.
    Input::Current().BeginTouch(0, {100, 200});
    world->Step(1);
    Input::Current().EndTouch(0);
    world->Step(3);
    n.CheckCompletion();
    world->Step(2);
    n.CheckCompletion();  // reported once
    world->Step(2);
    ASSERT_EQ(results.all.size(), 1u);
    // Touch y runs down from the top of a screen 1280 high, so a touch at y 200 is reported at
    // 1280 - 200 = 1080, while x stays 100.
    EXPECT_EQ(results.all[0].ShowPosition, (Vec3{100, 1280 - 200, 0}));  // canvas space, y up
    EXPECT_TRUE(LevelFinishAction::bCleared());  // the level as a whole counts as solved
}

TEST_F(OutcomeFixture, LevelCleardCheckFollowsTheWinAndCanBeReversed) {
    auto& n = MakeNode("N");
    AddTo<LevelFinishAction>(n).IsClear = true;
    // The checks sit on objects of their own, so they follow the level's state and not a node they
    // belong to.
    auto& plain = SceneObject::Create("C").AddComponent<LevelCleardCheck>();
    auto& reversed = SceneObject::Create("R").AddComponent<LevelCleardCheck>();
    reversed.bReverse = true;
    Live(n);
    EXPECT_FALSE(plain.Check());
    EXPECT_TRUE(reversed.Check());
    n.CheckCompletion();
    world->Step(2);
    EXPECT_TRUE(plain.Check());
    EXPECT_FALSE(reversed.Check());
}

TEST_F(OutcomeFixture, ResetRerunsNodesWithAResetSetupAndPickedLevelsCountFromZero) {
    auto& n = MakeNode("N");
    auto& action = AddAction(n, 0);
    AddTo<ResetSetup>(n);
    Live(n);
    // The node has not been run before this, so the single run counted below comes from the reset
    // alone.
    InGameEventsHandler::OnReset().OnNext({});
    world->Step(2);
    EXPECT_EQ(action.Runs, 1);
    // From here the node and the action reference are dead. The second reset shows that a
    // destroyed node no longer takes part.
    n.Owner().Destroy();
    world->Step(1);
    InGameEventsHandler::OnReset().OnNext({});  // nothing left to run, nothing breaks
    std::vector<int32_t> picked;
    auto sub = LevelSelectionEventsHandler::OnLevelSelected().AsObservable().Subscribe([&](const int32_t& i) { picked.push_back(i); });
    LevelSelectionEventsHandler::OnLevelSelected().OnNext(1 - 1);
    EXPECT_EQ(picked, std::vector<int32_t>{0});
}

// ---- show/hide ----

struct Fading {
    SceneObject* show;
    SceneObject* hide;
    Image* showImg;
    Image* hideImg;
};
// The two objects start in the state opposite to their target, one hidden and one shown, so that a
// fade has something to change on both sides.
Fading MakeFadePair() {
    auto& show = SceneObject::Create("Show");
    auto& si = show.AddComponent<Image>();
    show.SetActive(false);
    auto& hide = SceneObject::Create("Hide");
    auto& hi = hide.AddComponent<Image>();
    return {&show, &hide, &si, &hi};
}

TEST_F(OutcomeFixture, AFadeShowsAndHidesAfterItsTimeAndTheNodeWaitsForIt) {
    auto f = MakeFadePair();
    auto& n = MakeNode("N");
    auto& act = AddTo<ActivationAction>(n);
    act.ActivateGos = {f.show, f.show, nullptr};  // duplicates and unset entries are dropped
    act.DeactivateGos = {f.hide};
    act.FadeTime = 0.5f;
    auto& child = MakeNode("Child");
    auto& childAction = AddAction(child, 0);
    // The child is the probe for waiting: its action must stay at zero runs until the fade of the
    // parent is over.
    n.CompleteChildNodes = {&Live(child)};
    Live(n);
    // Three entries went in, the same object twice and a null; going live leaves one.
    EXPECT_EQ(act.ActivateGos.size(), 1u);
    n.CheckCompletion();
    world->Step(2);
    EXPECT_TRUE(f.show->ActiveSelf());  // shown transparent at once, then faded in
    EXPECT_LT(f.showImg->Tint.a, 0.2f);
    // About 0.3 s into a fade of 0.5 s: the object to hide is still active and the child has not
    // run.
    world->StepSeconds(0.3);
    EXPECT_TRUE(f.hide->ActiveSelf());
    EXPECT_EQ(childAction.Runs, 0);
    // Now about 0.6 s have passed, more than the fade time, so the hiding has taken effect and the
    // child has run once.
    world->StepSeconds(0.3);
    EXPECT_FALSE(f.hide->ActiveSelf());
    EXPECT_FLOAT_EQ(f.showImg->Tint.a, 1.0f);
    EXPECT_FLOAT_EQ(f.hideImg->Tint.a, 0.0f);  // hidden objects keep their faded look
    EXPECT_EQ(childAction.Runs, 1);
}

TEST_F(OutcomeFixture, NothingToChangeMeansNoFadeAndNoWait) {
    auto f = MakeFadePair();
    f.show->SetActive(true);
    f.hide->SetActive(false);
    auto& n = MakeNode("N");
    auto& act = AddTo<ActivationAction>(n);
    act.ActivateGos = {f.show};
    act.DeactivateGos = {f.hide};
    act.FadeTime = 0.5f;
    Live(n).CheckCompletion();
    world->Step(2);
    // A fade would keep the node acting for 0.5 s. Two frames are enough here because both objects
    // are already in the wanted state.
    EXPECT_FALSE(n.IsActing.Value());
}

TEST_F(OutcomeFixture, AFadeWithoutTheGraphicItNamesFailsTheRun) {
    auto& bare = SceneObject::Create("Bare");
    bare.SetActive(false);
    auto& n = MakeNode("N", "n");
    SignalLog signals;
    auto& act = AddTo<ActivationAction>(n);
    act.ActivateGos = {&bare};
    act.FadeTime = 0.2f;
    // The object has no canvas group, so the run that began with Start ends with Error and gives
    // no Complete.
    act.fadeType = FadeType::CanvasGroup;
    Live(n).CheckCompletion();
    world->Step(3);
    EXPECT_EQ(signals.Joined(), "Start(n) Error(n)");
}

TEST_F(OutcomeFixture, ATargetDestroyedDuringTheFadeIsSkippedAndTheRestStillChanges) {
    auto f = MakeFadePair();
    auto& n = MakeNode("N");
    auto& act = AddTo<ActivationAction>(n);
    act.ActivateGos = {f.show};
    act.DeactivateGos = {f.hide};
    act.FadeTime = 0.5f;
    Live(n).CheckCompletion();
    world->Step(3);
    // Three frames in, the fade of 0.5 s is still going. The pointer to this object must not be
    // used afterwards; the checks look at the other object and at the node, which must not stay
    // stuck in its run.
    f.hide->Destroy();
    world->StepSeconds(0.6);
    EXPECT_TRUE(f.show->ActiveSelf());
    EXPECT_FALSE(n.IsActing.Value());
}

TEST_F(OutcomeFixture, RecordedStatesSurviveARestartAndDefaultsApplyToPairsAndOpposites) {
    // One holder serves both builds, so the recorder of the second world looks up the same ID as
    // the first.
    auto holder = std::make_shared<SQLIdHolder>();
    holder->ID = "Lv000TestDoorRecord01";
    holder->IsSystemData = true;
    // Builds the door, its pair and its opposite in whichever world is current and returns the
    // recorder, which lives no longer than that world.
    auto build = [&] {
        auto& door = SceneObject::Create("Door");
        auto& pair = SceneObject::Create("Pair");
        auto& opposite = SceneObject::Create("Opposite");
        auto& rec = door.AddComponent<ActivationRecorder>();
        rec.ID = holder;
        rec.PairGos = {&pair};
        rec.AdverseGos = {&opposite};
        return &rec;
    };
    ActivationRecorder* rec = build();
    rec->CheckActivation();  // nothing recorded: the default (hidden)
    EXPECT_FALSE(rec->Owner().ActiveSelf());
    EXPECT_FALSE(rec->PairGos[0]->ActiveSelf());
    EXPECT_TRUE(rec->AdverseGos[0]->ActiveSelf());

    auto& n = MakeNode("Opener");
    // The action lists the door alone. The opposite object is hidden through the door's recorder,
    // which is what the check on AdverseGos below shows.
    AddTo<ActivationAction>(n).ActivateGos = {&rec->Owner()};
    Live(n).CheckCompletion();
    world->Step(3);  // the run's end flushes the store
    EXPECT_TRUE(rec->Owner().ActiveSelf());
    EXPECT_FALSE(rec->AdverseGos[0]->ActiveSelf());

    // A new run of the game over the same save file.
    world.reset();
    world.emplace();
    StartSave();
    // The old recorder pointer died with the first world, so it is replaced before use. StartSave
    // ran on the same folder, and the objects are new, so the states below can come from the store
    // alone.
    rec = build();
    rec->CheckActivation();
    EXPECT_TRUE(rec->Owner().ActiveSelf());
    EXPECT_TRUE(rec->PairGos[0]->ActiveSelf());
    EXPECT_FALSE(rec->AdverseGos[0]->ActiveSelf());
}

TEST_F(OutcomeFixture, IgnoringTheRecorderRecordsNothing) {
    auto holder = std::make_shared<SQLIdHolder>();
    holder->ID = "Lv000TestLampRecord01";
    holder->IsSystemData = true;
    auto& lamp = SceneObject::Create("Lamp");
    lamp.SetActive(false);
    lamp.AddComponent<ActivationRecorder>().ID = holder;
    auto& n = MakeNode("N");
    auto& act = AddTo<ActivationAction>(n);
    act.ActivateGos = {&lamp};
    act.IgnoreActivationRecorder = true;
    Live(n).CheckCompletion();
    world->Step(3);
    EXPECT_TRUE(lamp.ActiveSelf());
    // The fallback passed here is false, so a true stored by the action would show up and fail the
    // check.
    EXPECT_FALSE(SaveHandler::GetSystemData<bool>(holder->ID, false));
}

TEST_F(OutcomeFixture, ActivationChecksByOwnFlagOrByHierarchy) {
    auto& parent = SceneObject::Create("Parent");
    auto& child = SceneObject::Create("Child", &parent);
    auto& gone = SceneObject::Create("Gone");
    auto& own = SceneObject::Create("C1").AddComponent<ActivationCheck>();
    auto& tree = SceneObject::Create("C2").AddComponent<ActiveHierarchyChecktionCheck>();
    // Both checks look at the same child. Hiding its parent leaves the child's own flag set, so
    // the first still passes while the hierarchy check fails.
    own.ActiveGo = tree.ActiveGo = {&child};
    EXPECT_TRUE(own.Check());
    EXPECT_TRUE(tree.Check());
    parent.SetActive(false);
    EXPECT_TRUE(own.Check());
    EXPECT_FALSE(tree.Check());
    // A destroyed object is neither shown nor hidden.
    own.ActiveGo.clear();
    // The other list was emptied first, so the destroyed object alone decides the result: it does
    // not count as inactive.
    own.InactiveGo = {&gone};
    gone.Destroy();
    world->Step(1);
    EXPECT_FALSE(own.Check());
    EXPECT_TRUE(SceneObject::Create("C3").AddComponent<ActivationCheck>().Check());  // empty lists pass
}

}  // namespace
}  // namespace pelomir::testing
