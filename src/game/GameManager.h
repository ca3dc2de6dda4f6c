#pragma once
// The player's profile, where the player is, the rules that move the player from level
// to level, interstitial pacing, the start-up sequence and every screen change.
// Static: one state per run, kept in the current Context (every test starts fresh).
//
// Profile values live in the save store's system data and are read and written through
// it on every access; only the two level lists are cached. Changes are announced on
// read-only streams over private subjects; the two one-time notices
// (OnGameSettingLoad, OnGameManagerReady) replay to late subscribers.
//
// The park and the festival are separate modules: they tell GameManager what it needs
// through SetParkLink / SetFestivalLink, so this module never depends on them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/GameSetting.h"
#include "platform/rx/Observable.h"
#include "sdk/VorkanSdk.h"

namespace pelomir {

class GameManager {
public:
    using Unit = platform::rx::Unit;
    using AdEvent = VorkanSdk::VorkanAdSdkController::AdEvent;

    // Save keys (system data).
    static constexpr const char* LAST_LEVEL_TITLE = "LastLevel";
    static constexpr const char* LEVEL_DATA_TITLE = "LevelData";
    static constexpr const char* SP_LEVEL_DATA_TITLE = "SPLevelData";
    static constexpr const char* KEY_COUNT_TITLE = "KC";
    static constexpr const char* SIGNUP_DATE_TITLE = "su_d";
    static constexpr const char* SIGNUP_COUNT_TITLE = "su_c";
    static constexpr const char* TREASURE_COUNTER_TITLE = "__tc__";
    // The node whose completion signal opens the special-level notice panel.
    static constexpr const char* SHOW_ENTER_SP_LEVEL_NOTICE_NCID = "ztKAEdi3mgpTQ0ACa8WeI";
    // Keys given by the n-th sign-in (n from 0).
    static constexpr int32_t signupKeyCount[7] = {1, 2, 2, 2, 2, 2, 3};

    // Level states in LevelData.
    static constexpr int32_t LOCKED = 0, UNLOCKED = 1, CLEARED = 2;

    // Build indices of the scenes.
    static constexpr int START_SCENE = 0, LOADING_SCENE = 1, MAIN_SCENE = 2;
    // The start scene shows at least this long.
    static constexpr double SPLASH_SECONDS = 7.0;
    // Player-made screen changes fade the main scene out this long first.
    static constexpr float FADE_SECONDS = 0.2f;

    // ---- streams --------------------------------------------------------------------
    static const platform::rx::Observable<Unit>& OnGameSettingLoad();    // replays
    static const platform::rx::Observable<Unit>& OnEnterLoadingScene();
    static const platform::rx::Observable<Unit>& OnEnterMainScene();
    static const platform::rx::Observable<Unit>& OnEnterHangupScene();
    static const platform::rx::Observable<Unit>& OnLeaveHangupScene();
    // Level index, or -1 for a selection screen.
    static const platform::rx::Observable<int32_t>& OnEnterLevel();
    // The signed change.
    static const platform::rx::Observable<int32_t>& OnKeyCountChange();
    // The new sign-in count.
    static const platform::rx::Observable<int32_t>& OnSignup();
    // Main-line index (first clears only), festival index or extra-level index.
    static const platform::rx::Observable<int32_t>& OnLevelFirstClear();
    static const platform::rx::Observable<Unit>& OnGameManagerReady();  // replays

    // ---- the settings asset -----------------------------------------------------------
    // Null until loaded.
    static std::shared_ptr<const GameSetting> Setting();
    // Installs a catalogue directly (tests, tools); fires OnGameSettingLoad if not yet.
    static void SetGameSetting(std::shared_ptr<const GameSetting> setting);
    static const std::vector<std::shared_ptr<LevelInfo>>& FestivalLevelInfos();
    // The park's settings asset (see GameSetting::hangUpSetting).
    static std::shared_ptr<platform::SettingsAsset> hangUpSetting();
    // Notice texts of the settings asset (after profile load).
    static const std::vector<std::shared_ptr<MLT_Asset>>& MessageAssets();

    // ---- asset lists for the next screen (filled here, consumed by AssetsHandler) ------
    static std::vector<platform::AssetKey>& PreloadingUiAssets();
    static std::vector<platform::AssetKey>& PreloadingGameAssets();
    static std::vector<platform::AssetKey>& PendingAssets();

