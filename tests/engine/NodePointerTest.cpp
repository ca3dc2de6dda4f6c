/*
 * Feeds touches through the platform's event system and checks what a tap on an object's collider
 * sets off: the node's run, the click sound and the click streams. The fixture prepares the save
 * store, a sound manager and a camera, and a test then adds an object with a box collider, runs a
 * frame and taps it. Outcomes are read back from the signal log, the audio records and the
 * callbacks of subscribed streams.
 */
#include <gtest/gtest.h>

#include "NodeFixture.h"
#include "audio/SoundManager.h"
#include "engine/ColliderExtension.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "save/SaveHandler.h"
#include "support/TempDir.h"

namespace pelomir::testing {
namespace {

using platform::EventSystem;
using platform::Vec2;

// Taps delivered by the event system: the camera looks at the origin, so the screen's
// centre is the world's (0, 0), where the node's collider sits.
struct PointerFixture : ::testing::Test {
    // Declared before the world, so it is destroyed after it and the folder object outlives
    // everything in the scene.
    TempDir dir;
    TestWorld world;
    SignalLog signals;

    // The data folder has to be set before the save store is initialized on it. The clip
    // dictionary is two parallel lists, and its one path is the string that Clicks() looks for.
    PointerFixture() {
        platform::storage::DataFolder::Set(dir.Path());
        SaveHandler::Initialize();
        auto& sm = world.Create("Sound").AddComponent<SoundManager>();
        sm.dictAudioClipDefault._keys = {AudioTypeDefault::Audio_Click};
        sm.dictAudioClipDefault._values = {{"sound/click"}};
        world.Create("Camera").AddComponent<platform::Camera>();
    }
    NodeController& Clickable(const char* name, const char* id) {
        auto& node = MakeNode(name, id);
        node.NodeHasClickEvent = true;
        node.Owner().AddComponent<platform::BoxCollider2D>();
        Live(node);
        world.Step();
        return node;
    }
    // Press and release come at the same point with no frame between them; the frame that follows
    // lets the result arrive. The default point is the centre of a 720 by 1280 screen.
    void Tap(Vec2 at = {360, 640}) {
        EventSystem::Current().Feed(0, at, EventSystem::Phase::Down);
        EventSystem::Current().Feed(0, at, EventSystem::Phase::Up);
        world.Step();
    }
    // Counts over the whole record since the start, so a second tap in the same test reads 2, not
    // 1.
    size_t Clicks() {
        size_t n = 0;
        for (auto& r : platform::AudioSystem::Current().Records()) n += r.clip == "sound/click";
        return n;
    }
};

TEST_F(PointerFixture, ATapOnTheNodesColliderTriggersIt) {
    Clickable("Lamp", "lamp");
    Tap();
    EXPECT_EQ(signals.Joined(), "Start(lamp) Complete(lamp)");
    EXPECT_EQ(Clicks(), 1u);
    Tap({60, 100});  // nothing there
    EXPECT_EQ(signals.entries.size(), 2u);
}

TEST_F(PointerFixture, ANonInteractableButtonClicksButDoesNotTrigger) {
    auto& node = Clickable("Door", "door");
    auto& button = node.Owner().AddComponent<platform::Button>();
    button.Interactable = false;
    Tap();
    EXPECT_EQ(signals.Joined(), "");
    EXPECT_EQ(Clicks(), 1u);
    // With this flag set the outcome is the same: one more click sound and still no signal.
    node.IsPointerDownSetup = true;
    Tap();
    EXPECT_EQ(signals.Joined(), "");
    EXPECT_EQ(Clicks(), 2u);
    button.Interactable = true;
    Tap();
    EXPECT_EQ(signals.Joined(), "Start(door) Complete(door)");
}

TEST_F(PointerFixture, ColliderClickStreams) {
    bool completed = false;
    auto none =
        ColliderExtension::OnPointerClickAsObservable(nullptr).SubscribeCompleted([&] { completed = true; });
    EXPECT_TRUE(completed);

    auto& crate = world.Create("Crate");
    auto& box = crate.AddComponent<platform::BoxCollider2D>();
    world.Step();
    int clicks = 0;
    auto a = ColliderExtension::OnPointerClickAsObservable(&box).Subscribe([&] { ++clicks; });
    auto b = ColliderExtension::OnPointerClickAsObservable(&box).Subscribe([&] { ++clicks; });
    // Both subscriptions share one trigger component, and GetOrAddComponent returns that same
    // instance instead of adding a second.
    EXPECT_EQ(crate.GetComponents<PointerClickTrigger>().size(), 1u);
    EXPECT_EQ(&ColliderExtension::GetOrAddComponent<PointerClickTrigger>(crate),
              crate.GetComponent<PointerClickTrigger>());
    Tap();
    EXPECT_EQ(clicks, 2);
    completed = false;
    auto c =
        ColliderExtension::OnPointerClickAsObservable(&box).SubscribeCompleted([&] { completed = true; });
    crate.Destroy();
    world.Step();
    EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace pelomir::testing
