/*
 * Replays JSON input scripts against a small scene and checks the touches, sensor values and
 * reports that come out. A script is parsed into an InputScript, given to an InputScriptPlayer
 * together with a function that finds an object's canvas position, started on a ready scene or on
 * its own template, and run headless. The fixture listens to Input's Updated signal and records
 * the touches of each frame with the player's time, so tests can read timing and position
 * afterwards. Further tests give faulty scripts to the parser and to the registered content check,
 * whose messages must name the place.
 */
#include "platform/input/InputScript.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "platform/core/Template.h"
#include "platform/input/Gestures.h"
#include "platform/input/Input.h"
#include "support/TempDir.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;
using pelomir::testing::TempDir;
using pelomir::testing::TestWorld;
using nlohmann::json;

namespace {

// Objects stand where their transform says, in canvas pixels.
pelomir::Result<Vec2> AtTransform(SceneObject& o) { return o.GetTransform().Position().xy(); }

// One touch in one frame. A finger held for many frames leaves many records; t is the player's
// elapsed time, or -1 while there is no player.
struct Seen {
    double t;
    int finger;
    TouchPhase phase;
    Vec2 pos;
};

struct InputScriptTest : ::testing::Test {
    TestWorld w;
    Input& in = Input::Current();
    std::vector<Seen> seen;
    SceneObject* level = nullptr;
    // Empty until Play or a test makes one, and again after a reset, so the Updated handlers test
    // it before use.
    std::unique_ptr<InputScriptPlayer> player;

    // Builds Level/Canvas with Box, Target and Lock beneath it. The coordinates return as expected
    // touch positions in the tests, so moving an object here changes their numbers.
    InputScriptTest() {
        level = &w.Create("Level");
        auto& canvas = w.Create("Canvas", level);
        auto place = [&](const char* name, Vec2 p) { w.Create(name, &canvas).GetTransform().SetPosition({p.x, p.y, 0}); };
        place("Box", {100, 1000});
        place("Target", {600, 200});
        place("Lock", {360, 640});
        in.Updated().Connect([this] {
            for (auto& t : in.Touches()) seen.push_back({player ? player->Elapsed() : -1, t.fingerId, t.phase, t.position});
        }).Release();
    }
    // Wraps the steps in a full document, parses it and replays it on the fixture's level. The
    // parser demands a template name, but StartWith is given the scene directly, so no templates/x
    // has to exist.
    ScriptReport Play(const std::string& steps) {
        auto doc = json::parse(R"({"format":"pelomir-input/1","template":"templates/x","steps":)" + steps + "}");
        auto s = InputScript::Parse(doc, "test.json");
        EXPECT_TRUE(s.ok()) << s.error();
        // The player is stored before it starts, so the handlers can already read its time in the
        // first frame of the replay.
        player = std::make_unique<InputScriptPlayer>(std::move(*s), AtTransform);
        player->StartWith(*level);
        return player->RunHeadless(5);
    }
    // Keeps the order of recording. Began and Ended last one frame and so give one entry per
    // touch, while Moved gives one for each frame with movement.
    std::vector<Seen> Of(TouchPhase p) const {
        std::vector<Seen> out;
        for (auto& s : seen)
            if (s.phase == p) out.push_back(s);
        return out;
    }
};

}  // namespace

