// Panels that open by themselves take turns: by turn, one at a time, the next after the
// one before has closed (its closing motion included), none lost, none shown twice.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "PanelFixture.h"
#include "ui/PanelAnimationController.h"
#include "ui/PanelQueue.h"

namespace pelomir {
namespace {

using platform::Json;
using platform::SceneObject;

// Panels with a real closing motion and openers that keep count. A test asks for turns, steps the
// world so that the queue acts, and closes panels by their controller; the queue has to notice by
// itself that a panel has gone.
struct Queue : testing::PanelWorld {
    std::map<std::string, int> opened;  // opener calls per panel

    // A panel that fades out over `closing` seconds when closed, starting hidden.
    SceneObject& Panel(const std::string& name, double closing = 0.25) {
        // With no delay given and no other motion, `closing` is the whole closing time.
        Json fade = {{"canvasGroup", {{"ref", ".#CanvasGroup"}}}, {"endDuration", closing}};
        Json doc = {{"name", name},
                    {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}}},
                    {"components",
                     {{{"type", "Canvas"}},
                      {{"type", "CanvasGroup"}},
                      {{"type", "PanelAnimationController"}, {"fields", {{"canvasGroupAnimations", {fade}}}}}}}};
        SceneObject* p = MakeJson(doc);
        EXPECT_NE(p, nullptr);
        // From here on the panel is shown by its opener, or by a test that plays the player's
        // part.
        p->SetActive(false);
        return *p;
    }
    void Ask(SceneObject& panel, PanelTurn turn, bool wants = true) {
        // A Ref and not a pointer: the panel may be destroyed while its request still waits, and
        // the opener tests for that. The name is copied for the same reason.
        platform::Ref<SceneObject> ref(&panel);
        std::string name = panel.Name();
        PanelQueue::Request(panel, turn, [this, ref, name, wants] {
            // Counted before the refusal below, so a call that shows nothing is counted too.
            ++opened[name];
            // False tells the queue that nothing was opened, and the turn passes to the next
            // request.
            if (!wants || !ref) return false;
            ref->SetActive(true);
            return true;
        });
    }
    static void Close(SceneObject& panel) {
        platform::Ref<SceneObject> ref(&panel);
        // The panel stays active until its motion has ended, and this is what holds the next one
        // back.
        panel.GetComponent<PanelAnimationController>()->Close([ref] {
            if (ref) ref->SetActive(false);
        });
    }
    // The names of the panels on screen.
    static std::string Up(std::initializer_list<SceneObject*> panels) {
        // Two panels up together would read "notice+signin", so comparing with a single name also
        // proves that no other is showing.
        std::string s;
        for (auto* p : panels)
            if (p->ActiveSelf()) s += (s.empty() ? "" : "+") + p->Name();
        return s;
    }
};

TEST_F(Queue, OneAtATimeByTurnEachAfterThePreviousHasClosed) {
    auto& start = Panel("start");
    auto& signin = Panel("signin");
    auto& notice = Panel("notice", 0.5);
    // Asked in the wrong order within one frame: taken by turn.
    Ask(start, PanelTurn::Start);
    Ask(signin, PanelTurn::SignIn);
    Ask(notice, PanelTurn::Announcement);
    // Requests are only gathered when made and served on a step; this is why the last one asked
    // can still come first.
    world.Step();
    EXPECT_EQ(Up({&start, &signin, &notice}), "notice");
    EXPECT_EQ(PanelQueue::Showing(), &notice);
    EXPECT_EQ(PanelQueue::WaitingCount(), 2u);

    Close(notice);
    // 0.4 of the notice's 0.5 seconds: still closing. The further 0.2 makes 0.6, past its end.
    world.StepSeconds(0.4);
    EXPECT_EQ(Up({&start, &signin, &notice}), "notice") << "the next waits for the closing motion";
    world.StepSeconds(0.2);
    EXPECT_EQ(Up({&start, &signin, &notice}), "signin");

    Close(signin);
    world.StepSeconds(0.3);
    EXPECT_EQ(Up({&start, &signin, &notice}), "start");
    Close(start);
    world.StepSeconds(0.3);
    EXPECT_EQ(Up({&start, &signin, &notice}), "");
    EXPECT_EQ(PanelQueue::Showing(), nullptr);
    EXPECT_EQ(opened, (std::map<std::string, int>{{"notice", 1}, {"signin", 1}, {"start", 1}}));

    // A later request with nothing on screen opens at once.
    Ask(signin, PanelTurn::SignIn);
    world.Step();
    EXPECT_EQ(Up({&start, &signin, &notice}), "signin");
}

