#pragma once
// A headless world for the game state: every type registered, a save store in a fresh
// folder, the desktop SDK simulation with captured analytics, and a catalogue made in
// code (levels named t/level_N, which need not exist unless a test loads them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "AppSetup.h"
#include "game/GameManager.h"
#include "messages/ShowNoticeMessage.h"
#include "platform/core/TypeRegistry.h"
#include "platform/rx/Rx.h"
#include "platform/storage/DataFolder.h"
#include "save/SaveHandler.h"
#include "sdk/SdkFixture.h"
#include "support/TempDir.h"

namespace pelomir::testing {

inline std::shared_ptr<GameSetting> MakeCatalogue(int levels, std::string gameTemplate = "") {
    auto gs = std::make_shared<GameSetting>();
    gs->LevelSelectionUiReferences = {{"t/select"}};
    gs->InGameUiReferences = {{"t/bar"}};
    gs->HangupUiReferences = {{"t/park"}};
    gs->FestivalLevelSelectionUiReferences = {{"t/festival"}};
    for (int i = 0; i < levels; ++i) {
        auto info = std::make_shared<LevelInfo>();
        info->GameAssetsRefernces = {{gameTemplate.empty() ? "t/level_" + std::to_string(i) : gameTemplate}};
        info->IQ = i + 1;
        gs->LevelInfos.push_back(info);
    }
    for (const char* text : {"locked", "park closed", "no keys", "signed", "festival closed"}) {
        auto m = std::make_shared<MLT_Asset>();
        m->MLT.中文 = text;
        gs->MessageAssets.push_back(m);
    }
    return gs;
}

struct GameWorld : SdkWorld {
    TempDir save;
    std::vector<std::string> notices;
    platform::rx::Disposable noticeSub;

    void SetUp() override {
        SdkWorld::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        app::RegisterAllTypes(platform::TypeRegistry::Global());
        platform::storage::DataFolder::Set(save.Path());
        SaveHandler::Configure({});
        SaveHandler::Initialize();
        noticeSub = platform::rx::MessageBroker::Current().Messages<ShowNoticeMessage>().Subscribe(
            [this](const ShowNoticeMessage& m) { notices.push_back(m.Message); });
    }

    // The profile of a catalogue of `levels` levels, without the start-up's scenes.
    void Profile(int levels) {
        GameManager::SetGameSetting(MakeCatalogue(levels));
        GameManager::LoadProfile();
    }
    // Start-up with the real loading and main scenes, an empty start scene, no sound
    // manager and no splash wait unless asked.
    void Start(double splash = 0, std::function<void()> firstScreen = [] {}) {
        GameManager::StartOptions o;
        o.splashSeconds = splash;
        o.firstScreen = std::move(firstScreen);
        o.startTemplate = o.soundManagerTemplate = "";
        GameManager::SetStartOptions(std::move(o));
        GameManager::onGameStart();
    }
    std::vector<std::string> Keys(const std::vector<platform::AssetKey>& list) {
        std::vector<std::string> out;
        for (auto& k : list) out.push_back(k.key);
        return out;
    }
    // Steps until the screen change under way has finished (main scene ready).
    void FinishSwitch() {
        for (int i = 0; i < 600 && GameManager::SwitchInProgress(); ++i) world.Step();
        ASSERT_FALSE(GameManager::SwitchInProgress());
    }
    void Watch() {
        world.StepSeconds(5.1);
        ASSERT_TRUE(sdk->CloseOverlay());
        Settle();
    }
};

}  // namespace pelomir::testing
