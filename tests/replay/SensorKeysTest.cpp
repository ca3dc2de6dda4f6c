// The phone levels played the way the window plays them: with the keyboard's sensor keys
// (arrows tilt, F turns over, S shakes, B/N brightness), no script steps.
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "AppSetup.h"
#include "blocks/LevelPlay.h"
#include "blocks/misc/LevelRebuild.h"
#include "engine/InGameEventsHandler.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/EventSystem.h"
#include "save/SaveHandler.h"
#include "support/TempDir.h"
#include "testing/TestWorld.h"

namespace pelomir {
namespace {
using namespace platform;

// A key held for some seconds (0: pressed and released in one frame), after a pause.
struct Press {
    SDL_Keycode key;
    double after;  // seconds since the previous press ended
    double hold;
};

// The presses run in order, and each pause counts from the end of the press before it.
struct Case {
    const char* level;
    std::vector<Press> presses;
};

// Hands the event straight to Input, so neither a window nor SDL's event queue is needed. Fields
// other than the type and the key symbol stay zero.
void Key(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    Input::Current().FeedSdlEvent(e);
}

class SensorKeys : public ::testing::TestWithParam<Case> {};

TEST_P(SensorKeys, TheLevelIsSolvedWithTheKeys) {
    testing::TempDir dir;
    testing::TestWorld world;
    // The folder is set before SaveHandler starts, so that the test's saves go to the temporary
    // directory.
    storage::DataFolder::Set(dir.Path());
    SaveHandler::Configure({});
    SaveHandler::Initialize();
    app::RegisterAllTypes(TypeRegistry::Global());
    EventSystem::Current();
    int clears = 0, wrongs = 0;
    // Subscribed before the level exists, so that no result can be missed, and held in a variable
    // so that it lasts to the end of the test.
    rx::Disposable results = InGameEventsHandler::OnShowLevelResult().AsObservable().Subscribe(
        [&](const InGameEventsHandler::LevelResult& r) { ++(r.IsClear ? clears : wrongs); });
    auto root = Instantiate(std::string("templates/levels/") + GetParam().level);
    ASSERT_TRUE(root) << root.error();
    LevelRebuild::LayOutCanvases();
    world.StepSeconds(0.8);  // the entrance
    for (const Press& p : GetParam().presses) {
        world.StepSeconds(p.after);
        Key(p.key, true);
        // This step keeps the key down for at least one frame; without it, a press with no hold
        // would go down and up before the game could see it.
        world.Step();
        if (p.hold > 0) world.StepSeconds(p.hold);
        Key(p.key, false);
        world.Step();
    }
    // Leaves time for the result to appear after the last key. Exactly one clear is expected, so a
    // level that reports twice fails too.
    world.StepSeconds(1.5);
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(wrongs, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, SensorKeys,
                         ::testing::Values(Case{"level_013", {{SDLK_RIGHT, 0, 0.5}}},
                                           Case{"level_018", {{SDLK_f, 0, 0}, {SDLK_f, 0.5, 0}}},
                                           Case{"level_027", {{SDLK_s, 0, 0}, {SDLK_s, 0.6, 0}, {SDLK_s, 0.6, 0}}},
                                           Case{"level_033", {{SDLK_b, 0, 0}, {SDLK_b, 0.1, 0}, {SDLK_b, 0.1, 0}, {SDLK_b, 0.1, 0}}},
                                           Case{"level_063", {{SDLK_DOWN, 0, 0.9}}},
                                           Case{"level_058", {{SDLK_RIGHT, 0, 1.5}}},
                                           Case{"level_068", {{SDLK_DOWN, 0, 0.9}, {SDLK_s, 0, 0}}}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.level); });

}  // namespace
}  // namespace pelomir
