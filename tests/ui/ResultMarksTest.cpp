// The result marks: a correct mark that leads to one level clear, pooled wrong marks.
#include <gtest/gtest.h>

#include "IngameFixture.h"
#include "engine/InGameEventsHandler.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/ingame/InGameResultUiController.h"

namespace pelomir::testing {
namespace {
using namespace platform;
using Result = InGameEventsHandler::LevelResult;

struct ResultMarks : IngameWorld {
    SceneObject* canvas = nullptr;
    InGameResultUiController* ui = nullptr;
    int clears = 0;
    // Counts clear events from construction on, so a test can tell a clear that never came from
    // one that came twice.
    rx::Disposable clearSub =
        InGameEventsHandler::OnLevelClear().AsObservable().Subscribe([this](const rx::Unit&) { ++clears; });

    ResultMarks() {
        canvas = &world->Create("Canvas");
        canvas->AddComponent<RectTransform>().SetRect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        canvas->AddComponent<Canvas>();
        SceneObject& full = world->Create("Result", canvas);
        full.AddComponent<RectTransform>().SetRect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        auto& image = full.AddComponent<Image>();
        // The image starts transparent and lets taps through, so finding RaycastTarget true later
        // shows that the report switched it on.
        image.Tint = {0, 0, 0, 0};
        image.RaycastTarget = false;
        ui = &full.AddComponent<InGameResultUiController>();
        ui->CorrectMark = {"templates/ingame/mark_correct"};
        ui->ErrorMark = {"templates/ingame/mark_wrong"};
        ui->img = &image;
        world->Step();
        // Drops whatever sounded during setup, so a test compares only the sounds its own reports
        // caused.
        TakeSounds();
    }
    void Report(bool clear, Vec3 at) { InGameEventsHandler::OnShowLevelResult().OnNext(Result{at, clear}); }
    // Idle marks stay children of the controller's object but inactive, so both the name and the
    // active flag are needed to count what the player sees.
    std::vector<SceneObject*> ActiveMarks(const char* name) {
        std::vector<SceneObject*> out;
        for (auto* c : ui->Owner().Children())
            if (c->Name() == name && c->ActiveSelf()) out.push_back(c);
        return out;
    }
};

TEST_F(ResultMarks, ASolvedLevelShowsTheTickThenClearsOnceAfterASecond) {
    Report(true, {200, 300, 0});
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"sound/correct"});
    EXPECT_TRUE(ui->img->RaycastTarget) << "taps on the solved level are swallowed";
    ASSERT_NE(ui->CorrectMarkObject(), nullptr);
    EXPECT_EQ(ui->CorrectMarkObject()->GetTransform().Position(), (Vec3{200, 300, 0}));
    world->StepSeconds(0.9);
    EXPECT_EQ(clears, 0);
    // A timer or a sensor reporting the win again changes nothing.
    Report(true, {10, 10, 0});
    // This reaches 1.1 s after the first report and 0.2 s after the second. Had the second report
    // restarted the wait, the clear would be due at 1.9 s and the count here would still be 0. The
    // 2 s that follow run past that point too, so a second clear would show.
    world->StepSeconds(0.2);
    EXPECT_EQ(clears, 1);
    world->StepSeconds(2);
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(ActiveMarks("CorrectMark").size(), 1u);
    EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(ResultMarks, LeavingTheLevelWithinTheSecondNeverClearsIt) {
    Report(true, {0, 0, 0});
    world->StepSeconds(0.5);
    ui->Owner().Destroy();
    world->StepSeconds(2);
    EXPECT_EQ(clears, 0);
}

TEST_F(ResultMarks, WrongMovesShowTogetherAndTheirMarksAreReused) {
    Report(false, {100, 100, 0});
    // The second report comes while the first mark is still up, so the pool has nothing idle to
    // give and a second object is needed. About 1.2 s later both have gone back to it.
    world->StepSeconds(0.3);
    Report(false, {500, 100, 0});
    EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"sound/wrong", "sound/wrong"}));
    world->Step();
    EXPECT_EQ(ActiveMarks("WrongMark").size(), 2u);
    world->StepSeconds(1.2);
    EXPECT_TRUE(ActiveMarks("WrongMark").empty());
    EXPECT_EQ(ui->PooledErrorMarks(), 2u);
    // The oldest idle mark comes back, drawn on top, where the new move was.
    Report(false, {360, 640, 0});
    // The position is read only once the mark has stopped moving. Two children mean that no third
    // mark was made, and being last among them puts the reused mark on top.
    world->StepSeconds(0.5);  // past the shake
    EXPECT_EQ(ui->Owner().Children().size(), 2u);
    auto shown = ActiveMarks("WrongMark");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], ui->Owner().Children().back());
    EXPECT_NEAR(shown[0]->GetTransform().Position().x, 360, 0.01);
    EXPECT_EQ(ui->PooledErrorMarks(), 1u);
    EXPECT_EQ(clears, 0);
}

}  // namespace
}  // namespace pelomir::testing