TEST_F(InputScriptTest, BadScriptsNameTheirPlace) {
    // The mentioned text must follow the file name directly, so it checks the reported path as
    // well as the reason. Paths count steps from 0: the second step is steps/1. A value of 1e30
    // still fits a float and fails the 3600 s limit, while 1e39 is beyond a float's range and gets
    // a message of its own.
    struct Case {
        const char* doc;
        const char* mentions;
    } cases[] = {
        {R"({"format":"pelomir-input/2","template":"t","steps":[]})", "format"},
        {R"({"format":"pelomir-input/1","steps":[]})", "template"},
        {R"({"format":"pelomir-input/1","template":"t","steps":[{"tap":[1,2]}]})", "steps/0/at: missing"},
        {R"({"format":"pelomir-input/1","template":"t","steps":[{"at":1,"tap":[1,2]},{"at":0.5,"tap":[1,2]}]})", "steps/1/at: steps must be in time order"},
        {R"({"format":"pelomir-input/1","template":"t","steps":[{"at":1,"tap":[1,2],"flip":true}]})", "steps/0: one action per step"},
        {R"({"format":"pelomir-input/1","template":"t","steps":[{"at":1,"jump":1}]})", "steps/0: no action"},
        {R"({"format":"pelomir-input/1","template":"t","steps":[{"at":1,"drag":{"from":"A"}}]})", "steps/0/drag: needs from and to"},
        {R"({"format":"pelomir-input/1","template":"t","steps":[{"at":1,"drag":{"from":"A","to":[1]}}]})", "steps/0/drag/to"},
        {R"({"format":"pelomir-input/1","template":"t","steps":[{"at":1,"hold":{"on":"A","duration":-1}}]})", "steps/0/hold/duration"},
        {R"({"format":"pelomir-input/1","template":"t","steps":[{"at":1,"drag":{"from":"A","to":"B","wait":-0.1}}]})", "steps/0/drag/wait"},
        {R"({"format":"pelomir-input/1","template":"t","steps":[{"at":1,"drag":{"from":"A","to":"B","via":[[1,2],[3]]}}]})", "steps/0/drag/via/1"},
        {R"({"format":"pelomir-input/1","template":"t","steps":[{"at":1,"tilt":[0,0,0]}]})", "steps/0/tilt: has no direction"},
        {R"({"format":"pelomir-input/1","template":"t","steps":[{"at":1,"brightness":2}]})", "steps/0/brightness"},
        {R"({"format":"pelomir-input/1","template":"t","steps":[{"at":1,"key":"home"}]})", "steps/0/key"},
        {R"({"format":"pelomir-input/1","template":"t","steps":[{"at":1,"expect":"win"}]})", "steps/0/expect"},
        {R"({"format":"pelomir-input/1","template":"t","steps":[{"at":1,"swipe":{"from":[0,0],"to":[1,1]},"offset":[1,1]}]})", "steps/0/offset"},
        // Times that would keep a replay stepping frames for ever.
        {R"({"format":"pelomir-input/1","template":"t","steps":[{"at":1e30,"tap":[1,2]}]})", "steps/0/at: more than 3600 s"},
        {R"({"format":"pelomir-input/1","template":"t","steps":[{"at":1e39,"tap":[1,2]}]})", "steps/0/at: number out of range"},
        {R"({"format":"pelomir-input/1","template":"t","steps":[{"at":0,"hold":{"on":"A","duration":3601}}]})", "steps/0/hold/duration: more than 3600 s"},
        {R"({"format":"pelomir-input/1","template":"t","steps":[{"at":0,"tap":[1e39,2]}]})", "steps/0/tap: number out of range"},
    };
    for (auto& c : cases) {
        auto r = InputScript::Parse(json::parse(c.doc), "bad.json");
        // An accepted script has no error to look at, so the test stops here and prints the
        // document.
        ASSERT_FALSE(r.ok()) << c.doc;
        EXPECT_NE(r.error().find(std::string("bad.json: ") + c.mentions), std::string::npos) << r.error();
    }
}

TEST_F(InputScriptTest, TapHappensOnTheFirstFrameAtOrAfterItsTime) {
    // The offset is added to the object's position: Box at (100, 1000) with [5, 0] is pressed at
    // (105, 1000). At 60 frames a second, 0.5 s falls on a frame, so the press needs no rounding
    // up.
    auto r = Play(R"([{"at":0.5,"tap":"Canvas/Box","offset":[5,0]}])");
    EXPECT_TRUE(r.passed) << r.message;
    auto began = Of(TouchPhase::Began), ended = Of(TouchPhase::Ended);
    ASSERT_EQ(began.size(), 1u);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_NEAR(began[0].t, 0.5, 1e-6);
    EXPECT_EQ(began[0].pos, (Vec2{105, 1000}));
    EXPECT_EQ(began[0].finger, 0) << "the first finger, like the mouse";
    EXPECT_NEAR(ended[0].t - began[0].t, 1.0 / 60, 1e-6) << "up on the next frame";
}

