/*
 * Checks how Input turns injected touches and SDL events into one consistent set of touches per
 * frame. Injected calls and SDL events are fed first, and a world step then makes their touches
 * visible, so the tests alternate feeding with stepping. Mouse, Ctrl key and touch-screen events
 * end up in the same touch list under different finger numbers. Focus changes and the back key are
 * covered as well.
 */
#include "platform/input/Input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "testing/TestWorld.h"

using namespace pelomir::platform;
using pelomir::testing::TestWorld;

namespace {

struct InputTest : ::testing::Test {
    TestWorld w;
    Input& in = Input::Current();
};

// SDL_Event is a union in which motion and button events keep their coordinates in different
// members, hence the branch. The zeroed event also leaves the mouse id at 0, so it counts as a
// real mouse.
SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// SDL marks the key-down events of a held key with a repeat value other than 0.
SDL_Event Key(Uint32 type, SDL_Keycode k, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

}  // namespace

TEST_F(InputTest, PhasesAdvanceOncePerFrame) {
    in.BeginTouch(3, {100, 200});
    EXPECT_EQ(in.TouchCount(), 0) << "injection waits for the next frame";
    w.Step();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 3);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(0).position, (Vec2{100, 200}));

    w.Step();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);

    in.MoveTouch(3, {110, 190});
    w.Step();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    // The delta is measured from the previous frame, (110, 190) - (100, 200), while the start
    // position keeps the point of the press.
    EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{10, -10}));
    EXPECT_EQ(in.GetTouch(0).startPosition, (Vec2{100, 200}));

    in.MoveTouch(3, {110, 190});  // same place: not a move
    w.Step();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{0, 0}));

    in.EndTouch(3);
    w.Step();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch is visible for one frame, so that readers can react to it, and is then
    // removed.
    w.Step();
    EXPECT_EQ(in.TouchCount(), 0);
}

TEST_F(InputTest, PressAndReleaseBetweenFramesKeepsBothPhases) {
    // A quick tap must still be seen going down, then up, then gone.
    in.BeginTouch(0, {5, 5});
    in.MoveTouch(0, {7, 5});
    in.EndTouch(0);
    in.BeginTouch(0, {50, 50});  // second tap of the same finger
    in.EndTouch(0);
    std::vector<TouchPhase> seen;
    std::vector<Vec2> where;
    // Four phases are expected in five frames; in the last one the finger is gone and adds
    // nothing.
    for (int i = 0; i < 5; ++i) {
        w.Step();
        if (const Touch* t = in.FindTouch(0)) {
            seen.push_back(t->phase);
            where.push_back(t->position);
        }
    }
    // All five calls came before a single frame, yet each phase gets its own: the release waits
    // for the frame after the press, and the second press waits for the first release.
    EXPECT_EQ(seen, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began, TouchPhase::Ended}));
    // A move that arrives before the press was shown is folded into it, so the touch begins at (7,
    // 5) and not at (5, 5).
    EXPECT_EQ(where[0], (Vec2{7, 5}));
    EXPECT_EQ(where[2], (Vec2{50, 50}));
}

TEST_F(InputTest, StrayEventsAreIgnored) {
    // Finger 9 never went down, so neither call may create a touch.
    in.MoveTouch(9, {1, 1});
    in.EndTouch(9);
    w.Step();
    EXPECT_EQ(in.TouchCount(), 0);
}

TEST_F(InputTest, MouseIsFingerZeroMappedToCanvas) {
    // The mapping doubles both coordinates, so a press at (10, 20) must appear at (20, 40).
    in.SetScreenToCanvas([](Vec2 p) { return Vec2{p.x * 2, p.y * 2}; });
    in.FeedSdlEvent(Mouse(SDL_MOUSEMOTION, 1, 1));  // hover: no touch
    w.Step();
    EXPECT_EQ(in.TouchCount(), 0);
    in.FeedSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    w.Step();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, Input::MOUSE_FINGER);
    EXPECT_EQ(in.GetTouch(0).position, (Vec2{20, 40}));
    in.FeedSdlEvent(Mouse(SDL_MOUSEMOTION, 15, 20));
    w.Step();
    EXPECT_EQ(in.GetTouch(0).position, (Vec2{30, 40}));
    // The release carries a new position without a motion event before it; the ended touch must
    // take it over, (15, 25) becoming (30, 50).
    in.FeedSdlEvent(Mouse(SDL_MOUSEBUTTONUP, 15, 25));
    w.Step();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(0).position, (Vec2{30, 50}));
}

