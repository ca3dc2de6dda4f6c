// The mini-games that keep a state of their own across taps: the route walk, the
// climbing bird, the grid of pieces, the trigger counts, the rubbing and the burger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/InGameEventsHandler.h"
#include "engine/NodeFixture.h"
#include "levels/GouHuoLevelRemake.h"
#include "levels/g193_createFood.h"
#include "levels/g20_moveCheck.h"
#include "levels/g20_moveControl.h"
#include "levels/g20_setParentAndMove.h"
#include "levels/g43_bird.h"
#include "levels/g43_birdMoveAction.h"
#include "levels/g43_fallAction.h"
#include "levels/g90_Item.h"
#include "levels/g90_checkTriggerCount.h"
#include "levels/g90_grid.h"
#include "levels/g90_triggerCount.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"

namespace pelomir::testing {
namespace {
using namespace platform;

// Every result the level reports: 'W' for a wrong move, 'C' for a clear.
struct Results {
    Results() {
        sub = InGameEventsHandler::OnShowLevelResult().AsObservable().Subscribe([this](const InGameEventsHandler::LevelResult& r) {
            marks += r.IsClear ? 'C' : 'W';
            at.push_back(r.ShowPosition);
        });
    }
    std::string marks;
    std::vector<Vec3> at;
    rx::Disposable sub;
};

SceneObject& Spot(const char* name, Vec2 pos, bool checkpoint = false) {
    auto& s = SceneObject::Create(name);
    s.GetTransform().SetPosition({pos.x, pos.y, 0});
    if (checkpoint) SceneObject::Create("I", &s);
    return s;
}

// A board: S - 1 - 2 along the top, S - A - B below, B - 2 and B - 3, and 4 above 1
// (2, 3 and 4 are checkpoints).
struct Board {
    SceneObject& start = Spot("S", {0, 0});
    SceneObject& one = Spot("1", {100, 0});
    SceneObject& two = Spot("2", {200, -50}, true);
    SceneObject& a = Spot("A", {0, -100});
    SceneObject& b = Spot("B", {100, -100});
    SceneObject& three = Spot("3", {100, -200}, true);
    SceneObject& four = Spot("4", {100, 100}, true);
    SceneObject& walker = SceneObject::Create("Walker", &start);
    g20_moveControl& control = SceneObject::Create("Board").AddComponent<g20_moveControl>();
    Board() {
        control.Item = &walker;
        // Current, Left, Right, Up, Down.
        control.moveRoute = {{&start, nullptr, &one, nullptr, &a},       {&one, &start, &two, &four, nullptr},
                             {&a, nullptr, &b, &start, nullptr},         {&b, &a, &two, nullptr, &three},
                             {&three, nullptr, nullptr, &b, nullptr},    {&two, &one, nullptr, nullptr, nullptr},
                             {&four, nullptr, nullptr, nullptr, &one}};
    }
    g20_moveCheck& Button(g20_moveCheck::Direction d) {
        auto& c = SceneObject::Create("Button").AddComponent<g20_moveCheck>();
        c.moveControl = &control;
        c.direction = d;
        return c;
    }
};

TEST(RouteWalk, OnlyTheStepFromOneIntoTwoWinsAndOtherCheckpointEntriesSendTheWalkerBack) {
    using D = g20_moveCheck::Direction;
    struct Case {
        const char* name;
        std::vector<D> before;  // steps taken first, each waited out
        D step;
        bool answer;
        const char* endsOn;
        const char* marks;
    };
    const Case cases[] = {
        {"one into two", {D::right}, D::right, true, "2", ""},
        {"into two from another spot", {D::down, D::right}, D::right, false, "S", "W"},
        {"into another checkpoint", {D::down, D::right}, D::down, false, "S", "W"},
        {"from one into a checkpoint other than two", {D::right}, D::up, false, "S", "W"},
        {"a plain spot", {}, D::down, false, "A", ""},
        {"no neighbour that way", {}, D::left, false, "S", ""},
    };
    for (const Case& c : cases) {
        TestWorld world;
        Results results;
        Board b;
        for (D d : c.before) {
            EXPECT_FALSE(b.Button(d).Check()) << c.name;
            world.StepSeconds(1.2);
        }
        EXPECT_EQ(b.Button(c.step).Check(), c.answer) << c.name;
        world.StepSeconds(1.2);
        EXPECT_EQ(b.walker.Parent()->Name(), c.endsOn) << c.name;
        EXPECT_NEAR(b.walker.GetTransform().LocalPosition().Length(), 0, 1e-3) << c.name;
        EXPECT_EQ(results.marks, c.marks) << c.name;
        EXPECT_FALSE(b.control.Moving()) << c.name;
    }
}

TEST(RouteWalk, TheWrongMarkShowsAtTheCheckpointAndPressesWaitForTheWalker) {
    TestWorld world;
    Results results;
    Board b;
    b.Button(g20_moveCheck::Direction::down).Check();
    world.StepSeconds(0.6);
    b.Button(g20_moveCheck::Direction::right).Check();
    world.StepSeconds(0.6);
    b.Button(g20_moveCheck::Direction::down).Check();
    ASSERT_EQ(results.at.size(), 1u);
    EXPECT_NEAR(results.at[0].y, -200, 1e-3);
    world.StepSeconds(0.3);
    // Still on its way (there and back): a press moves nothing.
    EXPECT_FALSE(b.Button(g20_moveCheck::Direction::up).Check());
    world.StepSeconds(0.5);
    EXPECT_TRUE(b.control.Moving());
    world.StepSeconds(0.5);
    EXPECT_EQ(b.walker.Parent(), &b.start);
    EXPECT_FALSE(b.control.Moving());
    EXPECT_EQ(results.marks, "W");
}

TEST(RouteWalk, APressWithNoWayOnNudgesTheWalkerThatWayWithoutLockingTheBoard) {
    TestWorld world;
    Results results;
    Board b;
    EXPECT_FALSE(b.Button(g20_moveCheck::Direction::left).Check());
    EXPECT_FALSE(b.control.Moving());
    world.Step(4);
    EXPECT_LT(b.walker.GetTransform().LocalPosition().x, -3);  // seen to try
    // A press during the nudge walks at once, and arrives on the spot's centre.
    EXPECT_FALSE(b.Button(g20_moveCheck::Direction::down).Check());
    world.StepSeconds(0.8);
    EXPECT_EQ(b.walker.Parent(), &b.a);
    EXPECT_NEAR(b.walker.GetTransform().LocalPosition().Length(), 0, 1e-3);
    EXPECT_EQ(results.marks, "");
}

TEST(RouteWalk, AWalkCutShortByLeavingTheLevelLeavesTheBoardFree) {
    TestWorld world;
    Board b;
    b.Button(g20_moveCheck::Direction::right).Check();
    world.StepSeconds(0.2);
    ASSERT_TRUE(b.control.Moving());
    b.control.Owner().SetActive(false);
    b.control.Owner().SetActive(true);
    EXPECT_FALSE(b.control.Moving());
    EXPECT_FALSE(b.Button(g20_moveCheck::Direction::left).Check());
    world.StepSeconds(0.6);
    EXPECT_EQ(b.walker.Parent(), &b.start);  // the next press walks again
}

TEST(RouteWalk, SetParentAndMoveArrivesAndNeverTakesANegativeTime) {
    EXPECT_FLOAT_EQ(g20_setParentAndMove::Duration(200, 0.002f), 0.4f);
    EXPECT_FLOAT_EQ(g20_setParentAndMove::Duration(200, -0.002f), 0.0f);
    for (float speed : {0.002f, -0.002f}) {
        TestWorld world;
        auto& from = Spot("From", {0, 0});
        auto& to = Spot("To", {200, 0});
        auto& item = SceneObject::Create("Item", &from);
        auto& node = MakeNode("Move");
        auto& move = node.Owner().AddComponent<g20_setParentAndMove>();
        move.Item = &item;
        move.Parent = &to;
        move.speed = speed;
        Live(node).CheckCompletion();
        world.StepSeconds(0.1);
        EXPECT_EQ(item.Parent(), &to);
        world.StepSeconds(0.5);
        EXPECT_TRUE(move.FinishActing) << speed;
        EXPECT_NEAR(item.GetTransform().Position().x, 200, 1e-3) << speed;
    }
}

// The climbing tree: branches R, L, R above the ground, the bird on the ground.
struct Tree {
    SceneObject& root = SceneObject::Create("Root");
    SceneObject& tree = SceneObject::Create("Tree", &root);
    SceneObject& branches = SceneObject::Create("Branches", &tree);
    SceneObject& bird = SceneObject::Create("Bird", &tree);
    SceneObject& nest = SceneObject::Create("Nest", &tree);
    NodeController& fallNode = MakeNode("Fall", {}, &root);
    g43_fallAction& fall = fallNode.Owner().AddComponent<g43_fallAction>();
    g43_bird& script = SceneObject::Create("Script", &root).AddComponent<g43_bird>();
    std::vector<g43_birdMoveAction*> moves;