// Thousands of gestures at once: each gets the lowest free finger, fingers come back as
// their gestures end, and the replay's work grows with the script, not faster.
TEST_F(InputScriptTest, ManyOverlappingGesturesEachGetTheLowestFreeFinger) {
    constexpr int N = 20000;
    json steps = json::array();
    // The JSON library turns a braced list into an object when each element is a pair that starts
    // with a string, and into an array otherwise; json::array states the position's type outright.
    for (int i = 0; i < N; ++i) steps.push_back({{"at", 0}, {"hold", {{"on", json::array({1, 2})}, {"duration", 0.5}}}});
    // The holds end at 0.5 s, so by 1 s their fingers are free again.
    steps.push_back({{"at", 1}, {"tap", json::array({3, 4})}});
    auto r = Play(steps.dump());
    EXPECT_TRUE(r.passed) << r.message;
    auto began = Of(TouchPhase::Began);
    ASSERT_EQ(began.size(), static_cast<size_t>(N + 1));
    std::vector<bool> used(N, false);
    // N presses with numbers from 0 to N - 1 and none repeated mean that each of those fingers was
    // used exactly once. The range check has to come first, because the number then indexes the
    // vector.
    for (int i = 0; i < N; ++i) {
        ASSERT_TRUE(began[i].finger >= 0 && began[i].finger < N) << began[i].finger;
        EXPECT_FALSE(used[began[i].finger]) << "finger " << began[i].finger << " twice";
        used[began[i].finger] = true;
    }
    EXPECT_EQ(began.back().finger, 0) << "every hold ended: the tap gets the first finger again";
}

TEST_F(InputScriptTest, DragMovesAlongAndLiftsAtTheTarget) {
    // The root's own name may lead the path.
    auto r = Play(R"([{"at":0,"drag":{"from":"Level/Canvas/Box","to":"Canvas/Target","duration":0.5}},
                      {"at":0.2,"tap":[10,10]}])");
    EXPECT_TRUE(r.passed) << r.message;
    auto moved = Of(TouchPhase::Moved);
    std::vector<Seen> dragMoves;
    // The tap runs during the drag on finger 1, so the drag's moves are picked out by finger 0.
    for (auto& m : moved)
        if (m.finger == 0) dragMoves.push_back(m);
    // A drag of 0.5 s spans 30 frames; 29 leaves room for one fewer. The check must stop the test,
    // since an entry of the list is read next.
    ASSERT_GE(dragMoves.size(), 29u);
    // Entry 14 is the fifteenth move, 15/60 = 0.25 s into the drag, where x is 100 + 250 = 350.
    EXPECT_NEAR(dragMoves[14].pos.x, 100 + 500 * 0.5f, 1.0f) << "halfway at half time";
    auto ended = Of(TouchPhase::Ended);
    ASSERT_EQ(ended.size(), 2u);
    // Ended touches are listed in time order, so the short tap at 0.2 s comes before the drag that
    // lasts until 0.5 s.
    EXPECT_EQ(ended[0].finger, 1) << "the tap during the drag used a second finger";
    EXPECT_EQ(ended[1].pos, (Vec2{600, 200}));
}

