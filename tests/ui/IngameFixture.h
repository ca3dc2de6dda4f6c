#pragma once
// A headless world for the in-game interface: every type registered, a save store in a
// fresh folder, the level catalogue and a profile, the desktop SDK simulation with
// captured analytics and notices, a sound manager with the standard clips.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "AppSetup.h"
#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "messages/ShowNoticeMessage.h"
#include "platform/analytics/Analytics.h"
#include "platform/audio/Audio.h"
#include "platform/bridge/DesktopSdk.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "platform/rx/MessageBroker.h"
#include "platform/storage/DataFolder.h"
#include "platform/threading/DispatchQueue.h"
#include "platform/ui/Button.h"
#include "save/SaveHandler.h"
#include "sdk/MainLoopDispatcher.h"
#include "sdk/VorkanSdk.h"
#include "support/TempDir.h"
#include "testing/TestWorld.h"

namespace pelomir::testing {

struct IngameWorld : ::testing::Test {
    TempDir dir;
    std::optional<TestWorld> world{std::in_place};
    platform::DesktopSdk* sdk = nullptr;
    std::shared_ptr<platform::AnalyticsCapture> analytics = std::make_shared<platform::AnalyticsCapture>();
    std::vector<std::string> notices;
    platform::rx::Disposable noticeSub = platform::rx::MessageBroker::Current().Messages<ShowNoticeMessage>().Subscribe(
        [this](const ShowNoticeMessage& m) { notices.push_back(m.Message); });

    IngameWorld() {
        app::RegisterAllTypes(platform::TypeRegistry::Global());
        platform::storage::DataFolder::Set(dir.Path());
        SaveHandler::Configure({});
        SaveHandler::Initialize();
        std::ofstream(dir / "remote.json") << R"({"switches": {"incentive_ad_2": true, "showMarket": true}})";
        platform::MainThread::Queue();
        MainLoopDispatcher::CreateAtStartup();
        platform::DesktopSdkOptions o;
        o.remoteFile = dir / "remote.json";
        sdk = &platform::DesktopSdk::Install(o);
        platform::Analytics::Install(analytics);
        VorkanSdk::VorkanSdkController::Init();

        auto& sm = world->Create("Sound").AddComponent<SoundManager>();
        using A = AudioTypeDefault;
        sm.dictAudioClipDefault._keys = {A::Audio_Correct, A::Audio_Wrong, A::Audio_Success, A::Audio_LevelUp};
        sm.dictAudioClipDefault._values = {{"sound/correct"}, {"sound/wrong"}, {"sound/success"}, {"sound/levelup"}};
        Settle();
    }

    // The catalogue, and a profile in which levels 0..current are open (current being
    // the level to play) and `keys` keys are held.
    void Profile(int current, int keys) {
        auto setting = platform::LoadSettingsAsset<GameSetting>(GAME_SETTING_KEY);
        ASSERT_TRUE(setting.ok()) << setting.error();
        GameManager::SetGameSetting(*setting);
        std::vector<int32_t> states(static_cast<size_t>(GameManager::TotalLevelCount()), GameManager::LOCKED);
        for (int i = 0; i < current; ++i) states[static_cast<size_t>(i)] = GameManager::CLEARED;
        states[static_cast<size_t>(current)] = GameManager::UNLOCKED;
        SaveHandler::SetSystemData(GameManager::LEVEL_DATA_TITLE, states, true);
        SaveHandler::SetSystemData<int32_t>(GameManager::KEY_COUNT_TITLE, keys, true);
        GameManager::LoadProfile();
        ASSERT_EQ(GameManager::CurrentLevel(), current);
    }

    // Lets the Java threads answer and the main thread take the answers, a few rounds.
    void Settle(int rounds = 3) {
        for (int i = 0; i < rounds; ++i) {
            sdk->Flush();
            world->Step();
        }
    }
    // Watches the rewarded video on screen to its end and closes it.
    void WatchVideo() {
        ASSERT_NE(sdk->Overlay(), nullptr);
        world->StepSeconds(5.1);
        ASSERT_TRUE(sdk->CloseOverlay());
        Settle();
    }
    // The whole in-game interface, as a level screen instantiates it.
    platform::SceneObject* ui = nullptr;
    void OpenUi() {
        auto made = platform::Instantiate("templates/ingame/ingame_ui");
        ASSERT_TRUE(made.ok()) << made.error();
        ui = *made;
        world->Step();
    }
    platform::SceneObject& Find(const char* path) {
        platform::SceneObject* o = ui ? ui->Find(path) : nullptr;
        EXPECT_NE(o, nullptr) << path;
        return o ? *o : *ui;
    }
    template <class T>
    T& Get(const char* path) {
        T* c = Find(path).GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    platform::Button* ButtonAt(const char* path) { return Find(path).GetComponent<platform::Button>(); }
    void Click(const char* path) { Click(ButtonAt(path)); }
    void Click(platform::Button* b) {
        ASSERT_NE(b, nullptr);
        b->Clicked().Emit();
    }
    size_t EventCount(const std::string& title) const {
        size_t n = 0;
        for (auto& e : analytics->Events()) n += e.title == title;
        return n;
    }
    // Clips started since the last call, in order (sounds reach the device at the end
    // of a frame, so this steps one).
    std::vector<std::string> TakeSounds() {
        world->Step();
        std::vector<std::string> out;
        for (auto& r : platform::AudioSystem::Current().Records()) out.push_back(r.clip);
        platform::AudioSystem::Current().ClearRecords();
        return out;
    }
};

}  // namespace pelomir::testing