    Tree() {
        const char* sides[] = {"R", "L", "R"};
        for (int i = 0; i < 3; ++i) {
            auto& br = SceneObject::Create(sides[i], &branches);
            br.GetTransform().SetLocalPosition({sides[i][0] == 'R' ? 100.0f : -100.0f, -282 + 160.0f * static_cast<float>(i + 1), 0});
        }
        bird.GetTransform().SetLocalPosition({0, -282, 0});
        nest.GetTransform().SetLocalPosition({0, 400, 0});
        script.bird = &bird, script.branch = &branches, script.tree = &tree, script.finishPoint = &nest, script.ncFall = &fallNode;
        for (auto side : {g43_birdMoveAction::Side::left, g43_birdMoveAction::Side::right}) {
            auto& n = MakeNode(side == g43_birdMoveAction::Side::left ? "Left" : "Right", {}, &root);
            auto& m = n.Owner().AddComponent<g43_birdMoveAction>();
            m.treeHeight = &tree, m.Branch = &branches, m.birdHeight = &bird, m.Lr = side, m.FallNC = &fallNode;
            moves.push_back(&m);
            Live(n);
        }
        fall.bma = moves[0];
        // The fall is asked for while the jump's own run is still under way: it waits its turn.
        fallNode.ExecuteType = ExecuteType::AddToQueue;
        Live(fallNode);
    }
    // A jump, then the check that follows every jump in the level.
    void Jump(TestWorld& world, bool right) {
        moves[right ? 1 : 0]->Owner().GetComponent<NodeController>()->CheckCompletion();
        world.StepSeconds(1.2);
        script.FallOrAdsorb();
        world.StepSeconds(0.6);
    }
    float BirdX() const { return bird.GetTransform().LocalPosition().x; }
    float BirdY() const { return bird.GetTransform().LocalPosition().y; }
    float TreeY() const { return tree.GetTransform().LocalPosition().y; }
};

TEST(ClimbingBird, JumpsOntoTheBranchesOfItsSideAndTheTreeScrollsOnceItIsHigh) {
    TestWorld world;
    Results results;
    Tree t;
    world.Step(2);
    t.Jump(world, true);
    EXPECT_NEAR(t.BirdX(), 101.5f, 1e-3);
    EXPECT_NEAR(t.BirdY(), -122, 1e-3);
    EXPECT_NEAR(t.TreeY(), 0, 1e-3);  // still low: no scrolling
    EXPECT_EQ(g43_birdMoveAction::jumpCount(), 1);
    t.Jump(world, false);
    t.Jump(world, true);
    EXPECT_EQ(g43_birdMoveAction::jumpCount(), 3);
    EXPECT_NEAR(t.BirdY(), 198, 1e-3);
    EXPECT_NEAR(t.TreeY(), -282 - 198, 1e-3);  // the bird stays on the rest line
    EXPECT_EQ(results.marks, "");
    EXPECT_FALSE(g43_birdMoveAction::isJumping());
}

TEST(ClimbingBird, AMissFallsOnceShowsTheWrongMarkAndBringsTheTreeBack) {
    TestWorld world;
    Results results;
    Tree t;
    world.Step(2);
    t.Jump(world, true);
    t.Jump(world, false);
    ASSERT_LT(t.TreeY(), -300);  // scrolled: the bird is high up the tree
    t.moves[0]->Owner().GetComponent<NodeController>()->CheckCompletion();  // the third branch is on the right
    for (int frame = 0; frame < 300 && results.marks.empty(); ++frame) world.Step(1);
    // The tree came back down with the bird, so the mark shows where the bird lies.
    EXPECT_EQ(results.marks, "W");
    EXPECT_NEAR(t.TreeY(), 0, 1e-3);
    EXPECT_NEAR(t.BirdY(), -282, 1e-3);
    t.script.FallOrAdsorb();  // the jump's own check, late: no second fall
    world.StepSeconds(3);
    EXPECT_EQ(results.marks, "W");
    EXPECT_NEAR(t.BirdY(), -282, 1e-3);
    EXPECT_NEAR(t.TreeY(), 0, 1e-3);
    EXPECT_EQ(g43_birdMoveAction::jumpCount(), 0);
    EXPECT_FALSE(g43_birdMoveAction::isJumping());
    // Climbing again starts from the first branch.
    t.Jump(world, true);
    EXPECT_EQ(g43_birdMoveAction::jumpCount(), 1);
    EXPECT_EQ(results.marks, "W");
}

TEST(ClimbingBird, OffEveryBranchItFallsUnlessItIsAtTheNest) {
    TestWorld world;
    Results results;
    Tree t;
    world.Step(2);
    // Near a branch: it snaps on, nothing falls.
    t.bird.GetTransform().SetLocalPosition({60, -282 + 160 + 30, 0});
    t.script.FallOrAdsorb();
    EXPECT_NEAR(t.BirdX(), 101.5f, 1e-3);
    EXPECT_NEAR(t.BirdY(), -122, 1e-3);
    EXPECT_EQ(g43_birdMoveAction::jumpCount(), 1);
    // At the nest (off the branches' reach): no fall either.
    t.bird.GetTransform().SetLocalPosition({30, 420, 0});
    t.script.FallOrAdsorb();
    world.StepSeconds(2);
    EXPECT_EQ(results.marks, "");
    // In mid-air: the fall.
    t.bird.GetTransform().SetLocalPosition({-300, 0, 0});
    t.script.FallOrAdsorb();
    world.StepSeconds(3);
    EXPECT_EQ(results.marks, "W");
}

TEST(ClimbingBird, AFallFromBelowTheGroundTakesNoTimeAndUsesTheBirdsOwnHeight) {
    EXPECT_FLOAT_EQ(g43_fallAction::Duration(718), 1.0f);
    EXPECT_FLOAT_EQ(g43_fallAction::Duration(-400), 0.0f);
    TestWorld world;
    Results results;
    Tree t;
    world.Step(2);
    t.bird.GetTransform().SetLocalPosition({0, -400, 0});
    t.fallNode.CheckCompletion();
    world.StepSeconds(0.85);
    EXPECT_TRUE(t.fall.FinishActing);
    EXPECT_EQ(results.marks, "W");
    EXPECT_NEAR(t.BirdY(), -282, 1e-3);

    // The last jump was the right button's, the fall belongs to the left one: the drop
    // still takes the time of the height the bird is at.
    t.Jump(world, true);
    t.Jump(world, false);
    t.bird.GetTransform().SetLocalPosition({-98.5f, 618, 0});  // pushed up high
    t.fallNode.CheckCompletion();
    world.StepSeconds(0.5);
    EXPECT_GT(t.BirdY(), -200);  // a 0.9 s drop is not over yet
    world.StepSeconds(3);
    EXPECT_NEAR(t.BirdY(), -282, 1e-3);
}

TEST(ClimbingBird, ANewPlayOfTheLevelStartsOnTheGround) {
    TestWorld world;
    g43_birdMoveAction::jumpCount() = 2;  // left behind by a play that ended mid-jump
    g43_birdMoveAction::isJumping() = true;
    Tree t;
    world.Step(2);
    EXPECT_EQ(g43_birdMoveAction::jumpCount(), 0);
    EXPECT_FALSE(g43_birdMoveAction::isJumping());
    t.Jump(world, true);
    EXPECT_EQ(g43_birdMoveAction::jumpCount(), 1);
}

// On a canvas a bird's place comes from its rectangle: read before the first layout it would
// be the rectangle's origin, and every branch would seem 282 higher than it is.
TEST(ClimbingBird, ABirdOnACanvasStartsFromWhereItsRectangleIs) {
    TestWorld world;
    auto& canvas = SceneObject::Create("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    Tree t;
    t.root.SetParent(&canvas, false);
    for (SceneObject* o : {&t.root, &t.tree, &t.bird})
        o->AddComponent<RectTransform>().SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, o == &t.bird ? -282.0f : 0.0f}, {10, 10});
    t.bird.GetTransform().SetLocalPosition({});  // as built from a template: the rectangle says where
    world.Step(2);
    EXPECT_NEAR(t.script.startY, -282, 1e-3);
    t.Jump(world, true);
    EXPECT_NEAR(t.BirdY(), -122, 1e-3);
    EXPECT_EQ(g43_birdMoveAction::jumpCount(), 1);
}

// A grid of two rows of 8 cells, 100 px apart.
struct Grid {
    g90_grid& grid = SceneObject::Create("Grid").AddComponent<g90_grid>();
    Grid() {
        for (int i = 0; i < 16; ++i) {
            auto& cell = SceneObject::Create("Cell" + std::to_string(i));
            cell.GetTransform().SetPosition({100.0f * static_cast<float>(i % 8), -100.0f * static_cast<float>(i / 8), 0});
            grid.Pos.emplace_back(&cell);
        }
        grid.distance = 30;
        grid.posItem.resize(16);
    }
    g90_Item& Piece(const char* name, std::vector<int32_t> offsets) {
        auto& p = SceneObject::Create(name).AddComponent<g90_Item>();
        p.placeholders = std::move(offsets);
        p.grid = &grid;
        return p;
    }
    static void DropAt(g90_Item& p, Vec2 at) { p.GetTransform().SetPosition({at.x, at.y, 0}); }
    std::string Row(int r) const {
        std::string s;
        for (int i = 0; i < 8; ++i) s += grid.posItem[static_cast<size_t>(r * 8 + i)].empty() ? '.' : grid.posItem[static_cast<size_t>(r * 8 + i)][0];
        return s;
    }
};

TEST(GridPieces, APieceSnapsOnlyWhereAllItsCellsAreFreeAndInsideTheGrid) {
    struct Case {
        const char* name;
        Vec2 at;
        bool placed;
        const char* row0;
        const char* row1;
        Vec2 endsAt;
    };
    const Case cases[] = {
        {"anchored in column 1", {5, 5}, true, "SS......", "SS......", {0, 0}},
        {"anchored in column 7", {600, -20}, true, "......SS", "......SS", {600, 0}},
        {"anchored in column 8 runs past the edge", {700, 0}, false, "........", "........", {700, 0}},
        {"anchored in the last row runs off the bottom", {100, -100}, false, "........", "........", {100, -100}},
        {"0.5 units from every cell", {350, 0}, false, "........", "........", {350, 0}},
    };
    for (const Case& c : cases) {
        TestWorld world;
        Grid g;
        auto& square = g.Piece("S", {0, 1, 8, 9});
        Grid::DropAt(square, c.at);
        EXPECT_EQ(g.grid.Adsorbent(square), c.placed) << c.name;
        EXPECT_EQ(g.Row(0), c.row0) << c.name;
        EXPECT_EQ(g.Row(1), c.row1) << c.name;
        world.StepSeconds(0.3);
        EXPECT_NEAR(Vec2::Distance(square.GetTransform().Position().xy(), c.endsAt), 0, 1e-3) << c.name;
    }
}

TEST(GridPieces, MovingAPieceFreesItsCellsAndTheCheckWantsEveryCellTaken) {
    TestWorld world;
    Grid g;
    auto& square = g.Piece("S", {0, 1, 8, 9});
    auto& bar = g.Piece("B", {0, 1, 2, 3, 4, 5});  // six in a row
    Grid::DropAt(square, {0, 0});
    ASSERT_TRUE(g.grid.Adsorbent(square));
    // On top of the square: refused, the square keeps its cells.
    Grid::DropAt(bar, {100, 0});
    EXPECT_FALSE(g.grid.Adsorbent(bar));
    EXPECT_EQ(g.Row(0), "SS......");
    // The square dragged away and dropped off the grid: its former cells are free.
    Grid::DropAt(square, {350, 0});
    EXPECT_FALSE(g.grid.Adsorbent(square));
    EXPECT_EQ(g.Row(0), "........");
    EXPECT_EQ(g.Row(1), "........");

    Grid::DropAt(square, {0, 0});
    ASSERT_TRUE(g.grid.Adsorbent(square));
    Grid::DropAt(bar, {200, 0});
    ASSERT_TRUE(g.grid.Adsorbent(bar));
    auto& bar2 = g.Piece("C", {0, 1, 2, 3, 4, 5});
    Grid::DropAt(bar2, {200, -100});
    ASSERT_TRUE(g.grid.Adsorbent(bar2));
    EXPECT_EQ(g.Row(0), "SSBBBBBB");
    EXPECT_EQ(g.Row(1), "SSCCCCCC");
    EXPECT_TRUE(g.grid.Check());
    // Lifted off again: no longer full.
    Grid::DropAt(bar2, {900, 900});
    g.grid.Adsorbent(bar2);
    EXPECT_FALSE(g.grid.Check());
}

// A piece the grid refuses must not stay lying over the box looking placed.
TEST(GridPieces, ADropTheGridRefusesSlidesThePieceBackToWhereItBegan) {
    struct Case {
        const char* name;
        Vec2 at;
        Vec2 endsAt;
    };
    const Case cases[] = {
        {"on a cell", {5, 5}, {0, 0}},
        {"between cells", {350, -50}, {-500, -400}},
        {"half off the grid", {700, 0}, {-500, -400}},
        {"on the other piece", {400, 0}, {-500, -400}},
    };
    for (const Case& c : cases) {
        TestWorld world;
        Grid g;
        auto& other = g.Piece("O", {0, 1});
        Grid::DropAt(other, {400, 0});
        ASSERT_TRUE(g.grid.Adsorbent(other));
        auto& square = g.Piece("S", {0, 1, 8, 9});
        Grid::DropAt(square, {-500, -400});
        world.Step(2);  // the level starts: the piece lies in its tray
        Grid::DropAt(square, c.at);
        square.Adsorbent();
        world.StepSeconds(0.4);
        EXPECT_NEAR(Vec2::Distance(square.GetTransform().Position().xy(), c.endsAt), 0, 1e-3) << c.name;
        EXPECT_EQ(g.Row(0), c.endsAt.x == 0 ? "SS..OO.." : "....OO..") << c.name;
    }
}

TEST(GridPieces, AListOfCellNamesAuthoredShortIsFilledOutWhenTheLevelStarts) {
    TestWorld world;
    auto& o = SceneObject::Create("Grid");
    o.SetActive(false);
    auto& grid = o.AddComponent<g90_grid>();
    for (int i = 0; i < 8; ++i) grid.Pos.emplace_back(&SceneObject::Create("Cell", &o));
    grid.posItem = {"X"};
    o.SetActive(true);
    ASSERT_EQ(grid.posItem.size(), 8u);
    EXPECT_EQ(grid.posItem[0], "X");  // authored cells stay taken
    EXPECT_FALSE(grid.Check());
}

TEST(TriggerCounts, EntriesMinusExitsAgainstTheAnswerAndAFreshCountWhenEnabled) {
    TestWorld world;
    auto& left = SceneObject::Create("Left").AddComponent<g90_triggerCount>();
    auto& right = SceneObject::Create("Right").AddComponent<g90_triggerCount>();
    auto& fish = SceneObject::Create("Fish").AddComponent<BoxCollider2D>();
    auto& check = SceneObject::Create("Check").AddComponent<g90_checkTriggerCount>();
    check.Items = {&left, &right};
    check.answer = {2, 1};
    for (int i = 0; i < 3; ++i) left.OnTriggerEnter2D(fish);
    left.OnTriggerExit2D(fish);
    right.OnTriggerEnter2D(fish);
    EXPECT_EQ(left.Count, 2);
    EXPECT_TRUE(check.Check());
    right.OnTriggerExit2D(fish);
    right.OnTriggerExit2D(fish);  // an exit it never saw enter does not go below empty
    EXPECT_EQ(right.Count, 0);
    EXPECT_FALSE(check.Check());
    right.OnTriggerEnter2D(fish);
    check.answer = {2};  // an answer short of a trigger is never right
    EXPECT_FALSE(check.Check());
    check.answer = {2, 1};
    left.Owner().SetActive(false);
    left.Owner().SetActive(true);
    EXPECT_EQ(left.Count, 0);
    EXPECT_FALSE(check.Check());
}

// Sticks of 160 x 160 in the middle of a 720 x 1280 canvas: screen x 280..440, y 560..720.
struct Rubbing {
    TestWorld& world;
    NodeController& node = MakeNode("Lit");
    TimedAction& lit = AddAction(node, 0);
    GouHuoLevelRemake* rub = nullptr;
    explicit Rubbing(TestWorld& w) : world(w) {
        Live(node);
        EventSystem::Current();
        auto& canvas = SceneObject::Create("Canvas");
        canvas.AddComponent<RectTransform>();
        canvas.AddComponent<Canvas>();
        auto& sticks = SceneObject::Create("Sticks", &canvas);
        sticks.AddComponent<RectTransform>().SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {160, 160});
        sticks.AddComponent<Image>();
        rub = &sticks.AddComponent<GouHuoLevelRemake>();
        rub->dir = GouHuoLevelRemake::SlideDir::X;
        rub->minDistance = 100;
        rub->Xlimit = rub->Ylimit = 40;
        rub->countTarget = 5;
        rub->nc = &node;
    }
    Input& In() { return Input::Current(); }
    void Down(Vec2 at) {
        In().BeginTouch(0, at);
        world.Step();
    }
    void Lift(Vec2 at) {
        In().EndTouch(0, at);
        world.Step(3);
    }
    // The finger slides from `from` to `to` in steps of about 20 px, still down.
    void Pass(Vec2 from, Vec2 to) {
        int steps = static_cast<int>(Vec2::Distance(from, to) / 20) + 1;
        for (int i = 1; i <= steps; ++i) {
            In().MoveTouch(0, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            world.Step();
        }
    }
    // Back and forth across the sticks, starting from the left of them.
    void Strokes(int n) {
        for (int i = 0; i < n; ++i) i % 2 ? Pass({480, 640}, {240, 640}) : Pass({240, 640}, {480, 640});
    }
};

TEST(Rubbing, FiveStrokesWithoutLiftingLightItOnce) {
    TestWorld world;
    Rubbing r(world);
    r.Down({240, 640});
    r.Strokes(4);
    EXPECT_EQ(r.rub->count, 4);
    EXPECT_EQ(r.lit.Runs, 0);
    r.Strokes(1);
    world.Step(3);
    EXPECT_EQ(r.lit.Runs, 1);
    EXPECT_FALSE(r.rub->isCheck);
    r.Strokes(6);  // done: more rubbing counts nothing
    world.Step(3);
    EXPECT_EQ(r.lit.Runs, 1);
    EXPECT_EQ(r.rub->count, 0);
}

TEST(Rubbing, OnlyLongStraightStrokesCount) {
    using S = GouHuoLevelRemake::SlideDir;
    struct Case {
        const char* name;
        S dir;
        float minDistance;
        Vec2 from, to;
        bool counts;
    };
    const Case cases[] = {
        {"across", S::X, 100, {240, 640}, {480, 640}, true},
        {"across, shorter than asked", S::X, 200, {240, 640}, {480, 640}, false},
        {"drifting down", S::X, 100, {240, 600}, {480, 700}, false},
        {"down for an up-down rub", S::Y, 100, {360, 520}, {370, 760}, true},
        {"sideways for an up-down rub", S::Y, 100, {240, 640}, {480, 640}, false},
    };
    for (const Case& c : cases) {
        TestWorld world;
        Rubbing r(world);
        r.rub->dir = c.dir;
        r.rub->minDistance = c.minDistance;
        r.Down(c.from);
        r.Pass(c.from, c.to);
        EXPECT_EQ(r.rub->count, c.counts ? 1 : 0) << c.name;
    }
}

TEST(Rubbing, LiftingTheFingerStartsTheCountAgainAndIsNeverAStroke) {
    TestWorld world;
    Rubbing r(world);
    std::vector<SceneObject*> smoke;
    for (int i = 0; i < 2; ++i) {
        smoke.push_back(&SceneObject::Create("Smoke" + std::to_string(i)));
        smoke.back()->SetActive(false);
        r.rub->progress.emplace_back(smoke.back());
    }
    auto shown = [&smoke] { return std::to_string(smoke[0]->ActiveSelf()) + std::to_string(smoke[1]->ActiveSelf()); };
    r.Down({240, 640});
    r.Strokes(1);
    EXPECT_EQ(shown(), "10");
    r.Strokes(2);  // more strokes than there is smoke to show
    EXPECT_EQ(r.rub->count, 3);
    EXPECT_EQ(shown(), "11");
    r.Lift({240, 640});
    EXPECT_EQ(r.rub->count, 0);
    EXPECT_EQ(shown(), "00");

    // Four strokes, then the fifth pass ends with the finger lifted on the sticks: the
    // finger leaves them by lifting, which must not count as the fifth stroke.
    r.Down({240, 640});
    r.Strokes(4);
    r.Pass({240, 640}, {400, 640});
    r.Lift({400, 640});
    EXPECT_EQ(r.lit.Runs, 0);
    EXPECT_EQ(r.rub->count, 0);
    EXPECT_TRUE(r.rub->isCheck);

    r.Down({240, 640});
    r.Strokes(5);
    world.Step(3);
    EXPECT_EQ(r.lit.Runs, 1);
}

// Fall and stack prototypes: two fillings and the top bun.
struct Burger {
    TestWorld& world;
    SceneObject& root = SceneObject::Create("Level");
    SceneObject& protos = SceneObject::Create("Prototypes", &root);
    SceneObject& falls = SceneObject::Create("Falls", &root);
    SceneObject& model = SceneObject::Create("Model", &root);
    SceneObject& stack = SceneObject::Create("Stack", &root);
    NodeController& winNode = MakeNode("Win", {}, &root);
    NodeController& failNode = MakeNode("Fail", {}, &root);
    TimedAction& won = AddAction(winNode, 0);
    TimedAction& failed = AddAction(failNode, 0);
    SceneObject& scriptObject = SceneObject::Create("Catcher", &root);
    g193_createFood* food = nullptr;
    std::vector<SceneObject*> fallProto, getProto;

