#include "AppSetup.h"

#include "platform/adview/DesktopSdkView.h"
#include "platform/analytics/Analytics.h"
#include "platform/audio/Audio.h"
#include "platform/bridge/DesktopAndroidViews.h"
#include "platform/bridge/DesktopSdk.h"
#include "MyServerClient/ClientController.h"
#include "MyServerClient/Register.h"
#include "platform/log/Log.h"
#include "platform/device/WebPage.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "platform/animation/Animator.h"
#include "platform/input/Gestures.h"
#include "platform/input/Input.h"
#include "audio/SoundManager.h"
#include "language/LanguageTypes.h"
#include "blocks/BlockTypes.h"
#include "levels/LevelScriptTypes.h"
#include "engine/EngineTypes.h"
#include "save/SaveHandler.h"
#include "engine/OutcomeTypes.h"
#include "game/GameSetting.h"
#include "sdk/MainLoopDispatcher.h"
#include "sdk/SdkTypes.h"
#include "sdk/VorkanSdk.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/UiTypes.h"
#include "examples/GalleryParts.h"
#include "platform/tween/TweenAnimation.h"
#include "ui/GameUiTypes.h"
#include "events/signin/AttendanceController.h"
#include "events/festival/FestivalManager.h"
#include "events/festival/FestivalPanels.h"
#include "MyServerClient/redeem/RedemptionCodeController.h"
#include "ui/ingame/IngameUiTypes.h"
#include "park/HangupManager_New.h"
#include "park/RegisterPark.h"
#include "ui/selection/LevelSelection.h"

namespace pelomir::app {

void RegisterAllTypes(platform::TypeRegistry& registry) {
    platform::RegisterCoreTypes(registry);
    // Each module adds its Register...Types(registry) call below.
    platform::RegisterInputTypes(registry);
    platform::RegisterBridgeTypes(registry);
    RegisterSdkTypes(registry);
    RegisterAudioTypes(registry);
    RegisterLanguageTypes(registry);
    platform::RegisterPhysicsTypes(registry);
    platform::RegisterAnimationTypes(registry);
    platform::tween::RegisterTweenTypes(registry);
    RegisterMyServerClientTypes(registry);
    RegisterEngineTypes(registry);
    platform::RegisterUiTypes(registry);  // with the drawing types
    RegisterGameUiTypes(registry);
    RegisterSigninTypes(registry);
    RegisterRedemptionPanelTypes(registry);
    RegisterExampleTypes(registry);
    RegisterOutcomeTypes(registry);
    RegisterBlockTypes(registry);
    RegisterLevelScriptTypes(registry);
    RegisterGameTypes(registry);
    RegisterIngameUiTypes(registry);
    RegisterLevelSelectionTypes(registry);
    RegisterParkTypes(registry);
    RegisterFestivalTypes(registry);
}

void StartDesktopPlatform(const std::filesystem::path& dataDir, bool headless) {
    using namespace platform;
    MainLoopDispatcher::CreateAtStartup();
    storage::DataFolder::Set(dataDir);
    // The game's start-up initialises the park through this link.
    HangupManager_New::Link();
    FestivalManager::Link();
    // Opened before the first frame; the game's start-up finds it open (it opens once).
    SaveHandler::Initialize();
    Analytics::Install(std::make_shared<JsonLinesAnalytics>(dataDir / "analytics.jsonl"));
    const auto& content = Content::Current();
    DesktopSdkOptions sdk;
    sdk.remoteFile = content.PathOf("settings/remote");
    sdk.remoteOverride = dataDir / "remote.json";
    sdk.configFile = content.PathOf("settings/desktop_sdk");
    sdk.configOverride = dataDir / "desktop_sdk.json";
    sdk.analyticsFile = dataDir / "sdk-agent.jsonl";
    DesktopAndroidViews::Install(DesktopSdk::Install(sdk));
    DesktopSdkView::Create();
    // Started with the platform, so that every way into the game (a level, a template,
    // a script) gets its rewards; the game's own start-up then finds it started.
    VorkanSdk::VorkanSdkController::Init();
    AudioSystem::Current().Open(!headless);
    // Web pages open in the system's browser only with a window; headless runs record them.
    WebPage::Current().SetMode(headless ? WebPage::Mode::Record : WebPage::Mode::System);
    // A paused application is silent, as on a phone.
    Input::Current().PauseChanged().Connect([](bool paused) { AudioSystem::Current().SetPaused(paused); }).Release();
    // The key-code client: its dispatcher now, its connection with the first request.
    auto server = ServerSettings::Load(content.PathOf("settings/server"), dataDir / "settings" / "server.json");
    if (server)
        ClientController::SetSettings(*server);
    else
        LogError("net", "server settings: {}", server.error());
    ClientController::ConnectToServerBeforeSceneLoad();
}

}  // namespace pelomir::app
