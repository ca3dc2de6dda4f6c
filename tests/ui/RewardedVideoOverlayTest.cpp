/*
 * Plays rewarded adverts through the desktop overlay and checks that the count on the screen rises
 * only for a video watched to its end. SetUp starts the desktop platform on a temporary folder,
 * finds the overlay's view among the world's roots and builds the example screen. Watch then taps
 * through one advert, with Settle passing work between the SDK and the world.
 */
#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "platform/adview/DesktopSdkView.h"
#include <fstream>

#include "platform/core/World.h"
#include "support/TempDir.h"

namespace pelomir {
namespace {

// The example screen's rewarded-video button, played as a player would, on the
// platform the program starts (nothing else starts the SDK): a tap on the button, the
// desktop advert overlay, its own close or skip button.
struct ExampleThroughOverlay : ::testing::Test {
    testing::TempDir folder;  // outlives the world
    std::filesystem::path dir = folder.Path();
    testing::TestWorld world;
    platform::SceneObject* root = nullptr;
    platform::DesktopSdkView* view = nullptr;
    platform::DesktopSdk* sdk = nullptr;
    void SetUp() override {
        app::RegisterAllTypes(platform::TypeRegistry::Global());
        platform::EventSystem::Current();
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the platform is started on the folder.
        std::ofstream(dir / "desktop_sdk.json") << R"({"format": "pelomir-desktop-sdk/1", "countdownSeconds": 1})";
        app::StartDesktopPlatform(dir, true);
        sdk = platform::DesktopSdk::Find();
        for (auto* r : platform::World::Current().Roots())
            if (auto* v = r->GetComponent<platform::DesktopSdkView>()) view = v;
        ASSERT_NE(view, nullptr);
        auto made = platform::Instantiate("templates/examples/sound_language_adverts");
        ASSERT_TRUE(made.ok()) << made.error();
        root = *made;
        Settle();
    }
    void Settle(int rounds = 4) {
        // Flushing and stepping in turn lets an SDK callback change the scene, and lets a frame's
        // new SDK call be handled in the next round.
        for (int i = 0; i < rounds; ++i) {
            sdk->Flush();
            world.Step();
        }
    }
    void Tap(platform::SceneObject& o) {
        auto at = platform::ScreenPointOf(o);
        ASSERT_TRUE(at.ok()) << at.error();
        platform::Input::Current().BeginTouch(0, *at);
        // Press and release fall in separate frames, as with a real finger.
        world.Step();
        platform::Input::Current().EndTouch(0, *at);
        world.Step();
    }
    std::string Count() { return root->Find("Canvas/Count")->GetComponent<platform::Text>()->GetText(); }
    void Watch(bool toTheEnd) {
        Tap(*root->Find("Canvas/Watch"));
        Settle();
        ASSERT_TRUE(view->OverlayShown());
        if (toTheEnd) {
            // Just past the one-second countdown set in SetUp, when the close button must be
            // enabled.
            world.StepSeconds(1.1);
            ASSERT_TRUE(view->CloseEnabled());
            Tap(*view->Owner().Find("Overlay/Close"));
        } else {
            Tap(*view->Owner().Find("Overlay/Skip"));
        }
        Settle(5);
        EXPECT_FALSE(view->OverlayShown());
    }
};

TEST_F(ExampleThroughOverlay, AVideoWatchedToTheEndCountsAndOneClosedEarlyDoesNot) {
    Watch(true);
    EXPECT_EQ(Count(), "× 1");
    Watch(false);
    EXPECT_EQ(Count(), "× 1");
    // A third video shows that skipping one does not stop the next from counting.
    Watch(true);
    EXPECT_EQ(Count(), "× 2");
}

}  // namespace
}  // namespace pelomir