    explicit Burger(TestWorld& w, uint64_t seed = 7) : world(w) {
        Random::Current().Seed(seed);
        protos.SetActive(false);
        for (const char* n : {"番茄", "生菜", "汉堡上"}) {
            fallProto.push_back(&SceneObject::Create(std::string(n), &protos));
            getProto.push_back(&SceneObject::Create(std::string(n), &protos));
        }
        SceneObject::Create("汉堡下", &model);
        SceneObject::Create("汉堡下", &stack);
        SceneObject::Create("光标", &stack);
        model.SetActive(false);
        Live(winNode);
        Live(failNode);
        scriptObject.SetActive(false);
        food = &scriptObject.AddComponent<g193_createFood>();
        for (size_t i = 0; i < 3; ++i) {
            food->fallFoods.emplace_back(fallProto[i]);
            food->getFoods.emplace_back(getProto[i]);
        }
        food->fallParent = &falls, food->getParent = &stack, food->startHamburger = &model;
        food->win = &winNode, food->fail = &failNode;
        food->time = 0.5f;
        scriptObject.SetActive(true);
    }
    // A falling copy of ingredient i, caught.
    void Catch(size_t i) {
        auto& piece = SceneObject::Create(fallProto[i]->Name(), &falls);
        food->getFood(piece);
        world.Step();
    }
    std::string StackNames() const {
        std::string s;
        for (size_t i = 0; i < stack.ChildCount(); ++i) s += (i ? "," : "") + stack.Child(i).Name();
        return s;
    }
};

TEST(BurgerBuilding, TheModelHasThreeToFiveFillingsUnderATopBun) {
    std::vector<int> seen(7, 0);
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        TestWorld world;
        Burger b(world, seed);
        const auto& answer = b.food->answer;
        ASSERT_GE(answer.size(), 4u);
        ASSERT_LE(answer.size(), 6u);
        ++seen[answer.size()];
        EXPECT_EQ(answer.back(), 2);
        for (size_t i = 0; i + 1 < answer.size(); ++i) {
            EXPECT_LE(answer[i], 1);  // never a top bun among the fillings
            EXPECT_EQ(b.model.Child(i + 1).Name(), b.fallProto[static_cast<size_t>(answer[i])]->Name());
        }
        EXPECT_EQ(b.model.ChildCount(), answer.size() + 1);
        EXPECT_EQ(b.model.Child(b.model.ChildCount() - 1).Name(), "汉堡上");
    }
    EXPECT_GT(seen[4], 0);
    EXPECT_GT(seen[6], 0);
}

