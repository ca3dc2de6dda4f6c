#include "events/festival/FestivalPanels.h"

#include <gtest/gtest.h>

#include "engine/IdHolder.h"
#include "engine/NodeController.h"
#include "platform/core/SceneObject.h"
#include "platform/rx/MessageBroker.h"
#include "platform/ui/Text.h"
#include "testing/TestWorld.h"

namespace pelomir {
namespace {

using platform::SceneObject;

// A source, a catcher with its two counters, and a win and a fail node whose completions
// are counted.
struct CatchGame {
    explicit CatchGame(int32_t envelopes = 2, int32_t ingots = 2, bool overflow = true) {
        auto& root = w.Create("Level");
        source = &w.Create("Source", &root).AddComponent<CaiShenCreate>();
        source->DuringTime = 1;
        boom = &w.Create("BoomAt", &root);
        source->boomPosition = {boom};
        auto& c = w.Create("Catcher", &root);
        c.SetActive(false);  // its fields are set before it wakes, as from a template
        hb = &w.Create("HB", &root).AddComponent<platform::Text>();
        yb = &w.Create("YB", &root).AddComponent<platform::Text>();
        catcher = &c.AddComponent<ReciveCaiShen>();
        catcher->HongBaoTargetCount = envelopes;
        catcher->YuanBaoTargetCount = ingots;
        catcher->AllowOverflow = overflow;
        catcher->HongBaoText = hb;
        catcher->YuanBaoText = yb;
        catcher->csc = source;
        catcher->WinNode = &Node(root, "win");
        catcher->FailNode = &Node(root, "fail");
        c.SetActive(true);
        sub = platform::rx::MessageBroker::Current().Messages<NodeController::NodeSignal>().Subscribe(
            [this](const NodeController::NodeSignal& s) {
                if (s.SignalType == NodeController::NodeSignal::Type::Complete) ++(s.Id == "win" ? wins : fails);
            });
        w.Step(2);
    }
    NodeController& Node(SceneObject& root, const char* id) {
        auto& n = w.Create(id, &root).AddComponent<NodeController>();
        n.ID = std::make_shared<NCIdHolder>();
        n.ID->ID = id;
        return n;
    }
    // A thing falling from the source onto the catcher.
    SceneObject& Catch(const char* name) {
        auto& thing = w.Create(name, &source->Owner());
        catcher->Caught(thing);
        w.Step(3);
        return thing;
    }

    testing::TestWorld w;
    CaiShenCreate* source = nullptr;
    ReciveCaiShen* catcher = nullptr;
    SceneObject* boom = nullptr;
    platform::Text *hb = nullptr, *yb = nullptr;
    platform::rx::Disposable sub;
    int wins = 0, fails = 0;
};

TEST(CatchGame, TheLastMissingThingBringsTheBombLineAndTheTargetsWin) {
    CatchGame g;
    EXPECT_EQ(g.hb->Value, "0/2");
    EXPECT_EQ(g.yb->Value, "0/2");
    g.Catch("元宝");
    g.Catch("元宝(Clone)");  // the engine's suffix for instantiated things is understood
    EXPECT_EQ(g.yb->Value, "2/2");
    EXPECT_TRUE(g.source->canCrate);

    // One envelope short: what still falls is cleared and the bomb line comes.
    g.w.Create("还在掉的红包", &g.source->Owner());
    g.Catch("红包");
    EXPECT_FALSE(g.source->canCrate);
    EXPECT_EQ(g.source->Owner().ChildCount(), 0u);
    EXPECT_EQ(g.hb->Value, "1/2");

    // An ingot past its target is swallowed without counting.
    g.Catch("元宝");
    EXPECT_EQ(g.catcher->YuanBao, 2);
    EXPECT_EQ(g.yb->Value, "2/2");
    EXPECT_EQ(g.fails, 0);

    g.Catch("红包");
    EXPECT_EQ(g.wins, 1);
    EXPECT_EQ(g.fails, 0);
    // A win ends the game: nothing caught later counts or fails.
    g.Catch("炸弹");
    EXPECT_EQ(g.fails, 0);
}

TEST(CatchGame, BadThingsAndOverflowFail) {
    struct Case {
        bool overflow;
        std::vector<const char*> caught;
        int fails;
    } cases[] = {
        {true, {"炸弹"}, 1},
        {true, {"红包", "便便"}, 1},
        {true, {"元宝", "元宝", "元宝"}, 0},   // overflow allowed
        {false, {"元宝", "元宝", "元宝"}, 1},  // overflow not allowed
        {true, {"灯笼", "鞭炮"}, 0},           // other things are ignored
    };
    for (const auto& c : cases) {
        CatchGame g(3, 2, c.overflow);
        for (const char* name : c.caught) g.Catch(name);
        EXPECT_EQ(g.fails, c.fails) << c.caught.back() << " overflow " << c.overflow;
        EXPECT_EQ(g.wins, 0);
    }
}

TEST(MatchStrike, StrikesOnlyFromStartToEndWithinItsTime) {
    struct Case {
        double gap;  // seconds between touching the start and the end
        bool struck;
    } cases[] = {{0.3, true}, {0.7, false}};
    for (const auto& c : cases) {
        testing::TestWorld w;
        auto& root = w.Create("Level");
        auto& match = w.Create("Match", &root).AddComponent<HuaHuoChai>();
        match.StartPoint = &w.Create("Start", &root);
        match.EndPoint = &w.Create("End", &root);
        auto& node = w.Create("Fire", &root).AddComponent<NodeController>();
        node.ID = std::make_shared<NCIdHolder>();
        node.ID->ID = "fire";
        match.finishNode = &node;
        int struck = 0;
        auto sub = platform::rx::MessageBroker::Current().Messages<NodeController::NodeSignal>().Subscribe(
            [&](const NodeController::NodeSignal& s) { struck += s.SignalType == NodeController::NodeSignal::Type::Complete; });
        w.Step(2);
        match.Touched("End");  // from the wrong end first
        w.Step(3);
        EXPECT_EQ(struck, 0);
        match.Touched("Start");
        w.StepSeconds(c.gap);
        match.Touched("End");
        w.Step(3);
        EXPECT_EQ(struck > 0, c.struck) << c.gap;
        // The head wobbling back over the end is the same stroke: struck once.
        int once = struck;
        match.Touched("End");
        w.Step(3);
        EXPECT_EQ(struck, once) << c.gap;
    }
}

}  // namespace
}  // namespace pelomir
