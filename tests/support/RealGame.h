#pragma once
// The game as a player meets it, for scene tests: the real content and every type, a
// save store in a fresh folder, the desktop SDK simulation, the software renderer and
// the pointer event system (taps land on what is drawn), the loading and main scenes
// the game's screen changes load. Start the game with GameManager::onGameStart().
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "AppSetup.h"
#include "game/GameManager.h"
#include "game/MainSceneController.h"
#include "platform/analytics/Analytics.h"
#include "platform/bridge/DesktopSdk.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/device/ScreenCapture.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/DataFolder.h"
#include "platform/threading/DispatchQueue.h"
#include "platform/ui/EventSystem.h"
#include "save/SaveHandler.h"
#include "sdk/MainLoopDispatcher.h"
#include "support/TempDir.h"
#include "testing/TestWorld.h"

namespace pelomir::testing {

class RealGame {
public:
    static std::filesystem::path ContentRoot() {
        const char* env = std::getenv("PELOMIR_CONTENT_DIR");
        return env ? std::filesystem::path(env) : std::filesystem::path("content");
    }

    // `screensVariable` names the environment variable whose folder gets Shot()'s files.
    explicit RealGame(const char* screensVariable) : screens_(screensVariable) {
        using namespace platform;
        storage::DataFolder::Set(dir.Path());
        Content::Current().SetRoot(ContentRoot());
        app::RegisterAllTypes(TypeRegistry::Global());
        std::ofstream(dir / "remote.json") << R"({"switches": {"incentive_ad_2": true}, "config": {}})";
        MainThread::Queue();
        MainLoopDispatcher::CreateAtStartup();
        DesktopSdkOptions o;
        o.remoteFile = dir / "remote.json";
        sdk = &DesktopSdk::Install(o);
        Analytics::Install(std::make_shared<AnalyticsCapture>());
        auto r = RenderSystem::Current().StartOffscreen(ContentRoot());
        EXPECT_TRUE(r.ok()) << r.error();
        EventSystem::Current();
        auto& world = World::Current();
        world.RegisterScene(GameManager::LOADING_SCENE, "loading", [](World&) {});
        world.RegisterScene(GameManager::MAIN_SCENE, "main", [](World&) {
            auto& root = SceneObject::Create("Main");
            root.SetActive(false);  // the controller's roots are set before it wakes
            auto& ui = SceneObject::Create("UiCanvas", &root);
            auto& game = SceneObject::Create("GameCanvas", &root);
            auto& c = root.AddComponent<MainSceneController>();
            c.UiCanvas = &ui;
            c.GameCanvas = &game;
            root.SetActive(true);
        });
        SaveHandler::Initialize();
    }

    // Coarse steps: screen changes and panel motions only need to have had their time;
    // the SDK's Java threads answer in between.
    void Settle(double seconds = 1.0) {
        for (int i = 0; i < 4; ++i) {
            sdk->Flush();
            w.StepSeconds(seconds / 4, 0.05f);
        }
    }
    // The interface object `name` of the screen shown (a template's root).
    static platform::SceneObject* UiObject(const char* name) {
        auto* m = MainSceneController::Instance();
        return m && m->UiCanvas ? m->UiCanvas->FindChild(name) : nullptr;
    }
    static platform::SceneObject& At(platform::SceneObject* root, const std::string& path) {
        platform::SceneObject* o = root ? root->Find(path) : nullptr;
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // A finger down and up on the object's centre on the screen.
    void Tap(platform::SceneObject& o) {
        auto at = platform::ScreenPointOf(o);
        ASSERT_TRUE(at.ok()) << at.error();
        auto& in = platform::Input::Current();
        in.BeginTouch(0, *at);
        w.Step();
        in.EndTouch(0, *at);
        w.Step(2);
    }
    void Tap(platform::SceneObject* root, const std::string& path) { Tap(At(root, path)); }
    // Writes the frame as <name>.png when the screens variable names a folder.
    void Shot(const char* name) {
        const char* env = std::getenv(screens_);
        if (!env) return;
        w.Step();
        auto r = platform::ScreenCapture::CaptureToFile(std::filesystem::path(env) / (std::string(name) + ".png"));
        EXPECT_TRUE(r.ok()) << r.error();
    }

    TestWorld w;
    TempDir dir;
    platform::DesktopSdk* sdk = nullptr;

private:
    const char* screens_;
};

}  // namespace pelomir::testing