TEST_F(InputScriptTest, ADragThatWaitsRestsWhereItWentDownFirst) {
    auto r = Play(R"([{"at":0,"drag":{"from":"Canvas/Box","to":"Canvas/Target","duration":0.5,"wait":0.25}}])");
    EXPECT_TRUE(r.passed) << r.message;
    auto ended = Of(TouchPhase::Ended);
    ASSERT_EQ(ended.size(), 1u);
    // The wait comes on top of the duration: 0.25 + 0.5 = 0.75 s to reach the target, and the
    // finger lifts one frame later.
    EXPECT_NEAR(ended[0].t, 0.75 + 1.0 / 60, 1e-6);
    EXPECT_EQ(ended[0].pos, (Vec2{600, 200}));
    for (auto& s : seen) {
        // The small margin leaves out the frame at 0.25 s itself, where the wait is just over.
        if (s.t < 0.25 - 1e-6) {
            EXPECT_EQ(s.pos, (Vec2{100, 1000})) << "at " << s.t;
        }
    }
}

TEST_F(InputScriptTest, ADragViaPointsPassesEachOfThemWithoutLifting) {
    // Box (100, 1000) -> (300, 1000) -> (100, 1000) -> Target (600, 200): 200 + 200 + ~943 px.
    auto r = Play(R"([{"at":0,"drag":{"from":"Canvas/Box","via":[[300,1000],"Canvas/Box"],"to":"Canvas/Target","duration":1.0}}])");
    EXPECT_TRUE(r.passed) << r.message;
    EXPECT_EQ(Of(TouchPhase::Began).size(), 1u);
    auto ended = Of(TouchPhase::Ended);
    ASSERT_EQ(ended.size(), 1u) << "one finger, lifted once";
    EXPECT_EQ(ended[0].pos, (Vec2{600, 200}));
    float furthestRight = 0;
    bool backAtTheStart = false;
    for (auto& m : Of(TouchPhase::Moved)) {
        // Before 0.3 s the finger is still on its way to the first point and back, so the largest
        // x is the turning point and not part of the last leg.
        if (m.t < 0.3) furthestRight = std::max(furthestRight, m.pos.x);
        // The lower time limit keeps the start of the drag out, when the finger is near the box as
        // well.
        if (m.t > 0.2 && m.t < 0.35 && m.pos.x < 130 && m.pos.y > 990) backAtTheStart = true;
        EXPECT_LE(m.pos.x, 600.5f);
    }
    // The finger covers about 22 px per frame, so the nearest frame can miss the turning point by
    // some 11 px; the tolerance of 12 allows for that.
    EXPECT_NEAR(furthestRight, 300, 12) << "turned at the first point";
    EXPECT_TRUE(backAtTheStart) << "came back through the second";
}

TEST_F(InputScriptTest, TwoFingerTurnIsSeenByTheRecogniser) {
    GestureTracker tracker;
    in.Updated().Connect([&] { tracker.Update(in.Touches(), w.GetTime().UnscaledTime()); }).Release();
    float total = 0, scale = 1;
    // Each notice overwrites the last, so after the replay the totals of the final movement
    // remain.
    tracker.TwoFingerMoved().Connect([&](const TwoFingerInfo& i) {
        total = i.rotationTotal;
        scale = i.scaleTotal;
    }).Release();
    auto r = Play(R"([{"at":0.1,"twoFinger":{"centre":"Canvas/Lock","rotate":90,"pinch":1.5,"duration":1.0}}])");
    EXPECT_TRUE(r.passed) << r.message;
    // The script's angle is in degrees and the tracker's in radians, with the same sign: 90
    // becomes PI / 2.
    EXPECT_NEAR(total, PI / 2, 1e-3);
    EXPECT_NEAR(scale, 1.5f, 1e-3);
}

