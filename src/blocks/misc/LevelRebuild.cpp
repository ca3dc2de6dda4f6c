/*
 * Rebuilds the level on screen by one of two routes. Run prefers the main scene, instantiating the
 * loaded UI templates and then the game ones; without a main scene it calls the builder that
 * InstallStandalone stored in a service of the current context. Both routes end by laying out the
 * canvases.
 */
#include "blocks/misc/LevelRebuild.h"

#include <memory>

#include "assets/AssetsHandler.h"
#include "game/MainSceneController.h"
#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/ui/Canvas.h"

namespace pelomir {
using namespace platform;

namespace {
struct Standalone {
    std::shared_ptr<LevelRebuild::Builder> builder;
};
Standalone& S() { return Context::Current().Service<Standalone>(); }
}  // namespace

rx::Disposable LevelRebuild::InstallStandalone(Builder builder) {
    auto b = std::make_shared<Builder>(std::move(builder));
    S().builder = b;
    std::weak_ptr<Builder> weak = b;
    return rx::Disposable::From([weak] {
        Context* c = Context::CurrentOrNull();
        if (!c) return;
        auto& s = c->Service<Standalone>();
        // Clears the slot only if it still holds this builder: when B was installed after A,
        // disposing A's handle leaves B in place.
        if (s.builder == weak.lock()) s.builder.reset();
    });
}

void LevelRebuild::LayOutCanvases() {
    for (SceneObject* root : World::Current().Roots()) {
        if (root->IsDestroying()) continue;
        for (Canvas* c : root->GetComponentsInChildren<Canvas>()) c->Layout();
    }
}

bool LevelRebuild::Run() {
    if (MainSceneController* main = MainSceneController::Instance()) {
        main->ClearRoots();
        // A template that fails is logged and skipped, so Run can return true for a partly built
        // level.
        for (auto& t : AssetsHandler::LoadedUiAssets())
            if (auto r = main->InstantiateUiAsset(*t); !r) LogError("level", "rebuild: {}", r.error());
        for (auto& t : AssetsHandler::LoadedGameAssets())
            if (auto r = main->InstantiateGameAsset(*t); !r) LogError("level", "rebuild: {}", r.error());
        LayOutCanvases();
        return true;
    }
    // The local shared pointer keeps the builder alive during the call, even if the call replaces
    // or disposes it.
    if (auto b = S().builder) {
        (*b)();
        LayOutCanvases();
        return true;
    }
    LogWarn("level", "rebuild: no main scene and no level player to build the level again");
    return false;
}

}  // namespace pelomir
