/*
 * Feeds finger movements through Input frame by frame and checks which gestures GestureTracker and
 * the RotateGesture component report. Each world step raises Input's Updated signal, whose handler
 * passes the current touches and the unscaled time to the tracker; the tracker's own signals then
 * append short words to a list that the tests compare. The two-finger tests also collect the
 * reported rotation, scale and centre.
 */
#include "platform/input/Gestures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/TestWorld.h"

using namespace pelomir::platform;
using pelomir::testing::TestWorld;

namespace {

struct GesturesTest : ::testing::Test {
    TestWorld w;
    Input& in = Input::Current();
    GestureTracker tracker;
    std::vector<std::string> seen;
    GesturesTest() {
        in.Updated().Connect([this] { tracker.Update(in.Touches(), w.GetTime().UnscaledTime()); }).Release();
        tracker.Tapped().Connect([this](Vec2) { seen.push_back("tap"); }).Release();
        tracker.HoldBegan().Connect([this](Vec2) { seen.push_back("hold"); }).Release();
        tracker.HoldEnded().Connect([this](Vec2) { seen.push_back("holdEnd"); }).Release();
        tracker.Swiped().Connect([this](const SwipeInfo& s) {
            // Indexed by the number of the direction, so the words must stay in the order of its
            // enum.
            static const char* names[] = {"left", "right", "up", "down"};
            seen.push_back(std::string("swipe-") + names[static_cast<int>(s.direction)]);
        }).Release();
    }
    // A finger going from `a` to `b` over `seconds`, one move per frame.
    void Stroke(Vec2 a, Vec2 b, float seconds) {
        in.BeginTouch(0, a);
        w.Step();
        // With a DT of 1/60 s, a stroke of 0.2 s gives 12 moves. The press had a frame of its own
        // before them, so the tracker sees the finger at the start point first.
        int frames = static_cast<int>(std::lround(seconds / TestWorld::DT));
        for (int i = 1; i <= frames; ++i) {
            in.MoveTouch(0, a + (b - a) * (static_cast<float>(i) / static_cast<float>(frames)));
            w.Step();
        }
        in.EndTouch(0);
        // The first step reports the finger as ended and the second removes it, so the next stroke
        // starts with no touches.
        w.Step(2);
    }
};

}  // namespace

TEST_F(GesturesTest, SingleFingerGestures) {
    // The cases sit on both sides of the tracker's limits. Swipe left covers about 204 px in 0.3 s
    // and counts, while 300 px in 0.8 s is too slow and 60 px in 0.2 s too short. Small sideways
    // drift does not matter: 200 px across and 40 px down is still a swipe to the right.
    struct Case {
        const char* name;
        Vec2 from, to;
        float seconds;
        std::vector<std::string> expect;
    } cases[] = {
        {"quick tap", {100, 100}, {105, 100}, 0.1f, {"tap"}},
        {"slow press is no tap", {100, 100}, {100, 100}, 0.4f, {}},
        {"held long enough", {100, 100}, {110, 100}, 0.8f, {"hold", "holdEnd"}},
        {"drag away cancels the hold", {100, 100}, {300, 100}, 1.0f, {}},
        {"swipe up", {360, 900}, {360, 300}, 0.2f, {"swipe-up"}},
        {"swipe right", {100, 500}, {300, 540}, 0.2f, {"swipe-right"}},
        {"swipe left", {300, 500}, {100, 460}, 0.3f, {"swipe-left"}},
        {"swipe down", {300, 100}, {320, 400}, 0.2f, {"swipe-down"}},
        {"too short for a swipe", {100, 100}, {160, 100}, 0.2f, {}},
        {"too slow for a swipe", {100, 100}, {400, 100}, 0.8f, {}},
    };
    for (auto& c : cases) {
        seen.clear();
        Stroke(c.from, c.to, c.seconds);
        EXPECT_EQ(seen, c.expect) << c.name;
    }
}

TEST_F(GesturesTest, SecondFingerSpoilsTapButGivesRotateAndPinch) {
    std::vector<TwoFingerInfo> moves;
    int ended = 0;
    tracker.TwoFingerMoved().Connect([&](const TwoFingerInfo& i) { moves.push_back(i); }).Release();
    tracker.TwoFingerEnded().Connect([&](const TwoFingerInfo&) { ++ended; }).Release();
    in.BeginTouch(0, {300, 600});
    in.BeginTouch(1, {400, 600});
    w.Step();
    // Turn the pair a quarter turn counter-clockwise on screen (y is down) and spread it.
    for (int i = 1; i <= 10; ++i) {
        // Step i stands at 9 * i degrees with a radius of 50 + 5 * i. The last step has the
        // fingers at (350, 700) and (350, 500), 200 px apart instead of 100, hence a scale of 2
        // about an unmoved centre.
        float a = 0.5f * PI * static_cast<float>(i) / 10.0f, r = 50.0f * (1.0f + static_cast<float>(i) / 10.0f);
        in.MoveTouch(0, {350 - r * std::cos(a), 600 + r * std::sin(a)});
        in.MoveTouch(1, {350 + r * std::cos(a), 600 - r * std::sin(a)});
        w.Step();
    }
    in.EndTouch(0);
    in.EndTouch(1);
    w.Step(2);
    // One notice for each of the ten steps with movement; the frame in which the fingers went down
    // gives none.
    ASSERT_EQ(moves.size(), 10u);
    EXPECT_NEAR(moves.back().rotationTotal, PI / 2, 1e-3);
    EXPECT_NEAR(moves[0].rotationStep, PI / 20, 1e-3);
    EXPECT_NEAR(moves.back().scaleTotal, 2.0f, 1e-3);
    EXPECT_NEAR(moves.back().centre.x, 350, 1e-3);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(seen.empty()) << "no tap or swipe from a two-finger gesture";
}

TEST_F(GesturesTest, RotateComponentFollowsInputWhileEnabled) {
    auto& o = w.Create("Lock");
    auto& rot = o.AddComponent<RotateGesture>();
    int notices = 0;
    rot.OnRotate.Connect([&](const TwoFingerInfo&) { ++notices; }).Release();
    in.BeginTouch(0, {300, 600});
    in.BeginTouch(1, {400, 600});
    w.Step();
    in.MoveTouch(1, {350, 550});  // quarter turn counter-clockwise about finger 0... by 45 degrees
    w.Step();
    // Seen from finger 0, finger 1 went from (100, 0) to (50, -50), which is 45 degrees
    // counter-clockwise with y down.
    EXPECT_NEAR(rot.LastRotationStep(), PI / 4, 1e-4);
    EXPECT_EQ(notices, 1);
    o.SetActive(false);
    // This would be another 45 degrees, so an unchanged count shows that the inactive object's
    // component did not react.
    in.MoveTouch(1, {300, 500});
    w.Step();
    EXPECT_EQ(notices, 1) << "disabled recognisers hear nothing";
}