TEST_F(Queue, APanelAskedTwiceIsShownOnce) {
    auto& a = Panel("a");
    auto& b = Panel("b");
    Ask(a, PanelTurn::Announcement);
    Ask(b, PanelTurn::SignIn);
    Ask(b, PanelTurn::SignIn);  // waiting already
    world.Step();
    Ask(a, PanelTurn::Announcement);  // on screen already
    world.Step();
    // Only b waits, and once: its second request was dropped, and so was the one for a, which is
    // on screen.
    EXPECT_EQ(PanelQueue::WaitingCount(), 1u);
    Close(a);
    world.StepSeconds(0.3);
    Close(b);
    world.StepSeconds(0.3);
    EXPECT_EQ(Up({&a, &b}), "") << "nothing came back a second time";
    EXPECT_EQ(opened, (std::map<std::string, int>{{"a", 1}, {"b", 1}}));
}

TEST_F(Queue, PanelsThatCannotOrNeedNotOpenLetTheNextCome) {
    struct Case {
        const char* what;
        bool secondWants;  // the second's opener still wants it seen
        // The fixture is passed in because the lambdas capture nothing.
        std::function<void(Queue&, SceneObject& first, SceneObject& second)> act;
        const char* up;  // on screen after the act
    };
    const Case cases[] = {
        {"the one on screen destroyed (its screen was left)", true,
         [](Queue& q, SceneObject& first, SceneObject&) {
             first.Destroy();
             // Nobody closed the panel, so the queue must see for itself that it is gone.
             q.world.Step(2);
         },
         "second"},
        {"the one on screen switched off without an answer", true,
         [](Queue& q, SceneObject& first, SceneObject&) {
             first.SetActive(false);
             q.world.Step();
         },
         "second"},
        {"the one waiting destroyed: the third comes after the first", true,
         [](Queue& q, SceneObject& first, SceneObject& second) {
             second.Destroy();
             Close(first);
             q.world.StepSeconds(0.3);
         },
         "third"},
        {"the one waiting no longer wants to be seen", false,
         [](Queue& q, SceneObject& first, SceneObject&) {
             Close(first);
             q.world.StepSeconds(0.3);
             // Asked once, refused, and not asked again.
             EXPECT_EQ(q.opened["second"], 1);
         },
         "third"},
        {"the one waiting opened by the player's button: it counts as its turn", true,
         [](Queue& q, SceneObject& first, SceneObject& second) {
             // Switched on behind the queue's back while the first panel is still up.
             second.SetActive(true);
             Close(first);
             q.world.StepSeconds(0.3);
             // count() does not insert a missing name, as the index operator would.
             EXPECT_EQ(q.opened.count("second"), 0u) << "not opened a second time";
             EXPECT_EQ(PanelQueue::Showing(), &second);
         },
         "second"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases reuse the same three names, so old counts would leak into the next.
        opened.clear();
        // Refs, since a case may destroy a panel that the checks below still look at.
        std::vector<platform::Ref<SceneObject>> panels{&Panel("first"), &Panel("second"), &Panel("third")};
        Ask(*panels[0], PanelTurn::Announcement);
        world.Step();
        // These two ask while the first is up.
        Ask(*panels[1], PanelTurn::SignIn, c.secondWants);
        Ask(*panels[2], PanelTurn::Start);
        ASSERT_EQ(PanelQueue::Showing(), panels[0].Get());
        c.act(*this, *panels[0], *panels[1]);
        std::string up;
        // A destroyed panel can linger until its destruction is carried out, so those on their way
        // out are passed over.
        for (auto& p : panels)
            if (p && !p->IsDestroying() && p->ActiveSelf()) up += (up.empty() ? "" : "+") + p->Name();
        EXPECT_EQ(up, c.up);
        for (auto& p : panels)
            if (p && !p->IsDestroying()) p->Destroy();
        // The queue is shared by all the cases, so it has to be empty again before the next one
        // starts.
        world.Step(2);
        EXPECT_EQ(PanelQueue::WaitingCount(), 0u);
        EXPECT_EQ(PanelQueue::Showing(), nullptr);
    }
}

}  // namespace
}  // namespace pelomir
