/*
 * Runs the game's own start-up and park code for a test: ParkCatalogue holds the numbers a test
 * may change, and ParkGame turns them into a GameSetting, once, in its constructor. The
 * constructor only prepares folders, services and scenes. Start then writes the save, links the
 * park and waits out the splash, so it has to run before any of the Clear methods. Those enter a
 * level, step the world until the switch is done and publish one shared clear event. Watch
 * collects published messages into vectors that live as long as the fixture.
 */
#pragma once
// A started game over a small catalogue built in code: ten main levels, a park of four
// tree levels and three elements, two extra-level trunks. The content folder is empty,
// so the catalogue given here is the one the game keeps.
#include <fstream>
#include <memory>
#include <vector>

#include "engine/InGameEventsHandler.h"
#include "game/GameManager.h"
#include "game/MainSceneController.h"
#include "park/HangUpSetting.h"
#include "park/HangupManager_New.h"
#include "platform/analytics/Analytics.h"
#include "platform/bridge/DesktopSdk.h"
#include "platform/threading/DispatchQueue.h"
#include "sdk/MainLoopDispatcher.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/rx/MessageBroker.h"
#include "platform/storage/DataFolder.h"
#include "save/SaveHandler.h"
#include "support/TempDir.h"
#include "testing/TestWorld.h"

namespace pelomir::testing {

struct ParkCatalogue {
    // Indexed by main level. The default sums to 130, and seven cleared levels give IQ 70. Keep at
    // least seven entries, because MakeSetting ties elements to levels 2 and 6.
    std::vector<int32_t> levelIQ{10, 10, 10, 10, 10, 10, 10, 10, 10, 40};
    std::vector<int32_t> elementLevels{0, 2, 6};  // levels with HasElement
    // Entry a is the IQ that tree level a needs, so the number of entries is also the number of
    // tree levels.
    std::vector<int32_t> thresholds{0, 30, 80, 150};
    size_t extraTrunks = 2;
};

// Both languages get the same text, so an expected string holds whichever of the two is selected.
inline std::shared_ptr<MLT_Asset> Words(const std::string& zh) {
    auto a = std::make_shared<MLT_Asset>();
    a->MLT.中文 = zh;
    a->MLT.English = zh;
    return a;
}

class ParkGame {
public:
    explicit ParkGame(ParkCatalogue c = {}) : catalogue(std::move(c)) {
        // The data folder is set process-wide. A test that carries a save from one run to the next
        // sets its own folder after this constructor and before Start, which opens the save.
        platform::storage::DataFolder::Set(dir.Path() / "data");
        platform::Content::Current().SetRoot(dir.Path() / "content");
        platform::Analytics::Install(analytics);
        std::filesystem::create_directories(dir.Path() / "content");
        std::ofstream(dir.Path() / "remote.json") << R"({"switches": {"incentive_ad_2": true}, "config": {}})";
        platform::MainThread::Queue();
        MainLoopDispatcher::CreateAtStartup();
        platform::DesktopSdkOptions o;
        o.remoteFile = dir.Path() / "remote.json";
        o.analyticsFile = dir.Path() / "agent.jsonl";
        sdk = &platform::DesktopSdk::Install(o);
        auto& world = platform::World::Current();
        world.RegisterScene(GameManager::LOADING_SCENE, "loading", [](platform::World&) {});
        world.RegisterScene(GameManager::MAIN_SCENE, "main", [](platform::World&) {
            auto& root = platform::SceneObject::Create("Main");
            root.SetActive(false);  // the controller's roots are set before it wakes
            auto& ui = platform::SceneObject::Create("UiCanvas", &root);
            auto& game = platform::SceneObject::Create("GameCanvas", &root);
            auto& c = root.AddComponent<MainSceneController>();
            c.UiCanvas = &ui;
            c.GameCanvas = &game;
            // Activating the root only now lets the controller wake with UiCanvas and GameCanvas
            // already assigned.
            root.SetActive(true);
        });
        setting = MakeSetting();
    }