TEST(BurgerBuilding, TheRightFillingsWinOnlyInTheRightOrder) {
    struct Case {
        const char* name;
        std::vector<size_t> caught;
        bool wins;
    };
    const Case cases[] = {
        {"as the model", {0, 1, 0, 2}, true},
        {"the right fillings in the wrong order", {1, 0, 0, 2}, false},
        {"one filling short", {0, 1, 2}, false},
        {"one filling too many", {0, 1, 0, 1, 2}, false},
    };
    for (const Case& c : cases) {
        TestWorld world;
        Burger b(world);
        b.food->answer = {0, 1, 0, 2};
        b.food->create();
        world.Step(2);
        for (size_t i : c.caught) b.Catch(i);
        EXPECT_FALSE(b.food->Creating()) << c.name;
        EXPECT_FALSE(b.falls.ActiveSelf()) << c.name;
        EXPECT_FALSE(b.stack.Child(b.stack.ChildCount() - 1).ActiveSelf()) << c.name;  // the top marker goes
        EXPECT_EQ(b.stack.Child(0).Name(), "汉堡下") << c.name;
        world.StepSeconds(0.3);
        EXPECT_FALSE(b.model.ActiveSelf()) << c.name;  // shown after `time`
        world.StepSeconds(1.6);
        EXPECT_TRUE(b.model.ActiveSelf()) << c.name;
        EXPECT_NEAR(b.stack.GetTransform().LocalPosition().x, 180, 1e-3) << c.name;
        EXPECT_NEAR(b.model.GetTransform().LocalPosition().x, -150, 1e-3) << c.name;
        EXPECT_EQ(b.won.Runs, c.wins ? 1 : 0) << c.name;
        EXPECT_EQ(b.failed.Runs, c.wins ? 0 : 1) << c.name;
    }
    TestWorld world;
    Burger b(world);
    b.food->answer = {0, 1, 0, 2};
    for (size_t i : {0, 1, 0, 2}) b.Catch(i);
    EXPECT_EQ(b.StackNames(), "汉堡下,番茄,生菜,番茄,汉堡上,光标");
}

