#pragma once
// A world for the panels: the desktop SDK and the dispatcher (SdkWorld), the save
// store in a temporary folder, every registered type and the pointer event system, so
// that taps land where the panels lay their buttons out.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../sdk/SdkFixture.h"
#include "AppSetup.h"
#include "game/GameManager.h"
#include "messages/ShowNoticeMessage.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "save/SaveHandler.h"
#include "sdk/VorkanSdk.h"

namespace pelomir::testing {

inline std::filesystem::path PanelContentRoot() {
    const char* env = std::getenv("PELOMIR_CONTENT_DIR");
    return env ? std::filesystem::path(env) : std::filesystem::path("content");
}

struct PanelWorld : SdkWorld {
    void SetUp() override {
        SdkWorld::SetUp();
        // No drawing: the pointer event system lays the canvases out for its taps.
        platform::storage::DataFolder::Set(dir);
        SaveHandler::Configure({});
        SaveHandler::Initialize();
        app::RegisterAllTypes(platform::TypeRegistry::Global());
        platform::EventSystem::Current();
        VorkanSdk::VorkanSdkController::Init();
    }
    // The profile read and the clock snapshot taken, as after the game's start-up.
    void ProfileReady() {
        GameManager::LoadProfile();
        GameManager::TryGetTime();
        for (int i = 0; i < 50 && !GameManager::ClockReady(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            world.Step();
        }
        ASSERT_TRUE(GameManager::ClockReady());
    }
    // The advert overlay the last video opened: watched to the end, closed early, or it
    // never opened.
    enum class Video { Watched, ClosedEarly };
    void FinishVideo(Video how) {
        Settle();
        ASSERT_NE(sdk->Overlay(), nullptr);
        if (how == Video::Watched) {
            world.StepSeconds(sdk->Config().countdownSeconds + 0.1);
            ASSERT_TRUE(sdk->CloseOverlay());
        } else {
            ASSERT_TRUE(sdk->CancelOverlay());
        }
        Settle(4);
    }
    // The key changes reported to analytics: (location, signed count).
    std::vector<std::pair<std::string, int>> KeyEvents() const {
        std::vector<std::pair<std::string, int>> out;
        for (auto& e : analytics->Events())
            if (e.title == "get_key" || e.title == "use_key") {
                std::string location, count;
                for (auto& [k, v] : e.params) (k == "location" ? location : k == "count" ? count : k) = v;
                out.emplace_back(location, std::stoi(count));
            }
        return out;
    }

    platform::SceneObject* Make(const std::string& key) {
        auto made = platform::Instantiate(key);
        EXPECT_TRUE(made.ok()) << made.error();
        return made.ok() ? *made : nullptr;
    }
    platform::SceneObject* MakeJson(const platform::Json& root) {
        platform::Json doc = {{"format", "pelomir-template/1"}, {"root", root}};
        auto made = platform::InstantiateJson(doc, "test");
        EXPECT_TRUE(made.ok()) << made.error();
        return made.ok() ? *made : nullptr;
    }
    // Every notice published from now on.
    void WatchNotices() {
        watch_ = platform::rx::MessageBroker::Current().Messages<ShowNoticeMessage>().Subscribe(
            [this](const ShowNoticeMessage& m) { notices.push_back(m.Message); });
    }

    static platform::SceneObject& At(platform::SceneObject* root, const char* path) {
        platform::SceneObject* o = root ? root->Find(path) : nullptr;
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }
    static std::string TextOf(platform::SceneObject* root, const char* path) {
        return At(root, path).GetComponent<platform::Text>()->GetText();
    }
    static bool Shown(platform::SceneObject* root, const char* path) { return At(root, path).ActiveInHierarchy(); }

    // A finger tap at the centre of the object as last drawn: down one frame, up the next.
    void Tap(platform::SceneObject& o) {
        auto at = platform::ScreenPointOf(o);
        ASSERT_TRUE(at.ok()) << at.error();
        platform::Vec2 p = *at;
        auto& in = platform::Input::Current();
        in.BeginTouch(0, p);
        world.Step();
        in.EndTouch(0, p);
        world.Step();
    }
    void Tap(platform::SceneObject* root, const char* path) { Tap(At(root, path)); }

    std::vector<std::string> notices;

private:
    platform::rx::Disposable watch_;
};

}  // namespace pelomir::testing