    std::shared_ptr<GameSetting> MakeSetting() const {
        auto gs = std::make_shared<GameSetting>();
        for (size_t i = 0; i < catalogue.levelIQ.size(); ++i) {
            auto info = std::make_shared<LevelInfo>();
            info->assetKey = "levels/test_" + std::to_string(i);
            info->IQ = catalogue.levelIQ[i];
            for (int32_t e : catalogue.elementLevels) info->HasElement |= e == static_cast<int32_t>(i);
            gs->LevelInfos.push_back(info);
        }
        for (size_t t = 0; t < catalogue.extraTrunks; ++t) {
            ExtraLevelInfos trunk;
            for (int i = 0; i < 6; ++i) trunk.levelInfos.push_back(std::make_shared<LevelInfo>());
            gs->ExtraLevelInfos.push_back(trunk);
        }
        for (int i = 0; i < 3; ++i) {
            auto info = std::make_shared<LevelInfo>();
            info->assetKey = "levels/festival_" + std::to_string(i);
            info->HasElement = true;
            info->IQ = 50;
            // Festival levels carry elements and IQ on purpose of contrast: festival index 2
            // shares its number with the duck's main level, so a clear counted in the wrong list
            // would show in the park's states.
            gs->FestivalLevelInfos.push_back(info);
        }
        for (int i = 0; i < 5; ++i) gs->MessageAssets.push_back(Words("notice " + std::to_string(i)));
        auto park = std::make_shared<HangUpSetting>();
        for (size_t a = 0; a < catalogue.thresholds.size(); ++a) {
            LevelUpData d;
            d.IQToThisLevel = catalogue.thresholds[a];
            d.PlayerTitle = Words("title " + std::to_string(a));
            d.PlayerSprite.key = "art/park/player_" + std::to_string(a);
            d.PlayerHeadSprite.key = "art/park/head_" + std::to_string(a);
            park->levelUpDatas.push_back(d);
        }
        auto element = [&](const char* name, int32_t level) {
            ElementDressDataSetting e;
            e.name = name;
            // A level of -1 leaves LevelInfo unset, which gives an element that no cleared level
            // unlocks.
            if (level >= 0) e.LevelInfo = gs->LevelInfos[static_cast<size_t>(level)];
            e.dressDataSettings = {{{}, true, true}, {{}, false, false}, {{}, true, false}};
            park->elementDressDataSettings.push_back(e);
        };
        element("鸭子", 2);
        element("小猫", 6);
        element("花", -1);
        gs->hangUpSetting = park;
        return gs;
    }

    // Starts the game with the given level states already saved.
    void Start(const std::vector<int32_t>& levelData = {}) {
        SaveHandler::Initialize();
        // An empty list writes nothing, so level states already in the data folder survive into
        // this run.
        if (!levelData.empty()) SaveHandler::SetSystemData(GameManager::LEVEL_DATA_TITLE, levelData, true);
        HangupManager_New::Link();
        GameManager::FestivalLink festival;
        // Answers 1, the value of an open level, for every index.
        festival.FestivalLevelState = [](int32_t) { return 1; };
        GameManager::SetFestivalLink(std::move(festival));
        GameManager::SetGameSetting(setting);
        GameManager::onGameStart();
        w.StepSeconds(GameManager::SPLASH_SECONDS + 0.2);
        w.Step(5);
    }

    // Plays main level n to its clear (enters it, then reports the clear).
    void ClearLevel(int32_t n) {
        GameManager::EnterLevelScene(n);
        w.Step(5);
        // The clear event carries no level number; it counts for whichever level was entered last,
        // so the entry must have finished first.
        InGameEventsHandlerClear();
        w.Step(2);
    }
    void ClearExtraLevel(int32_t trunk, int32_t index) {
        GameManager::EnterExtraLevel(trunk, index);
        w.StepSeconds(0.5);
        InGameEventsHandlerClear();
        w.Step(2);
    }
    void ClearFestivalLevel(int32_t index) {
        GameManager::EnterFestivalLevel(index);
        w.StepSeconds(0.5);
        InGameEventsHandlerClear();
        w.Step(2);
    }
    static void InGameEventsHandlerClear() { InGameEventsHandler::OnLevelClear().OnNext({}); }

    template <class T>
    std::vector<T>& Watch() {
        // The vector sits on the heap, shared by the callback and `watched`, so the returned
        // reference stays valid when more watches are added. References to its elements do not
        // survive further messages.
        auto holder = std::make_shared<std::vector<T>>();
        subs.push_back(platform::rx::MessageBroker::Current().Messages<T>().Subscribe(
            [holder](const T& m) { holder->push_back(m); }));
        watched.push_back(holder);
        return *holder;
    }

    // Members are destroyed in reverse order, so the folder outlives the world and the
    // subscriptions.
    TempDir dir;
    TestWorld w;
    ParkCatalogue catalogue;
    std::shared_ptr<GameSetting> setting;
    platform::DesktopSdk* sdk = nullptr;
    std::shared_ptr<platform::AnalyticsCapture> analytics = std::make_shared<platform::AnalyticsCapture>();
    std::vector<platform::rx::Disposable> subs;
    std::vector<std::shared_ptr<void>> watched;
};

}  // namespace pelomir::testing
