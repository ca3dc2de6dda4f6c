/*
 * Enters one catalogue level through the game's normal start-up and, if given a script, plays it
 * there. Open finds the level's index and leaves start options that GameManager uses to enter it,
 * so it must run before the game starts. With a script, the main scene's ready signal leads to
 * OnMainReady, which starts the player on the level's root one frame later and then follows that
 * root as it is replaced. Impl holds the player and the subscriptions, so the runner must live as
 * long as the script is to play.
 */
#include "LevelRunner.h"

#include "blocks/LevelPlay.h"
#include "events/signin/AttendanceController.h"
#include "game/GameManager.h"
#include "game/MainSceneController.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/log/Log.h"
#include "platform/rx/Sources.h"

namespace pelomir::app {
using namespace platform;

namespace {
// The level on screen: the first object under the main scene's game root that stays.
SceneObject* LevelOnScreen() {
    MainSceneController* main = MainSceneController::Instance();
    SceneObject* root = main ? main->GameCanvas.Get() : nullptr;
    if (!root) return nullptr;
    // Objects being destroyed can still be in the child list, so a level being rebuilt would
    // otherwise give its old root.
    for (size_t i = 0; i < root->ChildCount(); ++i)
        if (!root->Child(i).IsDestroying()) return &root->Child(i);
    return nullptr;
}

std::shared_ptr<GameSetting> Catalogue() {
    auto r = LoadSettingsAsset<GameSetting>(GAME_SETTING_KEY);
    return r ? *r : nullptr;
}
}  // namespace

struct LevelRunner::Impl {
    std::string key;
    std::unique_ptr<InputScriptPlayer> player;
    rx::Disposable results, deferred;
    uint64_t readyHandler = 0;
    bool started = false;
    ScriptReport none;

    // The level's screen is up (the main scene instantiated its templates this frame):
    // the script starts on the level's root on the next frame.
    void OnMainReady() {
        if (started || !player) return;
        deferred = rx::NextFrame().Subscribe([this](const rx::Unit&) {
            SceneObject* level = LevelOnScreen();
            // Both are tested again because a frame has passed. With no level yet, started stays
            // false, so a later ready signal tries again.
            if (started || !level) return;
            started = true;
            bound = level;
            player->StartWith(*level);
            // A level that rebuilds itself gets new objects: the script follows them.
            follow = rx::EveryFrame().Subscribe([this](const long&) {
                SceneObject* now = LevelOnScreen();
                if (!now || now == bound.Get()) return;
                bound = now;
                player->Rebind(*now);
            });
        });
    }
    Ref<SceneObject> bound;
    rx::Disposable follow;

    ~Impl() {
        // The handler holds a bare pointer to this object, so it must be gone before the object
        // is. An id of 0 means that none was added.
        if (readyHandler) MainSceneController::RemoveOnReady(readyHandler);
    }
};

std::optional<std::string> LevelRunner::LevelOfTemplate(const std::string& templateKey) {
    auto gs = Catalogue();
    if (!gs) return std::nullopt;
    for (auto& info : gs->LevelInfos)
        if (info && !info->GameAssetsRefernces.empty() && info->GameAssetsRefernces.front().key == templateKey) {
            // Drops the seven characters of "levels/": levels/level_007 gives level_007, the form
            // Open takes.
            const std::string& k = info->assetKey;
            return k.rfind("levels/", 0) == 0 ? k.substr(7) : k;
        }
    return std::nullopt;
}

Result<std::unique_ptr<LevelRunner>> LevelRunner::Open(const std::string& key, std::optional<InputScript> script) {
    auto gs = Catalogue();
    if (!gs) return Fail("the game settings (content/GameSetting.json) do not load");
    int32_t index = -1;
    for (size_t i = 0; i < gs->LevelInfos.size(); ++i)
        if (gs->LevelInfos[i] && gs->LevelInfos[i]->assetKey == "levels/" + key) index = static_cast<int32_t>(i);
    if (index < 0) return Fail("level " + key + " is not in the catalogue (GameSetting's LevelInfos)");

    auto impl = std::make_unique<Impl>();
    impl->key = key;
    GameManager::StartOptions options;
    options.splashSeconds = 0;
    options.firstScreen = [index] { GameManager::EnterLevelScene(index); };
    GameManager::SetStartOptions(std::move(options));
    if (script) {
        // A replay plays the level, not the day's sign-in calendar over it.
        AttendanceController::SetAutoShow(false);
        impl->player = std::make_unique<InputScriptPlayer>(std::move(*script), ObjectScreenCentre);
        impl->results = WatchLevelResults(*impl->player);
        // The pointer stays good when impl moves into the runner, since the object on the heap
        // does not move.
        Impl* raw = impl.get();
        impl->readyHandler = MainSceneController::AddOnReady([raw] { raw->OnMainReady(); });
    }
    return std::unique_ptr<LevelRunner>(new LevelRunner(std::move(impl)));
}

LevelRunner::LevelRunner(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, not in the header, because unique_ptr needs the complete Impl to delete it.
LevelRunner::~LevelRunner() = default;

bool LevelRunner::HasScript() const { return impl_->player != nullptr; }
bool LevelRunner::Playing() const { return impl_->player && !impl_->player->Finished(); }
const ScriptReport& LevelRunner::Report() const { return impl_->player ? impl_->player->Report() : impl_->none; }
const std::string& LevelRunner::Key() const { return impl_->key; }

}  // namespace pelomir::app