    // ---- profile queries -----------------------------------------------------------
    static bool InitDone();
    static int32_t KeyCount();
    static int32_t SignupCount();
    static int32_t TreasureCounter();
    static void SetTreasureCounter(int32_t value);
    static int32_t TotalLevelCount();
    static int32_t PassedLevelCount();
    static std::vector<int32_t> CurrentLevelClearState();
    static std::vector<bool> SpLevelData();
    // The level to continue with (never -1 after start-up unless the catalogue is empty).
    static int32_t CurrentLevel();
    // The saved main-line position: -1 while not in a main-line level.
    static int32_t CurrentMainLineLevel();
    static std::optional<std::pair<int32_t, int32_t>> CurrentExtraLevel();
    static int32_t CurrentFestivalLevel();
    // The record of the level being played (extra, festival, else main line); null if none.
    static std::shared_ptr<const LevelInfo> CurrentLevelInfo();
    static std::shared_ptr<const LevelInfo> GetLevelInfo(int32_t index);
    static int32_t GetLevelIndex(const LevelInfo* info);
    static int32_t GetLevelState(const LevelInfo* info);
    static int32_t GetLevelState(int32_t index);
    static bool IsSPLevel(int32_t level);
    static bool IsSPLevelUnlocked(int32_t level);

    // ---- clock and times -------------------------------------------------------------
    // Whole Unix seconds by the start-up snapshot plus the real time since; the largest
    // 64-bit value until the profile is loaded and the snapshot taken.
    static int64_t CurrentTimeStamp();
    static bool ClockReady();
    static std::string GetEnterTimeString();
    static bool CanSignup();
    static double GetSignUpDateDiff();
    // Takes the snapshot: UTC read on a worker, stored on the main thread.
    static void TryGetTime();
    static float AdCounter();
    static void SetAdCounter(float value);
    static float LastAdTime();

    // ---- commands --------------------------------------------------------------------
    // The only way the key count changes. Never fails; callers check KeyCount first.
    static void ChangeKeyCount(const std::string& location, int32_t diff);
    static void ShowGetKeyPanel(int32_t nKey);
    static void SignUp();
    // From the special-level notice: enter the special level after the current one, or
    // pass over it.
    static void EnterSpLevel();
    static void SkipSpLevel();
    static void ClearCurrentLevelIndex();

    // ---- screen changes ----------------------------------------------------------------
    static void EnterLevelSelectScene();
    static void EnterLevelScene(int32_t level);
    static void EnterHangupScene();
    static void LeaveHangeupScene();
    static void EnterFestivalLevelSelectScene();
    static void EnterFestivalLevel(int32_t nLevelIndex);
    static void EnterExtraLevel(int32_t nExtraTrunkIndex, int32_t nExtraLevelIndex);
    static void ContinueGame();
    // True from the moment a screen change starts until its main scene is ready; entry
    // requests meanwhile are ignored.
    static bool SwitchInProgress();

    // ---- start-up ------------------------------------------------------------------------
    // The start-up sequence: frame rate, settings load, save store, loader, park and
    // festival, SDK, clock, scene notices, rules; then, once system data and the settings
    // are loaded and the splash time has passed, the profile and the first screen.
    static void onGameStart();
    // The profile load (also used by tests and the profile import).
    static void LoadProfile();

    // How the start-up ends, for developer tools and tests; set before onGameStart.
    struct StartOptions {
        double splashSeconds = SPLASH_SECONDS;
        // Instead of the first-screen choice (level selection or park), e.g. one level.
        std::function<void()> firstScreen;
        // Templates of the three scenes; empty: the scene is left empty (tests).
        std::string startTemplate = "templates/scenes/start";
        std::string loadingTemplate = "templates/scenes/loading";
        std::string mainTemplate = "templates/scenes/main";
        // Kept across scenes from the start scene on.
        std::string soundManagerTemplate = "templates/common/sound_manager";
    };
    static void SetStartOptions(StartOptions options);

    // ---- links to the park and the festival ---------------------------------------------
    struct ParkLink {
        // Called at start-up (subscribes to OnGameManagerReady).
        std::function<void()> Initialize;
        // The park's first-visit flag: true until the player has visited the park.
        std::function<bool()> FirstIn;
        // Fires once the park state is ready (within OnGameManagerReady).
        std::function<platform::rx::Observable<Unit>()> OnHangupManagerReady;
        // State of an extra level (0 locked).
        std::function<int32_t(int32_t trunk, int32_t index)> ExtraLevelState;
        // Enters the park's own screen once the main scene is up.
        std::function<void()> OnParkSceneReady;
    };
    struct FestivalLink {
        std::function<void()> Initialize;
        // The festival's level list (FestivalLevelData): non-zero = playable.
        std::function<int32_t(int32_t index)> FestivalLevelState;
    };
    // Called by the park and festival modules before start-up (in the current Context).
    static void SetParkLink(ParkLink link);
    static void SetFestivalLink(FestivalLink link);
};

}  // namespace pelomir
