/*
 * Handlers are registered with a test world's loop and record what they see as frames are stepped
 * by hand. Within a frame the phase decides first and the order value second; the moment of
 * registration does not override either. Time scaling, fixed steps and a throwing handler are
 * checked the same way, without real waiting.
 */
#include <gtest/gtest.h>

#include "platform/time/FrameLoop.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;
using pelomir::testing::TestWorld;

TEST(FrameLoop, PhasesRunInOrderAndHandlersByOrderValue) {
    TestWorld w;
    std::vector<std::string> seen;
    auto& loop = w.Loop();
    loop.Add(Phase::Render, [&](const Tick&) { seen.push_back("render"); }).Release();
    loop.Add(Phase::Tweens, [&](const Tick&) { seen.push_back("tweens"); }).Release();
    // Order 10 puts this handler behind the next one, which uses the default order although it is
    // added later.
    loop.Add(Phase::Input, [&](const Tick&) { seen.push_back("input-late"); }, 10).Release();
    loop.Add(Phase::Input, [&](const Tick&) { seen.push_back("input"); }).Release();
    // This connection is kept instead of released so that it can be disconnected later, leaving
    // four of the five handlers.
    auto id = loop.Add(Phase::Physics, [&](const Tick&) { seen.push_back("physics"); });
    w.Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"input", "input-late", "tweens", "physics", "render"}));
    id.Disconnect();
    seen.clear();
    w.Step();
    EXPECT_EQ(seen.size(), 4u);
}

TEST(FrameLoop, HandlerAddedAheadOfTheRunningOneWaitsForTheNextFrame) {
    TestWorld w;
    std::vector<std::string> seen;
    Connection early;
    Connection a = w.Loop().Add(Phase::Update, [&](const Tick&) {
        seen.push_back("a");
        // At -10 the new handler belongs before the one now running, whose turn in this frame has
        // passed. It first runs in the next frame, ahead of "a".
        if (!early.Connected()) early = w.Loop().Add(Phase::Update, [&](const Tick&) { seen.push_back("early"); }, -10);
    });
    w.Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"a"}));
    w.Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "early", "a"}));
}

TEST(FrameLoop, TimeScalesAndCountsFrames) {
    TestWorld w;
    w.GetTime().SetTimeScale(0.5f);
    // Sixty frames of 1/60 s make 1.0 s unscaled and 0.5 s at half scale.
    w.Step(60);
    EXPECT_EQ(w.GetTime().FrameCount(), 60u);
    EXPECT_NEAR(w.GetTime().TimeSinceStart(), 0.5, 1e-4);
    EXPECT_NEAR(w.GetTime().UnscaledTime(), 1.0, 1e-4);
    EXPECT_NEAR(w.GetTime().RealtimeSinceStartup(), 1.0, 1e-4);
}

TEST(FrameLoop, FixedStepperLandsOnWholeSteps) {
    FixedStepper s(0.02f);
    int total = 0;
    // A frame of about 0.0167 s is shorter than a 0.02 s step, so the remainder must carry over
    // between calls.
    for (int i = 0; i < 60; ++i) total += s.Steps(1.0f / 60.0f);
    EXPECT_EQ(total, 50);  // one second of 60 Hz frames is exactly 50 physics steps
    // Ten seconds would be 500 steps; the cap returns 5.
    EXPECT_EQ(s.Steps(10.0f), 5);  // a long stall is capped, not replayed
}

TEST(FrameLoop, ThrowingPhaseHandlerIsLoggedAndFrameContinues) {
    TestWorld w;
    bool rendered = false;
    w.Loop().Add(Phase::Update, [](const Tick&) { throw std::runtime_error("phase boom"); }).Release();
    w.Loop().Add(Phase::Render, [&](const Tick&) { rendered = true; }).Release();
    w.Step();
    EXPECT_TRUE(rendered);
    EXPECT_TRUE(w.Log().Contains("phase boom", LogLevel::Error));
}
