// The card, pair, pose and one-stroke games: their rules step by step, their waits, and
// the shared selections that must not outlive a play of their level.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/InGameEventsHandler.h"
#include "engine/NodeFixture.h"
#include "levels/Lv160_qiuyin.h"
#include "levels/Lv6Card.h"
#include "levels/WuShiZiSetOrder.h"
#include "levels/g100_LLKAction.h"
#include "levels/g100_LianLianKan.h"
#include "levels/g230_LLKAction.h"
#include "levels/g230_LianLianKan.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace pelomir::testing {
namespace {
using namespace platform;

// Every result the level reports: true for solved, false for a wrong move.
struct Results {
    // The handler captures `this`, so a Results object has to stay where it was built and live for
    // as long as it listens. The tests keep it as a local variable and make it before the first
    // move.
    Results() {
        sub = InGameEventsHandler::OnShowLevelResult().AsObservable().Subscribe(
            [this](const InGameEventsHandler::LevelResult& r) { seen.push_back(r.IsClear); });
    }
    int Count(bool clear) const { return static_cast<int>(std::count(seen.begin(), seen.end(), clear)); }
    std::vector<bool> seen;
    rx::Disposable sub;
};

// A node whose completion the test counts.
TimedAction& Counted(const char* name, Ref<NodeController>& into) {
    // `into` is the reference a script keeps to the node it completes, and the returned action's
    // Runs is the number the tests compare. Both belong to the same node.
    auto& n = MakeNode(name);
    auto& a = AddAction(n, 0);
    into = &Live(n);
    return a;
}

// ---- card matching ----------------------------------------------------------------

struct CardBoard {
    // The names decide which cards match, and `i` in the other methods is a card's position in
    // this list. Two cards with the same name are a pair.
    explicit CardBoard(std::vector<const char*> names) {
        root = &SceneObject::Create("Cards");
        stop = &SceneObject::Create("StopTouch");
        stop->SetActive(false);
        // The node must exist before the loop, because each card copies the reference into its own
        // script.
        mismatches = &Counted("Mismatch", mismatchNode);
        for (const char* n : names) {
            auto& card = SceneObject::Create(n, root);
            // The image's RaycastTarget is what the tests read to see whether a card can be
            // tapped.
            card.AddComponent<Image>();
            // The face has to be created before the back: FaceUp reads child 0, and the mismatch
            // test reads the back as child 1.
            SceneObject::Create(Lv6Card::FACE_NAME, &card).SetActive(false);
            SceneObject::Create("Back", &card);
            auto& script = card.AddComponent<Lv6Card>();
            script.cardRoot = root;
            script.transStopTouch = stop;
            script.ncMismatch = mismatchNode;
            scripts.push_back(&script);
        }
    }
    // One tap is two calls, with SetCurCard before TurnCard, both on the card that owns the
    // script. The tests keep to this order.
    void Tap(size_t i) {
        SceneObject& card = scripts[i]->Owner();
        scripts[i]->SetCurCard(card);
        scripts[i]->TurnCard(card);
    }
    bool FaceUp(size_t i) const { return scripts[i]->Owner().Child(0).ActiveSelf(); }
    SceneObject* root;
    SceneObject* stop;
    Ref<NodeController> mismatchNode;
    TimedAction* mismatches = nullptr;
    std::vector<Lv6Card*> scripts;
};

// The mismatch goes through three moments: the pair is dropped when the second card has turned,
// both faces stay up for the hold time, and then both turn back. The board is solved only once all
// six faces are up.
TEST(Cards, TwoDifferentCardsTurnBackAndTheSixthFaceSolves) {
    TestWorld world;
    Results results;
    CardBoard board({"A", "B", "A", "B", "C", "C"});
    board.Tap(0);
    world.Step(2);
    EXPECT_TRUE(board.stop->ActiveSelf()) << "touches are blocked while a card turns";
    // 0.6 seconds outlasts the turn of one card, after which the touch blocker is off again.
    world.StepSeconds(0.6);
    EXPECT_TRUE(board.FaceUp(0));
    EXPECT_FALSE(board.stop->ActiveSelf());
    EXPECT_FALSE(board.scripts[0]->Owner().GetComponent<Image>()->RaycastTarget) << "a face-up card takes no taps";
    board.Tap(1);  // B after A: both turn back
    world.StepSeconds(0.6);
    // The half-made pair is forgotten as soon as the mismatch is known, while both faces are still
    // visible. The blocker covers the time until they have turned back.
    EXPECT_EQ(Lv6Card::CurCard(), nullptr);
    EXPECT_EQ(board.mismatches->Runs, 1);
    world.StepSeconds(0.4);
    EXPECT_TRUE(board.FaceUp(0) && board.FaceUp(1)) << "both faces stay up a moment, to be remembered";
    EXPECT_TRUE(board.stop->ActiveSelf()) << "no third card turns meanwhile";
    // The extra 0.2 seconds, with the 0.4 already waited, leaves time for the turn back after the
    // hold.
    world.StepSeconds(Lv6Card::MISMATCH_HOLD_SECONDS + 0.2);
    EXPECT_FALSE(board.FaceUp(0));
    EXPECT_FALSE(board.FaceUp(1));
    // Taps were switched off when the card turned up, so turning back has to switch them on again.
    // Otherwise a card could be tried only once.
    EXPECT_TRUE(board.scripts[1]->Owner().GetComponent<Image>()->RaycastTarget);
    EXPECT_NEAR(board.scripts[0]->Owner().Child(1).GetTransform().LocalEulerAngles().y, 0, 1e-3) << "the back faces the player again";

    // The order is A A, B B, then a single C: two complete pairs and a half one make five faces,
    // one short of solved.
    for (size_t i : {0, 2, 1, 3, 4}) {
        board.Tap(i);
        world.StepSeconds(0.6);
    }
    // The count covers the whole board, although it is asked of the first card's script.
    EXPECT_EQ(board.scripts[0]->ShownFaces(), 5);
    EXPECT_EQ(results.Count(true), 0);
    board.Tap(5);
    world.StepSeconds(0.6);
    EXPECT_EQ(results.Count(true), 1);
    // The one run is from the mismatch at the start; none of the six later taps added to it.
    EXPECT_EQ(board.mismatches->Runs, 1) << "pairs that match stay up";
}

// The current card is static and shared by all boards, so it could survive the objects of the play
// that set it.
TEST(Cards, ANewBoardForgetsTheHalfMadePairOfTheLastPlay) {
    TestWorld world;
    {
        CardBoard first({"A", "B"});
        first.Tap(0);
        world.StepSeconds(0.6);
        // If no half pair existed here, the rest would pass without testing anything.
        ASSERT_NE(Lv6Card::CurCard(), nullptr);
        // The pointers in `first` must not be used after this. The block ends here, which also
        // ends the reach of that name.
        first.root->Destroy();
    }
    world.Step(1);
    CardBoard second({"A", "B"});
    world.Step(1);
    EXPECT_EQ(Lv6Card::CurCard(), nullptr);
    // A remembered A would make this B a mismatch and turn it back. The card has to count as the
    // first of a new pair.
    second.Tap(1);  // its own first card, not a mismatch with a card of the last play
    world.StepSeconds(0.6);
    EXPECT_TRUE(second.FaceUp(1));
    EXPECT_EQ(Lv6Card::CurCard(), &second.scripts[1]->Owner());
}

// ---- pair removal, flip and lift ------------------------------------------------------

template <class Action>
struct Tiles {
    // One fixture serves both pair games. `if constexpr` is needed because the face, back and
    // highlight members are used for one action type and smoke for the other; a plain `if` would
    // have to compile both branches for each type.
    explicit Tiles(std::vector<const char*> values) {
        board = &SceneObject::Create("Board");
        if constexpr (std::is_same_v<Action, g100_LLKAction>)
            board->AddComponent<g100_LianLianKan>();
        else
            board->AddComponent<g230_LianLianKan>();
        for (size_t i = 0; i < values.size(); ++i) {
            auto& tile = SceneObject::Create("Tile" + std::to_string(i), board);
            // The tiles stand side by side at y 0, which is the height the lift test measures
            // from.
            tile.GetTransform().SetPosition({static_cast<float>(i), 0, 0});
            auto& a = tile.AddComponent<Action>();
            auto& value = SceneObject::Create("Value", &tile).template AddComponent<Text>();
            // Tiles are matched by this text, not by their object names, which are all different.
            value.SetText(values[i]);
            a.Value = &value;
            if constexpr (std::is_same_v<Action, g100_LLKAction>) {
                a.CardFace = &SceneObject::Create("Face", &tile);
                a.CardBack = &SceneObject::Create("Back", &tile);
                a.CardBack->SetActive(false);
                a.Select = &SceneObject::Create("Select", &tile);
                a.Select->SetActive(false);
            } else {
                a.smoke = &SceneObject::Create("Smoke", &tile);
                a.smoke->SetActive(false);
            }
            tiles.push_back(&a);
        }
    }
    SceneObject* board;
    std::vector<Action*> tiles;
};

// onClick returns how many seconds the tap keeps the board waiting. It is 0 unless a pair has
// matched, and then 1.
TEST(FlipPairs, EachTapDecidesItsWait) {
    TestWorld world;
    Results results;
    Tiles<g100_LLKAction> b({"猫", "狗", "猫"});
    auto& t = b.tiles;
    using K = g100_LianLianKan;
    // The steps form one sequence on the same board, so each row starts from the selection the row
    // before has left. Row four taps a different value while tile 0 is selected: one wrong result,
    // and tile 0 remains the selection.
    struct Step {
        size_t tile;
        float wait;
        int selected;  // index of the selected tile after the tap, -1 for none
        int wrongs;    // wrong marks so far
    } steps[] = {
        {0, 0, 0, 0},   // selects
        {0, 0, -1, 0},  // the same tile again deselects
        {0, 0, 0, 0},
        {1, 0, 0, 1},   // a different value: the wrong mark, the first tile stays selected
        {2, 1, -1, 1},  // an equal value: both turn to their backs
    };
    for (const Step& s : steps) {
        EXPECT_FLOAT_EQ(K::onClick(*t[s.tile]), s.wait) << "tile " << s.tile;
        EXPECT_EQ(K::NowSele(), s.selected < 0 ? nullptr : t[s.selected]) << "tile " << s.tile;
        EXPECT_EQ(results.Count(false), s.wrongs) << "tile " << s.tile;
        if (s.wait == 0) {  // a matched pair keeps its highlight until the face has turned away
            // Two tiles are enough here: tile 2 is tapped in the last row alone, and its wait of 1
            // skips this check.
            for (int i = 0; i < 2; ++i) EXPECT_EQ(t[i]->Select->ActiveSelf(), s.selected == i) << "tile " << s.tile;
        }
    }
    // A little more than the one second wait, so the flip of both tiles has finished.
    world.StepSeconds(1.1);
    for (size_t i : {0, 2}) {
        EXPECT_FALSE(t[i]->CardFace->ActiveSelf());
        EXPECT_TRUE(t[i]->CardBack->ActiveSelf());
        // The width has to be back at full size; a flip that stopped halfway would leave the back
        // narrowed.
        EXPECT_NEAR(t[i]->CardBack->GetTransform().LocalScale().x, 1, 1e-4);
        EXPECT_FALSE(t[i]->Select->ActiveSelf());
    }
    EXPECT_FLOAT_EQ(K::onClick(*t[0]), 0) << "a removed tile does nothing";
    // A return of 0 is also what a first selection gives, so the empty selection is what proves
    // that the tap was ignored.
    EXPECT_EQ(K::NowSele(), nullptr);
}

// Here a mismatch clears the selection, where the flipping game keeps its first tile. The returned
// waits are 0 for a selection, 0.3 for putting it back, 1.2 for a mismatch and 0.6 for a match.
TEST(LiftPairs, EachTapDecidesItsWaitAndMovesTheTiles) {
    TestWorld world;
    Results results;
    Tiles<g230_LLKAction> b({"A", "B", "A"});
    auto& t = b.tiles;
    using K = g230_LianLianKan;
    auto y = [&](size_t i) { return t[i]->GetTransform().LocalPosition().y; };

    EXPECT_FLOAT_EQ(K::onClick(*t[0]), 0);
    // Raising a tile is animated even though the tap itself returned no wait. 0.35 seconds is
    // enough for the 50 units.
    world.StepSeconds(0.35);
    EXPECT_NEAR(y(0), 50, 1e-3);
    EXPECT_FLOAT_EQ(K::onClick(*t[0]), 0.3f);  // put back down
    world.StepSeconds(0.35);
    EXPECT_NEAR(y(0), 0, 1e-3);
    EXPECT_EQ(K::NowSele(), nullptr);

    K::onClick(*t[0]);
    world.StepSeconds(0.35);
    // After 0.35 seconds the second tile is up and both wrong results are in. Another 0.9 makes
    // 1.25 seconds, just past the wait of 1.2, and both tiles are down.
    EXPECT_FLOAT_EQ(K::onClick(*t[1]), 1.2f);  // a mismatch: up, two wrong marks, both down
    world.StepSeconds(0.35);
    // One mismatched tap gives two wrong results, one mark for each tile.
    EXPECT_EQ(results.Count(false), 2);
    EXPECT_NEAR(y(1), 50, 1e-3);
    world.StepSeconds(0.9);
    EXPECT_NEAR(y(0), 0, 1e-3);
    EXPECT_NEAR(y(1), 0, 1e-3);
    EXPECT_EQ(K::NowSele(), nullptr);

    K::onClick(*t[0]);
    world.StepSeconds(0.35);
    // Smoke shows once the second tile has risen, at 0.35 seconds, and both tiles are hidden by
    // 0.65, just past the wait of 0.6. Tile 0 was part of the mismatch before and must be
    // selectable again.
    EXPECT_FLOAT_EQ(K::onClick(*t[2]), 0.6f);  // a match: up, smoke, both gone
    world.StepSeconds(0.35);
    EXPECT_TRUE(t[2]->smoke->ActiveSelf());
    world.StepSeconds(0.3);
    EXPECT_FALSE(t[0]->Owner().ActiveSelf());
    EXPECT_FALSE(t[2]->Owner().ActiveSelf());
    // The tile that did not match stays on the board.
    EXPECT_TRUE(t[1]->Owner().ActiveSelf());
    EXPECT_EQ(K::NowSele(), nullptr);
}

// The action holds its node, and so the board's queue, for its whole wait; a tile that
// vanished during the wait still lets the next tap through.
TEST(LiftPairs, TheBoardTakesTheNextTapOnceTheVanishedPairsWaitIsOver) {
    // The taps go through the nodes here instead of calling onClick directly, so the wait is
    // really held by a running action.
    TestWorld world;
    SceneObject::Create("Board").AddComponent<g230_LianLianKan>();
    std::vector<NodeController*> nodes;
    std::vector<g230_LLKAction*> tiles;
    for (const char* v : {"A", "A", "B"}) {
        auto& n = MakeNode("Tile");
        // The action sits on the node's own object, so hiding a matched tile also switches off the
        // object whose action is still waiting.
        auto& a = n.Owner().AddComponent<g230_LLKAction>();
        auto& value = SceneObject::Create("Value", &n.Owner()).AddComponent<Text>();
        value.SetText(v);
        a.Value = &value;
        nodes.push_back(&Live(n));
        tiles.push_back(&a);
    }
    nodes[0]->CheckCompletion();
    world.StepSeconds(0.4);
    nodes[1]->CheckCompletion();
    world.StepSeconds(0.3);
    // 0.3 seconds after the second tap, the pair's 0.6 second wait is half over.
    nodes[2]->CheckCompletion();  // during the wait: the queue is busy
    world.StepSeconds(0.5);
    EXPECT_FALSE(tiles[1]->Owner().ActiveSelf());
    // 0.8 seconds after the second tap the wait has ended, and the early tap on B has left no
    // selection: it was dropped, not kept for later.
    EXPECT_EQ(g230_LianLianKan::NowSele(), nullptr);
    nodes[2]->CheckCompletion();
    world.StepSeconds(0.1);
    EXPECT_EQ(g230_LianLianKan::NowSele(), tiles[2]);
}

// Both games keep their selection in static state, so it has to be cleared when the selected tile
// goes and when the whole board goes.
TEST(Pairs, ASelectionDoesNotOutliveItsBoard) {
    TestWorld world;
    {
        Tiles<g100_LLKAction> flip({"A", "B"});
        Tiles<g230_LLKAction> lift({"A", "B"});
        g100_LianLianKan::onClick(*flip.tiles[0]);
        g230_LianLianKan::onClick(*lift.tiles[0]);
        ASSERT_NE(g100_LianLianKan::NowSele(), nullptr);
        // The selected tile goes on its own: the selection goes with it.
        flip.tiles[0]->Owner().Destroy();
        // The step lets the destruction take effect before the selection is read.
        world.Step(1);
        EXPECT_EQ(g100_LianLianKan::NowSele(), nullptr);
        // A second selection is made so that both boards are destroyed with one still open.
        g100_LianLianKan::onClick(*flip.tiles[1]);
        flip.board->Destroy();
        lift.board->Destroy();
    }
    world.Step(1);
    // The level starts again: new boards, nothing selected, the first tap selects.
    Results results;
    Tiles<g100_LLKAction> flip({"A", "B"});
    Tiles<g230_LLKAction> lift({"A", "B"});
    world.Step(1);
    EXPECT_EQ(g100_LianLianKan::NowSele(), nullptr);
    EXPECT_EQ(g230_LianLianKan::NowSele(), nullptr);
    // Old selections would show in the waits: the flip game last had a B selected, which would
    // match this B and return 1, and the lift game had an A, which would be a mismatch and return
    // 1.2.
    EXPECT_FLOAT_EQ(g100_LianLianKan::onClick(*flip.tiles[1]), 0);
    EXPECT_FLOAT_EQ(g230_LianLianKan::onClick(*lift.tiles[1]), 0);
    EXPECT_EQ(results.Count(false), 0);
    EXPECT_TRUE(flip.tiles[1]->Select->ActiveSelf());
}

// ---- pose memory ------------------------------------------------------------------

struct PoseStage {
    // A complete game with one hidden object per pose in each of two lists, the two resting
    // figures, the buttons, the time bar and the nodes for failing and winning.
    PoseStage() {
        auto& o = SceneObject::Create("Poses");
        game = &o.AddComponent<WuShiZiSetOrder>();
        for (int i = 0; i < WuShiZiSetOrder::POSE_COUNT; ++i) {
            // The temporary string lives until the end of the whole statement, so the pointer from
            // c_str() is still valid while Hidden uses it.
            game->POSList.push_back(&Hidden(("Pos" + std::to_string(i)).c_str()));
            game->HPOSList.push_back(&Hidden(("HPos" + std::to_string(i)).c_str()));
        }
        game->NormalPos = &SceneObject::Create("Normal");
        game->HNormalPos = &SceneObject::Create("HNormal");
        game->Buttons = &Hidden("Buttons");
        game->StartButton = &SceneObject::Create("Start");
        // The fill image is a child of the bar. The game shows the bar, so the tests look at the
        // fill's parent for visibility and at the fill for amount and colour.
        auto& bar = Hidden("Bar");
        game->JDT = &SceneObject::Create("Fill", &bar).AddComponent<Image>();
        // The player has five seconds to answer; the waits of 6, 4.2 and 1 second in the tests are
        // chosen around this limit.
        game->leaveTime = 5;
        fail = &Counted("Fail", game->FailNC);
        win = &Counted("Win", game->WinNC);
    }
    static SceneObject& Hidden(const char* name) {
        auto& o = SceneObject::Create(name);
        o.SetActive(false);
        return o;
    }
    WuShiZiSetOrder* game;
    TimedAction* fail;
    TimedAction* win;
};

// A sequence that lacks pose 4 has its last entry replaced and keeps its length: {1, 3, 3, 0, 2,
// 2, 1} ends in 4 instead of 1, and {2} becomes {4}. One that already has a 4 anywhere is left
// alone.
TEST(Poses, ASequenceWithoutPoseFourEndsWithIt) {
    struct Case {
        std::vector<int> in, out;
    } cases[] = {
        {{1, 3, 3, 0, 2, 2, 1}, {1, 3, 3, 0, 2, 2, 4}},
        {{4, 0, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0, 0}},
        {{0, 1, 2, 3, 4, 4, 3}, {0, 1, 2, 3, 4, 4, 3}},
        {{2}, {4}},
    };
    for (const Case& c : cases) EXPECT_EQ(WuShiZiSetOrder::WithPoseFour(c.in), c.out);
    TestWorld world;
    PoseStage s;
    // The sequence is random, so one round could contain a 4 by chance. Each of twenty rounds has
    // to have seven poses with a 4 among them.
    for (int i = 0; i < 20; ++i) {
        s.game->RandomPOS();
        const std::vector<int>& seq = s.game->PosCountList();
        ASSERT_EQ(seq.size(), 7u);
        ASSERT_NE(std::find(seq.begin(), seq.end(), 4), seq.end());
        // RandomPOS does nothing while a round is running, so without the restart all twenty
        // rounds would look at the first sequence.
        s.game->Owner().SetActive(false);  // ends the round so the next one may start
        s.game->Owner().SetActive(true);
    }
}

TEST(Poses, TheDemonstrationShowsEachPoseThenHandsOverToThePlayer) {
    TestWorld world;
    PoseStage s;
    s.game->Demonstrate({1, 3, 3, 0, 2, 2, 4});
    world.Step(1);
    EXPECT_TRUE(s.game->POSList[1]->ActiveSelf());
    EXPECT_FALSE(s.game->NormalPos->ActiveSelf());
    EXPECT_FALSE(s.game->StartButton->ActiveSelf()) << "no start button to press while the master dances";
    world.StepSeconds(1.0);
    // After a little over one second the second pose, index 1, is on show.
    EXPECT_EQ(s.game->currentIndex(), 1);
    // A second press of the start button mid-demonstration changes nothing.
    s.game->RandomPOS();
    s.game->Demonstrate({0, 0, 0, 0, 0, 0, 4});
    EXPECT_EQ(s.game->PosCountList(), (std::vector<int>{1, 3, 3, 0, 2, 2, 4}));
    EXPECT_EQ(s.game->currentIndex(), 1);
    // Pose 1 is the right first answer, so a count of 0 shows that the press was ignored and not
    // judged wrong.
    s.game->WuShi(1);  // no input counts before the buttons show
    EXPECT_EQ(s.game->currenNum(), 0);
    // 9.5 seconds in all is enough for the seven poses, after which the answering phase has begun
    // and its time is running.
    world.StepSeconds(8.5);
    EXPECT_EQ(s.game->GetPhase(), WuShiZiSetOrder::Phase::Answering);
    EXPECT_TRUE(s.game->Buttons->ActiveSelf());
    EXPECT_FALSE(s.game->StartButton->ActiveSelf());
    EXPECT_TRUE(s.game->JDT->Owner().Parent()->ActiveSelf());
    EXPECT_TRUE(s.game->TimeBarRunning());
}

// Four poses with a repeated one, entered faster than a pose is shown. The last right answer ends
// the round, and from then on neither input nor time changes the result.
TEST(Poses, AWinStopsTheTimeBarAndNothingCountsAfterAResult) {
    TestWorld world;
    PoseStage s;
    s.game->Demonstrate({1, 1, 3, 4});
    world.StepSeconds(6);
    ASSERT_EQ(s.game->GetPhase(), WuShiZiSetOrder::Phase::Answering);
    // Quick presses count one by one, a repeated pose too, while the last one shows.
    s.game->WuShi(1);
    // One frame between presses is far less than the time a pose stays on screen, so a press may
    // not wait for the one before.
    world.Step(1);
    s.game->WuShi(1);
    world.Step(1);
    s.game->WuShi(3);
    EXPECT_EQ(s.game->currenNum(), 3);
    EXPECT_TRUE(s.game->HPOSList[3]->ActiveSelf());
    // Counted from the last press: after the pose time the resting figure returns.
    world.StepSeconds(WuShiZiSetOrder::POSE_SECONDS + 0.1);
    EXPECT_TRUE(s.game->HNormalPos->ActiveSelf()) << "the lion rests after the last press";
    EXPECT_EQ(s.fail->Runs, 0);
    s.game->WuShi(4);
    world.Step(3);
    EXPECT_EQ(s.win->Runs, 1);
    EXPECT_FALSE(s.game->TimeBarRunning());
    // The fill is kept to show that the bar stands still after the win, not merely that its flag
    // is off.
    float fill = s.game->JDT->FillAmount;
    s.game->WuShi(0);  // a wrong pose after the win
    // Six seconds is more than the limit of five, so a clock still running would have failed the
    // round by now.
    world.StepSeconds(6);  // past the time limit
    EXPECT_EQ(s.fail->Runs, 0);
    EXPECT_EQ(s.win->Runs, 1);
    EXPECT_FLOAT_EQ(s.game->JDT->FillAmount, fill);
    s.game->RandomPOS();  // a won round stays won
    EXPECT_EQ(s.game->GetPhase(), WuShiZiSetOrder::Phase::Won);
}

// Failing is final for the round, but unlike a win it allows a new demonstration. That one has to
// clear the wrong pose, the fill and the colour.
TEST(Poses, AWrongPoseOrTheEndOfTimeFailsOnceAndARetryStartsClean) {
    TestWorld world;
    PoseStage s;
    s.game->Demonstrate({1, 3, 3, 0, 2, 2, 4});
    // Ten seconds is past the seven poses but within the answering time, so the fail below comes
    // from the wrong pose.
    world.StepSeconds(10);
    s.game->WuShi(3);  // the first pose was 1
    world.Step(3);
    EXPECT_EQ(s.fail->Runs, 1);
    EXPECT_FALSE(s.game->TimeBarRunning());
    s.game->WuShi(1);
    world.StepSeconds(6);
    EXPECT_EQ(s.fail->Runs, 1) << "no input and no time-up after the fail";
    EXPECT_EQ(s.win->Runs, 0);

    // A one-pose round keeps the demonstration short, so the waits below fall almost wholly within
    // the five seconds for answering.
    s.game->Demonstrate({2});
    EXPECT_FALSE(s.game->HPOSList[3]->ActiveSelf()) << "the last wrong pose is put away";
    EXPECT_TRUE(s.game->HNormalPos->ActiveSelf());
    world.StepSeconds(0.75);
    ASSERT_EQ(s.game->GetPhase(), WuShiZiSetOrder::Phase::Answering);
    // 0.98 of five seconds leaves at most 0.1 seconds used. A bar that went on from the failed
    // round would be lower.
    EXPECT_GT(s.game->JDT->FillAmount, 0.98f) << "the time bar starts full again";
    Color full = s.game->JDT->Tint;
    // The last fifth begins after 4 of the 5 seconds, so 4.2 seconds reaches the warning colour
    // while the round still runs.
    world.StepSeconds(4.2);
    EXPECT_NE(s.game->JDT->Tint, full) << "the last fifth of the time shows red";
    world.StepSeconds(1.0);
    EXPECT_EQ(s.fail->Runs, 2) << "time is up";
    // This is the pose that was shown, but it comes after time has run out and must not win.
    s.game->WuShi(2);
    world.Step(3);
    EXPECT_EQ(s.win->Runs, 0);
    s.game->Demonstrate({2});
    world.StepSeconds(0.75);
    EXPECT_EQ(s.game->JDT->Tint, full) << "a new round's bar has its own colour again";
}

// ---- one-stroke drawing -------------------------------------------------------------

struct Stroke {
    // The drawing is switched on only after its points, lights, segments and nodes are set, so its
    // start finds the lists complete. The camera comes first because the points are compared on
    // the screen.
    Stroke() {
        SceneObject::Create("Camera").AddComponent<Camera>();
        auto& o = SceneObject::Create("Drawing");
        o.SetActive(false);
        draw = &o.AddComponent<Lv160_qiuyin>();
        for (int i = 0; i < 3; ++i) {
            auto& p = SceneObject::Create("P" + std::to_string(i));
            // The three points form a roof: {-2, 0}, {0, 2} and {2, 0}.
            p.GetTransform().SetPosition({static_cast<float>(i) * 2 - 2, static_cast<float>(i % 2) * 2, 0});
            draw->goLinePointsCorrect.push_back(&p);
            auto& lit = SceneObject::Create("Lit" + std::to_string(i), &p);
            lit.SetActive(false);
            draw->litPoints.push_back(&lit);
            // Three points have two segments between them, segment i joining points i and i + 1.
            if (i < 2) {
                auto& seg = SceneObject::Create("Seg" + std::to_string(i));
                seg.SetActive(false);
                draw->segments.push_back(&seg);
            }
        }
        win = &Counted("Win", draw->ncWin);
        wrong = &Counted("Wrong", draw->ncWrong);
        o.SetActive(true);
    }
    // The points are projected through the same camera, so the finger positions do not depend on
    // its settings.
    Vec2 At(int i) { return Camera::Main()->WorldToScreen(draw->goLinePointsCorrect[i]->GetTransform().Position()); }
    // Finger down at the first point, through the others, up; a few frames at each.
    void Draw(TestWorld& world, std::vector<int> order, bool lift = true) {
        Input& in = Input::Current();
        // The finger lands about 7 pixels beside the first point and 15 beside the later ones, so
        // a stroke need not hit a point exactly.
        in.BeginTouch(0, At(order[0]) + Vec2{5, 5});
        world.Step(3);
        for (size_t k = 1; k < order.size(); ++k) {
            // The stop halfway makes the finger travel instead of jump. From point 0 to point 2
            // the middle is {0, 0}, two units below point 1, so that stroke does not collect point
            // 1 on the way.
            in.MoveTouch(0, (At(order[k - 1]) + At(order[k])) * 0.5f);
            world.Step(2);
            in.MoveTouch(0, At(order[k]) + Vec2{-12, 9});
            world.Step(2);
        }
        // With `lift` false the finger stays down, and the caller goes on moving it and has to end
        // the touch itself.
        if (lift) {
            in.EndTouch(0);
            world.Step(2);
        }
    }
    Lv160_qiuyin* draw;
    TimedAction* win;
    TimedAction* wrong;
};

// A stroke is judged when the finger goes up, except that reaching the last point in the right
// order wins at once.
TEST(OneStroke, OnlyTheRightOrderInOneStrokeWinsAndOnlyOnce) {
    TestWorld world;
    Stroke s;
    world.Step(1);
    ASSERT_EQ(s.draw->listScreenPosCorrect().size(), 3u);

    s.Draw(world, {0, 2, 1});  // every point, wrong order
    EXPECT_EQ(s.win->Runs, 0);
    EXPECT_EQ(s.wrong->Runs, 1);
    EXPECT_TRUE(s.draw->listTmp().empty()) << "lifting the finger starts over";

    // An unfinished stroke counts as wrong even if every point so far was right, and its lights go
    // out again.
    s.Draw(world, {0, 1}, true);  // right so far, then lifted
    EXPECT_EQ(s.wrong->Runs, 2);
    EXPECT_FALSE(s.draw->litPoints[0]->ActiveSelf());

    s.Draw(world, {0, 1}, false);  // right so far, finger still down
    // Two points reached light two points but only one segment, the one between them.
    EXPECT_TRUE(s.draw->litPoints[1]->ActiveSelf());
    EXPECT_TRUE(s.draw->segments[0]->ActiveSelf());
    EXPECT_FALSE(s.draw->segments[1]->ActiveSelf());
    Input::Current().MoveTouch(0, s.At(2));
    world.Step(2);
    // The win comes while the finger is still down; lifting it afterwards adds no wrong mark.
    EXPECT_EQ(s.win->Runs, 1);
    EXPECT_TRUE(s.draw->segments[1]->ActiveSelf());
    Input::Current().EndTouch(0);
    world.Step(2);
    s.Draw(world, {0, 1, 2});
    world.Step(3);
    EXPECT_EQ(s.win->Runs, 1) << "the drawing completes once";
    // The finished drawing ignores the whole extra stroke: no second win, and no wrong mark
    // either.
    EXPECT_EQ(s.wrong->Runs, 2);
}

TEST(OneStroke, AFingerFarFromEveryPointCollectsNothing) {
    // Once with the default radius and once with 50, so the catch distance has to come from the
    // field and not from the constant.
    for (float radius : {Lv160_qiuyin::CATCH_PX, 50.0f}) {
        TestWorld world;
        Stroke s;
        s.draw->catchRadius = radius;
        world.Step(1);
        // Two pixels outside the radius to the right is a miss, two pixels inside it below or
        // above is a hit. Recording starts with the touch, even if no point has been caught.
        Input::Current().BeginTouch(0, s.At(0) + Vec2{radius + 2, 0});
        world.Step(2);
        EXPECT_TRUE(s.draw->isRecording());
        EXPECT_TRUE(s.draw->listTmp().empty()) << radius;
        Input::Current().MoveTouch(0, s.At(0) + Vec2{0, radius - 2});
        world.Step(1);
        EXPECT_EQ(s.draw->listTmp().size(), 1u) << radius;
        Input::Current().EndTouch(0);
        world.Step(1);
    }
}

// On a canvas: the line runs from the last star reached to the finger, and goes with it.
TEST(OneStroke, TheLiveLineRunsFromTheLastStarToTheFinger) {
    // The line is a rect centred between star and finger, as wide as their distance and turned to
    // their direction.
    TestWorld world;
    auto& canvas = SceneObject::Create("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    // Anchors and pivot are all in the middle, so `pos` is the offset from the parent's centre to
    // the box's centre.
    auto box = [](const char* name, SceneObject& parent, Vec2 pos, Vec2 size) -> SceneObject& {
        auto& o = SceneObject::Create(name, &parent);
        o.AddComponent<RectTransform>().SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
        return o;
    };
    // The sky is moved off the canvas centre, so a line placed in canvas units instead of its
    // parent's would be 40 units off.
    auto& sky = box("Sky", canvas, {0, -40}, {600, 700});
    auto& o = SceneObject::Create("Drawing");
    o.SetActive(false);
    auto& draw = o.AddComponent<Lv160_qiuyin>();
    // Assigning an array of two boxes creates them as part of the list, while the drawing is still
    // switched off.
    draw.goLinePointsCorrect = {&box("A", sky, {-100, 0}, {40, 40}), &box("B", sky, {100, 0}, {40, 40})};
    auto& line = box("Line", sky, {0, 0}, {10, 12});
    line.SetActive(false);
    draw.liveLine = &line;
    o.SetActive(true);
    world.Step(1);
    // The screen centre is {360, 640} and its y runs downwards, so the sky's -40 becomes +40 here.
    Vec2 a{360 - 100, 640 + 40};  // star A on the screen
    Input::Current().BeginTouch(0, a);
    world.Step(2);
    Input::Current().MoveTouch(0, a + Vec2{60, -80});  // up and right of A, 100 px away
    world.Step(1);
    ASSERT_TRUE(line.ActiveSelf());
    auto* rt = line.GetComponent<RectTransform>();
    // sqrt(60 * 60 + 80 * 80) = 100.
    EXPECT_NEAR(rt->SizeDelta.x, 100, 1e-2);
    // In the sky's units star A is at {-100, 0} and the finger at {-40, 80}, since up is positive
    // there. The middle is {-70, 40}.
    EXPECT_NEAR(rt->AnchoredPosition.x, -70, 1e-2);
    EXPECT_NEAR(rt->AnchoredPosition.y, 40, 1e-2);
    // The direction is atan2(80, 60), about 53.13 degrees. Using the screen's downward y would
    // give the negative angle.
    EXPECT_NEAR(line.GetTransform().LocalEulerAngles().z, 53.13f, 1e-2);
    Input::Current().EndTouch(0);
    world.Step(2);
    EXPECT_FALSE(line.ActiveSelf());
}

}  // namespace
}  // namespace pelomir::testing