TEST_F(InputScriptTest, SensorsAndTheBackKey) {
    Sensors& s = in.GetSensors();
    int backs = 0;
    in.BackKey().Connect([&] { ++backs; }).Release();
    std::vector<float> xs;
    // One sample per frame, so an index into the list is a time: entry 10 lies about 0.17 s in,
    // well inside the 0.5 s tilt.
    in.Updated().Connect([&] { xs.push_back(s.Acceleration().x); }).Release();
    auto r = Play(R"([{"at":0,"tilt":[0.6,0,-0.8],"duration":0.5},{"at":1.0,"flip":true},
                      {"at":1.1,"brightness":0.1},{"at":1.2,"key":"back"},{"at":1.3,"shake":0.6}])");
    EXPECT_TRUE(r.passed) << r.message;
    EXPECT_NEAR(xs.at(10), 0.6f, 1e-4f);
    EXPECT_TRUE(s.FaceDown());
    EXPECT_NEAR(*s.Brightness(), 0.1f, 0.004f);
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(s.Snapshot().shaking);
}

TEST_F(InputScriptTest, ATurnGoesSteadilyTheShortWayAndStaysTurned) {
    Sensors& s = in.GetSensors();
    // From -20 the short way to 150 is 170 degrees upwards through 0, so half a second of the
    // one-second turn brings it to -20 + 85 = 65.
    s.SetYaw(-20);
    std::vector<float> yaws;
    in.Updated().Connect([&] { yaws.push_back(s.Yaw()); }).Release();
    auto r = Play(R"([{"at":0,"turn":150,"duration":1},{"at":1.5,"turn":-170,"duration":0.5}])");
    EXPECT_TRUE(r.passed) << r.message;
    EXPECT_NEAR(yaws.at(30), 65, 2) << "half way from -20 to 150";
    // Entry 80 lies at about 1.3 s, between the end of the first turn and the start of the second
    // at 1.5 s.
    EXPECT_NEAR(yaws.at(80), 150, 1e-3) << "left where it went";
    // From 150 to -170 the short way is 40 degrees through 180, so the middle is 170. The long way
    // down through 0 would read -10 here.
    EXPECT_NEAR(yaws.at(105), 170, 2) << "on through 180, not back through 0";
    // The final angle is wrapped: 150 + 40 = 190 is reported as -170.
    EXPECT_NEAR(s.Yaw(), -170, 1e-3);
}

TEST_F(InputScriptTest, ExpectComparesTheOutcome) {
    // A "level" that is cleared by a press on the box and marked wrong by one elsewhere.
    in.Updated().Connect([this] {
        // Between cases the player is gone while the world still steps, so touches from those
        // frames must not be judged.
        for (auto& t : in.Touches())
            if (t.phase == TouchPhase::Began && player) {
                if (Vec2::Distance(t.position, {100, 1000}) < 50)
                    player->NoteClear();
                else
                    player->NoteWrong();
            }
    }).Release();
    // The report is checked for success as well as failure. In the last case the tap cannot find
    // its object, and the report names that step and its time, not the later expect step.
    struct Case {
        const char* steps;
        bool passes;
        const char* mentions;
    } cases[] = {
        {R"([{"at":0.5,"tap":"Canvas/Box"},{"at":1,"expect":"clear"}])", true, "clear as expected"},
        {R"([{"at":0.5,"tap":[500,500]},{"at":1,"expect":"wrong"}])", true, "wrong as expected"},
        {R"([{"at":1,"expect":"nothing"}])", true, "nothing as expected"},
        {R"([{"at":0.5,"tap":[500,500]},{"at":1,"expect":"clear"}])", false,
         "test.json: steps/1 (expect) at 1.00 s: expected clear, the level reported wrong"},
        {R"([{"at":0.25,"tap":"Canvas/Nowhere"},{"at":1,"expect":"clear"}])", false,
         "steps/0 (tap) at 0.25 s: no object 'Canvas/Nowhere'"},
    };
    for (auto& c : cases) {
        seen.clear();
        auto r = Play(c.steps);
        EXPECT_EQ(r.passed, c.passes) << c.steps << ": " << r.message;
        EXPECT_NE(r.message.find(c.mentions), std::string::npos) << r.message;
        // No finger may stay pressed after a replay: either there is no touch left, or the first
        // one is in its closing phase.
        EXPECT_EQ(in.TouchCount() == 0 || in.GetTouch(0).phase == TouchPhase::Canceled || in.GetTouch(0).phase == TouchPhase::Ended, true);
        // Drops the player first and then steps the world, so that closing touches disappear
        // before the next case begins and the level's handler ignores them.
        player.reset();
        w.Step(3);
    }
}

