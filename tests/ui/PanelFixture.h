#pragma once
// A world for the panels: the desktop SDK and the dispatcher (SdkWorld), the save
// store in a temporary folder, every registered type, the software renderer and the
// pointer event system, so that taps land on what is drawn.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "../sdk/SdkFixture.h"
#include "AppSetup.h"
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
#include "ui/ShowNoticeMessage.h"

namespace pelomir::testing {

inline std::filesystem::path PanelContentRoot() {
    const char* env = std::getenv("PELOMIR_CONTENT_DIR");
    return env ? std::filesystem::path(env) : std::filesystem::path("content");
}

struct PanelWorld : SdkWorld {
    void SetUp() override {
        SdkWorld::SetUp();
        auto r = platform::RenderSystem::Current().StartOffscreen(PanelContentRoot());
        ASSERT_TRUE(r.ok()) << r.error();
        platform::storage::DataFolder::Set(dir);
        SaveHandler::Configure({});
        SaveHandler::Initialize();
        app::RegisterAllTypes(platform::TypeRegistry::Global());
        platform::EventSystem::Current();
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
