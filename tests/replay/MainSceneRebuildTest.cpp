// A level that rebuilds itself inside the game's main scene.
#include <gtest/gtest.h>

#include "AppSetup.h"
#include "assets/AssetsHandler.h"
#include "blocks/misc/LevelRebuild.h"
#include "game/MainSceneController.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/rx/Sources.h"
#include "testing/TestWorld.h"

namespace pelomir {
namespace {
using namespace platform;

TEST(LevelRebuild, InTheMainSceneTheRebuildInstantiatesTheScreensTemplatesAgain) {
    testing::TestWorld world;
    app::RegisterAllTypes(TypeRegistry::Global());
    auto& scene = world.Create("Main");
    // Kept inactive while it is wired up, so the controller has both canvases before it becomes
    // active.
    scene.SetActive(false);
    auto& ui = world.Create("UiCanvas", &scene);
    auto& game = world.Create("GameCanvas", &scene);
    auto& main = scene.AddComponent<MainSceneController>();
    main.UiCanvas = &ui;
    main.GameCanvas = &game;
    scene.SetActive(true);
    AssetsHandler::Initialize(rx::Never<rx::Unit>(), rx::Never<rx::Unit>());
    AssetsHandler::PreloadingGameAssets() = {AssetKey{"templates/levels/level_044"}};
    AssetsHandler::Switch();
    // Loading takes several steps. The bound of 30 makes a stalled load fail at the next assertion
    // instead of hanging the test.
    for (int i = 0; i < 30 && AssetsHandler::Loading(); ++i) world.Step();
    ASSERT_EQ(AssetsHandler::LoadedGameAssets().size(), 1u);
    auto built = main.InstantiateGameAsset(*AssetsHandler::LoadedGameAssets()[0]);
    ASSERT_TRUE(built) << built.error();
    // A Ref can still be asked about the object after its destruction, which a plain pointer could
    // not.
    Ref<SceneObject> first = &game.Child(0);
    world.Step();
    // This builder only records a failure: if it is called, the rebuild has gone past the main
    // scene.
    rx::Disposable standalone = LevelRebuild::InstallStandalone([] { ADD_FAILURE() << "the main scene builds it"; });
    ASSERT_TRUE(LevelRebuild::Run());
    world.Step();
    EXPECT_TRUE(first.IsDestroyed());
    // Exactly one child means the new level took the old one's place and was not added beside it.
    ASSERT_EQ(game.ChildCount(), 1u);
    SceneObject* panda = game.Child(0).Find("Canvas/Panda");
    // The template's offset of 30 tells a finished layout from an object left at the centre, x
    // 360, since the tolerance is only 1.
    ASSERT_NE(panda, nullptr);
    // Laid out at once: where the template puts it, not at the canvas centre.
    EXPECT_NEAR(panda->GetTransform().Position().x, 360 + 30, 1);
}

}  // namespace
}  // namespace pelomir