TEST_F(InputScriptTest, StartInstantiatesTheTemplate) {
    TempDir dir;
    Content::Current().SetRoot(dir.Path());
    std::filesystem::create_directories(dir / "templates");
    // The unnamed stream is destroyed at the end of this statement, which writes and closes the
    // file before the player loads it.
    std::ofstream(dir / "templates/door.json") << R"({"format":"pelomir-template/1","root":{"name":"Door",
        "transform":{"position":[300,300,0]},"children":[{"name":"Knob","transform":{"position":[10,0,0]}}]}})";
    auto s = InputScript::Parse(json::parse(R"({"format":"pelomir-input/1","template":"templates/door",
        "steps":[{"at":0,"tap":"Knob"}]})"), "door.solution.json");
    ASSERT_TRUE(s.ok()) << s.error();
    player = std::make_unique<InputScriptPlayer>(std::move(*s), AtTransform);
    // Unlike StartWith, Start creates the scene from the script's template under the content root,
    // so the root must be set and the file written by now.
    ASSERT_TRUE(player->Start().ok());
    auto r = player->RunHeadless();
    EXPECT_TRUE(r.passed) << r.message;
    ASSERT_FALSE(Of(TouchPhase::Began).empty());
    // The knob's position is relative to the door: 300 + 10 = 310 across and 300 down.
    EXPECT_EQ(Of(TouchPhase::Began)[0].pos, (Vec2{310, 300}));

    // Parsing does not look for the template, so this script is accepted. The failure appears in
    // Start, and the report carries the template's name.
    auto missing = InputScript::Parse(json::parse(R"({"format":"pelomir-input/1","template":"templates/none","steps":[]})"), "m.json");
    InputScriptPlayer p2(std::move(*missing), AtTransform);
    EXPECT_FALSE(p2.Start().ok());
    EXPECT_FALSE(p2.Report().passed);
    EXPECT_NE(p2.Report().message.find("templates/none"), std::string::npos);
}

TEST_F(InputScriptTest, ContentCheckReadsScripts) {
    TempDir dir;
    Content::Current().SetRoot(dir.Path());
    std::filesystem::create_directories(dir / "templates");
    std::ofstream(dir / "templates/door.json") << R"({"format":"pelomir-template/1","root":{"name":"Door"}})";
    // The content check is found by its format string, so the types must be registered before the
    // lookup.
    RegisterInputTypes(TypeRegistry::Global());
    const auto* checks = TypeRegistry::Global().FindContentChecks("pelomir-input/1");
    ASSERT_NE(checks, nullptr);
    // Gathers the problems from the checks registered for the format. The name is passed without
    // its ending, and the messages add .json to it.
    auto run = [&](const char* doc) {
        std::vector<std::string> all;
        for (auto& c : *checks)
            for (auto& p : c("levels/door.solution", json::parse(doc))) all.push_back(p);
        return all;
    };
    EXPECT_TRUE(run(R"({"format":"pelomir-input/1","template":"templates/door","steps":[{"at":0,"tap":"Door"}]})").empty());
    // The steps are valid here, so the single problem comes from looking up the template and not
    // from parsing.
    auto missing = run(R"({"format":"pelomir-input/1","template":"templates/gone","steps":[]})");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0], "levels/door.solution.json: template: no template 'templates/gone'");
    auto bad = run(R"({"format":"pelomir-input/1","template":"templates/door","steps":[{"at":0}]})");
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_NE(bad[0].find("levels/door.solution.json: steps/0: no action"), std::string::npos) << bad[0];
}