TEST_F(InputTest, CtrlAddsMirroredSecondFinger) {
    in.FeedSdlEvent(Key(SDL_KEYDOWN, SDLK_LCTRL));
    in.FeedSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 300, 600));
    in.FeedSdlEvent(Mouse(SDL_MOUSEMOTION, 350, 620));
    w.Step();
    ASSERT_EQ(in.TouchCount(), 2);
    EXPECT_EQ(in.FindTouch(0)->position, (Vec2{350, 620}));
    // The second finger mirrors the first about the point of the press: 2 * 300 - 350 = 250 and 2
    // * 600 - 620 = 580.
    EXPECT_EQ(in.FindTouch(1)->position, (Vec2{250, 580}));
    // Letting go of Ctrl lifts the second finger only.
    in.FeedSdlEvent(Key(SDL_KEYUP, SDLK_LCTRL));
    w.Step();
    EXPECT_EQ(in.FindTouch(1)->phase, TouchPhase::Ended);
    EXPECT_NE(in.FindTouch(0)->phase, TouchPhase::Ended);
    // Pressing it again mid-drag adds it opposite the current point.
    in.FeedSdlEvent(Key(SDL_KEYDOWN, SDLK_RCTRL));
    w.Step(2);
    ASSERT_NE(in.FindTouch(1), nullptr);
    // The same place as before, so the centre of the mirroring is still the original press and not
    // the point where Ctrl was pressed again.
    EXPECT_EQ(in.FindTouch(1)->position, (Vec2{250, 580}));
    // Releasing the button lifts both fingers, although Ctrl is still down.
    in.FeedSdlEvent(Mouse(SDL_MOUSEBUTTONUP, 350, 620));
    w.Step();
    EXPECT_EQ(in.FindTouch(0)->phase, TouchPhase::Ended);
    EXPECT_EQ(in.FindTouch(1)->phase, TouchPhase::Ended);
}

TEST_F(InputTest, BackKeyLastsOneFrame) {
    int fired = 0;
    in.BackKey().Connect([&] { ++fired; }).Release();
    in.FeedSdlEvent(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    in.FeedSdlEvent(Key(SDL_KEYDOWN, SDLK_ESCAPE, true));  // auto-repeat is not a second press
    w.Step();
    EXPECT_TRUE(in.BackKeyDown());
    w.Step();
    EXPECT_FALSE(in.BackKeyDown());
    // Counted over both frames: the signal fires once for the press, with nothing for the repeat
    // or for the key's end.
    EXPECT_EQ(fired, 1);
}

TEST_F(InputTest, FocusLossPausesAndCancelsTouches) {
    std::vector<bool> pauses;
    in.PauseChanged().Connect([&](bool p) { pauses.push_back(p); }).Release();
    in.FeedSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    w.Step();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    in.FeedSdlEvent(e);
    // Focus and pause change as soon as the event is fed, whereas the touch is cancelled in the
    // next frame.
    EXPECT_FALSE(in.HasFocus());
    EXPECT_TRUE(in.IsPaused());
    w.Step();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
    // The release outside the window arrives late and is ignored.
    in.FeedSdlEvent(Mouse(SDL_MOUSEBUTTONUP, 10, 10));
    w.Step();
    EXPECT_EQ(in.TouchCount(), 0);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    in.FeedSdlEvent(e);
    // One notice for the loss and one for the return, in that order.
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

TEST_F(InputTest, TouchScreenFingersGetTheirOwnIds) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // SDL gives finger positions as fractions of the window, so a real window of known size is
    // needed; it is found through the id in the event.
    SDL_Window* win = SDL_CreateWindow("t", 0, 0, 360, 640, SDL_WINDOW_HIDDEN);
    ASSERT_NE(win, nullptr) << SDL_GetError();
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.windowID = SDL_GetWindowID(win);
        in.FeedSdlEvent(e);
    };
    finger(SDL_FINGERDOWN, 777, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 778, 0.1f, 0.1f);
    SDL_Event echo = Mouse(SDL_MOUSEBUTTONDOWN, 180, 160);
    // SDL marks mouse events that it makes from touches with this id, which is how the copy is
    // told from a real mouse.
    echo.button.which = SDL_TOUCH_MOUSEID;
    in.FeedSdlEvent(echo);  // SDL's mouse copy of the touch must not add a finger
    w.Step();
    ASSERT_EQ(in.TouchCount(), 2);
    // The fractions are scaled by the window: 0.5 * 360 = 180 and 0.25 * 640 = 160. Numbering
    // starts at 2, since 0 and 1 belong to the mouse and its mirrored finger.
    EXPECT_EQ(in.FindTouch(2)->position, (Vec2{180, 160}));
    EXPECT_NE(in.FindTouch(3), nullptr);
    finger(SDL_FINGERUP, 777, 0.5f, 0.5f);
    w.Step();
    EXPECT_EQ(in.FindTouch(2)->phase, TouchPhase::Ended);
    EXPECT_EQ(in.FindTouch(2)->position, (Vec2{180, 320}));
    // The window goes before the video subsystem that it belongs to.
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