// The catcher may end the round anywhere, even at the model's own spot: the two burgers
// still come to rest side by side.
TEST(BurgerBuilding, TheStackComesToRestBesideTheModelWhereverTheCatcherWas) {
    for (float catcherX : {-250.0f, 0.0f, 250.0f}) {
        TestWorld world;
        Burger b(world);
        auto& plate = SceneObject::Create("Plate", &b.root);
        plate.GetTransform().SetLocalPosition({catcherX, -300, 0});
        b.stack.SetParent(&plate, false);
        b.food->answer = {0, 2};
        for (size_t i : {0, 2}) b.Catch(i);
        world.StepSeconds(2);
        EXPECT_EQ(b.won.Runs, 1) << catcherX;
        EXPECT_NEAR(b.stack.GetTransform().Position().x - b.model.GetTransform().Position().x, 330, 1e-3) << catcherX;
        EXPECT_NEAR(b.stack.GetTransform().Position().y, -300, 1e-3) << catcherX;
    }
}

// On a canvas a copy's rectangle is laid out before it is placed: else its first layout puts
// every falling ingredient back at x 0 and every stacked layer at the bottom.
TEST(BurgerBuilding, CopiesOnACanvasKeepThePlacesTheyAreGiven) {
    TestWorld world;
    RegisterUiTypes(TypeRegistry::Global());
    Burger b(world);
    b.root.SetActive(false);
    b.root.AddComponent<RectTransform>();
    b.root.AddComponent<Canvas>();
    std::vector<SceneObject*> all{&b.protos, &b.falls, &b.model, &b.stack};
    for (SceneObject* o : b.fallProto) all.push_back(o);
    for (SceneObject* o : b.getProto) all.push_back(o);
    for (size_t i = 0; i < b.stack.ChildCount(); ++i) all.push_back(&b.stack.Child(i));
    for (SceneObject* o : all) o->AddComponent<RectTransform>().SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 20});
    b.root.SetActive(true);
    // Drawing lays the canvas out every frame; without a renderer here, do it by hand.
    auto layout = [&b] {
        for (SceneObject* o : b.falls.Children()) o->GetComponent<RectTransform>()->Refresh();
        for (SceneObject* o : b.stack.Children()) o->GetComponent<RectTransform>()->Refresh();
    };
    b.food->create();
    world.StepSeconds(2.05);
    layout();
    ASSERT_GE(b.falls.ChildCount(), 4u);
    float spread = 0;
    for (SceneObject* piece : b.falls.Children()) spread = std::max(spread, std::abs(piece->GetTransform().LocalPosition().x));
    EXPECT_GT(spread, 20.0f) << "every ingredient fell from the middle";
    for (size_t i : {0, 1}) b.Catch(i);
    world.Step(2);
    layout();
    ASSERT_EQ(b.stack.ChildCount(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(b.stack.Child(i).GetTransform().LocalPosition().y, b.food->layerHeight * static_cast<float>(i), 1e-3) << i;
}

TEST(BurgerBuilding, OneRepetitionDropsIngredientsAndAStartAgainDoesNotDoubleIt) {
    TestWorld world;
    Burger b(world);
    b.food->create();
    b.food->create();  // a second start while it drops changes nothing
    world.Step(1);
    world.StepSeconds(2.05);
    size_t dropped = b.falls.ChildCount();
    EXPECT_GE(dropped, 4u);
    EXPECT_LE(dropped, 5u);
    for (SceneObject* piece : b.falls.Children()) {
        EXPECT_TRUE(piece->ActiveSelf());
        EXPECT_LE(std::abs(piece->GetTransform().LocalPosition().x), 250.0f);
    }
    b.food->stopCreate();
    world.StepSeconds(2);
    EXPECT_EQ(b.falls.ChildCount(), dropped);
    // Leaving the level stops it for good: nothing drops into a level being torn down.
    b.food->create();
    b.scriptObject.SetActive(false);
    world.StepSeconds(2);
    EXPECT_FALSE(b.food->Creating());
    EXPECT_LE(b.falls.ChildCount(), dropped + 1);
}

}  // namespace
}  // namespace pelomir::testing
