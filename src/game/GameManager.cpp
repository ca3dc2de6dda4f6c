/*
 * Runs the game's flow: start-up, saved progress, daily sign-in, ads and screen changes, around
 * one State service per context. A screen change fills the asset lists and opens the loading
 * scene; when AssetsHandler reports that loading has finished, the main scene opens, and its ready
 * callback instantiates the templates and lifts the switching flag, which refuses other changes
 * meanwhile. In-game events arrive through subscriptions made in onGameStart; their handlers apply
 * the progression rules and call the public entry methods. Levels are zero-based, and each tenth
 * one (9, 19 and so on) is special.
 */
#include "game/GameManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "assets/AssetsHandler.h"
#include "engine/InGameEventsHandler.h"
#include "engine/LevelFinishAction.h"
#include "engine/NodeController.h"
#include "game/GameAnalysis.h"
#include "game/MainSceneController.h"
#include "messages/ShowGetKeyPanelMsg.h"
#include "messages/ShowNoticeMessage.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/core/Context.h"
#include "platform/core/Random.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/device/DeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/rx/Rx.h"
#include "platform/threading/DispatchQueue.h"
#include "platform/threading/Worker.h"
#include "platform/time/Time.h"
#include "save/SaveHandler.h"
#include "sdk/SalviEventMgr.h"

namespace pelomir {

using namespace platform;
using VorkanSdk::VorkanAdSdkController;
using VorkanSdk::VorkanAnalyticsSdkController;
using VorkanSdk::VorkanSdkController;
using Unit = rx::Unit;

namespace {
// Fetched from the current Context, so each context has its own copy. settingLoad and ready are
// AsyncSubjects: they deliver on completion, and a later subscriber still gets the value. The
// plain subjects reach just those subscribed at the time.
struct State {
    rx::AsyncSubject<Unit> settingLoad, ready;
    rx::Subject<Unit> enterLoading, enterMain, enterHangup, leaveHangup;
    rx::Subject<int32_t> enterLevel, keyCountChange, signup, levelFirstClear;

    // Null until SetGameSetting runs. The entry methods test it with SettingReady before they read
    // it.
    std::shared_ptr<const GameSetting> setting;
    // One state per main-line level, sized to LevelInfos by LoadProfile. ValidLevel checks against
    // this vector, so until the profile is loaded each index is out of range and its state reads
    // as LOCKED.
    std::vector<int32_t> levelData;
    // One flag per special level: entry 0 is level 9, entry 1 is level 19. The vector may be
    // shorter than the number of special levels; a missing entry counts as not unlocked.
    std::vector<bool> spLevelData;
    std::vector<std::shared_ptr<MLT_Asset>> messageAssets;
    bool initDone = false;
    int32_t currentLevel = 0;  // the level to continue with
    // Trunk and index of the extra level being played. At most one of extra and festival is set,
    // because each level entry resets the other. With neither set, the main line or no level is
    // current.
    std::optional<std::pair<int32_t, int32_t>> extra;
    int32_t festival = -1;

    // UTC seconds and the real time since start, taken at the same moment. CurrentTimeStamp adds
    // the time gone by since then. Both are meaningless until clockReady is true.
    int64_t timeStamp = 0;
    double timeSinceStartUp = 0;
    bool clockReady = false;
    // adCounter acts as the chance of a full-screen ad: CheckFullscreen compares it with a random
    // draw. Entering a level above 9 raises it by one, and each ad shown there takes one off.
    float lastAdTime = 0, adCounter = 0;
    double enterTime = 0;

    GameManager::StartOptions options;
    GameManager::ParkLink park;
    GameManager::FestivalLink fest;
    // True during a fade, and again from LoadLoadingScene until InstantiateLoaded. Requests that
    // come in between are dropped, not queued.
    bool switching = false;
    bool offering = false;  // a rewarded video asked for, not yet shown
    bool started = false;
    // Stored here because the completion callback captures nothing and reads the result through
    // this handle.
    AssetHandle<GameSetting> settingHandle;
    std::vector<rx::Disposable> subs;
    uint64_t readyHandler = 0;
    Connection sceneConn;
};
State& S() { return Context::Current().Service<State>(); }

double Now() { return Time::Current().RealtimeSinceStartup(); }

// Gives an empty list until the settings arrive, so callers can take a reference and a size of 0
// without a null check.
const std::vector<std::shared_ptr<LevelInfo>>& MainLine() {
    static const std::vector<std::shared_ptr<LevelInfo>> none;
    auto& s = S();
    return s.setting ? s.setting->LevelInfos : none;
}

void Notice(const std::string& text) { rx::MessageBroker::Current().Publish(ShowNoticeMessage{text, {}}); }

// Tries the list copied by LoadProfile first. Before that has run, or when the entry is missing
// there, the list in the settings answers, so a notice can also be shown early.
void NoticeFromAssets(size_t index) {
    auto& m = S().messageAssets;
    if (index < m.size() && m[index]) {
        Notice(m[index]->MLT.Text());
    } else if (auto& s = S(); s.setting && index < s.setting->MessageAssets.size() && s.setting->MessageAssets[index]) {
        Notice(s.setting->MessageAssets[index]->MLT.Text());
    } else {
        LogWarn("game", "notice {} has no text in the game settings", index);
    }
}

int32_t SavedCurrentLevel() { return SaveHandler::GetSystemData<int32_t>(GameManager::LAST_LEVEL_TITLE, -1); }
void SetSavedCurrentLevel(int32_t level) { SaveHandler::SetSystemData<int32_t>(GameManager::LAST_LEVEL_TITLE, level, true); }
void StoreLevelData(bool now) { SaveHandler::SetSystemData(GameManager::LEVEL_DATA_TITLE, S().levelData, now); }

bool ValidLevel(int32_t i) { return i >= 0 && i < static_cast<int32_t>(S().levelData.size()); }

// Raises LOCKED to UNLOCKED and changes nothing else. A cleared level is not set back, and an
// index past the end is ignored, so callers may pass n + 1 for the last level.
void Unlock(int32_t i) {
    auto& d = S().levelData;
    if (ValidLevel(i) && d[i] == GameManager::LOCKED) d[i] = GameManager::UNLOCKED;
}

// Unlocks the level after n, and the one after that when the next is special, so a
// special level never blocks the main line.
void UnlockAfter(int32_t n) {
    Unlock(n + 1);
    // For n = 8 the next level, 9, is special, and 8 + 2 divides by ten, so 9 and 10 both unlock.
    // For n = 9 just 10 does.
    if ((n + 2) % 10 == 0) Unlock(n + 2);
}

// The entries of `a`, then those of `b` not yet present.
void Union(std::vector<AssetKey>& a, const std::vector<AssetKey>& b) {
    for (const auto& k : b)
        if (!k.empty() && std::find(a.begin(), a.end(), k) == a.end()) a.push_back(k);
}

// The three lists of a level screen (main line, festival or extra level).
void FillLevelLists(const LevelInfo& info) {
    // The setting is dereferenced without a check: callers must have passed SettingReady.
    const GameSetting& gs = *S().setting;
    auto& ui = AssetsHandler::PreloadingUiAssets();
    ui.clear();
    // A level that replaces the original interface starts from an empty list and brings just its
    // own additions; the others get the common in-game set first.
    if (!info.ReplaceOriginalUi) ui = gs.InGameUiReferences;
    Union(ui, info.AdditionUiAssetsReferences);
    AssetsHandler::PreloadingGameAssets() = info.GameAssetsRefernces;
    auto& pending = AssetsHandler::PendingAssets();
    // Assigned, not merged, so AddPendingLevel has to run after this function or its entries would
    // be lost.
    pending = gs.InGameUiReferences;
    Union(pending, gs.HangupUiReferences);
}

void AddPendingLevel(const LevelInfo& info) {
    auto& pending = AssetsHandler::PendingAssets();
    Union(pending, S().setting->InGameUiReferences);
    Union(pending, info.AdditionUiAssetsReferences);
    Union(pending, info.GameAssetsRefernces);
}

void LoadLoadingScene() {
    // Set before the load starts, so whatever runs during it already finds a change under way.
    // InstantiateLoaded clears the flag once the main scene is ready.
    S().switching = true;
    World::Current().LoadScene(GameManager::LOADING_SCENE);
}

// A selection screen: its own interface; the in-game and park interfaces and every
// unlocked level's templates load in the background.
void EnterSelection(const std::vector<AssetKey>& uiReferences) {
    const GameSetting& gs = *S().setting;
    AssetsHandler::PreloadingUiAssets() = uiReferences;
    AssetsHandler::PreloadingGameAssets().clear();
    auto& pending = AssetsHandler::PendingAssets();
    pending = gs.InGameUiReferences;
    Union(pending, gs.HangupUiReferences);
    auto& d = S().levelData;
    // Both lengths bound the loop, since levelData and LevelInfos are separate lists. Cleared
    // levels add nothing here: the state must equal UNLOCKED.
    for (size_t i = 0; i < d.size() && i < gs.LevelInfos.size(); ++i)
        if (d[i] == GameManager::UNLOCKED && gs.LevelInfos[i]) {
            Union(pending, gs.LevelInfos[i]->AdditionUiAssetsReferences);
            Union(pending, gs.LevelInfos[i]->GameAssetsRefernces);
        }
    // Comes before the -1 is sent out, so a subscriber that asks for the current main-line, extra
    // or festival level finds none.
    GameManager::ClearCurrentLevelIndex();
    S().enterLevel.OnNext(-1);
    VorkanAdSdkController::HideBannerAd();
    LoadLoadingScene();
}

// Fades the main scene out, then runs the change. A change already under way takes
// the request instead (two quick taps change the screen once).
void AfterFadeOut(std::function<void()> change) {
    auto& s = S();
    if (s.switching) {
        LogDebug("game", "screen change under way: request ignored");
        return;
    }
    MainSceneController* main = MainSceneController::Instance();
    // With no main scene, or a mask that already covers it, the change runs at once, inside this
    // call. That also lets an entry method called at the end of one fade go on without a second.
    if (!main || main->MaskAlpha() >= 0.999f) return change();  // nothing to fade
    s.switching = true;
    main->FadeOut(GameManager::FADE_SECONDS, [change = std::move(change)] {
        // Must drop before the change runs: the entry methods begin with RefuseWhileSwitching and
        // would turn down the very change this fade was made for.
        S().switching = false;
        change();
    });
}

bool RefuseWhileSwitching(const char* what) {
    if (!S().switching) return false;
    LogDebug("game", "{}: a screen change is under way", what);
    return true;
}

bool SettingReady(const char* what) {
    if (S().setting) return true;
    LogWarn("game", "{} before the game settings are loaded", what);
    return false;
}

// The rewarded-video sequence for GameManager's own offers (no panel owns them).
void OfferVideo(GameManager::AdEvent event, std::function<void()> grant) {
    // One video at a time: a second tap while one is being offered or shown would make
    // the second show fail and take the first one's reward with it.
    if (S().offering || SalviEventMgr::HasAdRewardAction()) {
        LogDebug("game", "a rewarded video is already under way: {} ignored", VorkanAdSdkController::Name(event));
        return;
    }
    if (!VorkanSdkController::GetIncentiveAd() || !VorkanAdSdkController::IsIncludeAd()) {
        Notice("暂未开放～");
        return;
    }
    // Covers the time between asking for an ad and the answer. After that the registered reward
    // action blocks a second offer.
    S().offering = true;
    VorkanAdSdkController::HasRewardAdHandle(event, [event, grant = std::move(grant)]() mutable {
        // Dropped first, whatever the answer is, so the player can try again when no ad was
        // available.
        S().offering = false;
        if (VorkanAdSdkController::HasRewardAd(event)) {
            // The reward is registered before the video is shown, so it is in place by the time
            // the show reports back.
            SalviEventMgr::InvokeAdRewardEvent(std::move(grant));
            VorkanAdSdkController::ShowRewardAd(event);
        } else {
            Notice("暂无广告，请稍后重试～");
        }
    });
}

void CheckFullscreen(GameManager::AdEvent event) {
    auto& s = S();
    float r = Random::Current().Value();
    // With a draw of 0.25, a counter of 0.3 goes on and one of 0.2 stops here. The higher the
    // counter, the likelier the ad.
    if (!(r < s.adCounter)) return;
    // Keeps full-screen ads from this function more than a minute apart. When the minute is not
    // over the counter stays as it is, so the chance is not used up. lastAdTime starts at 0, so
    // the first minute after start-up shows none either.
    if (Now() - s.lastAdTime > 60.0) {
        s.adCounter -= 1;
        s.lastAdTime = static_cast<float>(Now());
        VorkanAdSdkController::ShowInterstitialVideoAd(event);
    }
}

// The park counts as linked once FirstIn is set. The other callbacks of the link are tested where
// they are used.
bool ParkLinked() { return static_cast<bool>(S().park.FirstIn); }

// Index 6 is the seventh level. Clearing it opens both the park and the festival list.
bool SeventhCleared() { return GameManager::GetLevelState(6) >= GameManager::CLEARED; }

void EnterSpLevelAt(int32_t level) {
    if (!GameManager::IsSPLevel(level)) return;
    if (level >= GameManager::TotalLevelCount()) return;  // no such level: nothing to offer
    // Position in spLevelData: level 9 gives (9 + 1) / 10 - 1 = 0, level 19 gives 1.
    size_t k = static_cast<size_t>((level + 1) / 10 - 1);
    auto& sp = S().spLevelData;
    if (k < sp.size() && sp[k]) {
        AfterFadeOut([level] { GameManager::EnterLevelScene(level); });
        return;
    }
    OfferVideo(GameManager::AdEvent::special, [level, k] {
        auto& d = S().spLevelData;
        // Grows just far enough for this entry. The new entries before it are false, so special
        // levels that were passed over stay locked.
        if (d.size() <= k) d.resize(k + 1, false);
        d[k] = true;
        // Saved before the screen change, so the unlock the player earned is kept even when
        // AfterFadeOut ignores the request.
        SaveHandler::SetSystemData(GameManager::SP_LEVEL_DATA_TITLE, d, true);
        AfterFadeOut([level] { GameManager::EnterLevelScene(level); });
    });
}

void GrantSignup(const std::string& location) {
    // Checked again at grant time: a second reward (or a day that ran out) grants nothing.
    if (!GameManager::CanSignup()) return;
    int32_t count = GameManager::SignupCount();
    // count is the number of sign-ins already taken and picks the reward: the first sign-in uses
    // entry 0. The clamp keeps an odd saved value, such as -1, inside the table.
    GameManager::ChangeKeyCount(location, GameManager::signupKeyCount[std::clamp(count, 0, 6)]);
    SaveHandler::SetSystemData<int32_t>(GameManager::SIGNUP_COUNT_TITLE, count + 1, true);
    auto now = SaveDateTime(std::chrono::seconds(GameManager::CurrentTimeStamp()));
    SaveHandler::SetSystemData(GameManager::SIGNUP_DATE_TITLE, now, true);
    // Sent after count and date are stored, so a subscriber that asks CanSignup or SignupCount
    // gets the new answer. The value is the new count.
    S().signup.OnNext(count + 1);
}

// ---- the progression rules on the in-game events ----

void OnLevelSelected(int32_t level) {
    int32_t state = GameManager::GetLevelState(level);
    if (state > GameManager::LOCKED) {
        // A state above LOCKED does not open a special level by itself: it also needs its flag in
        // spLevelData, which EnterSpLevelAt checks and offers a video for.
        if (GameManager::IsSPLevel(level)) return EnterSpLevelAt(level);
        AfterFadeOut([level] { GameManager::EnterLevelScene(level); });
    } else {
        NoticeFromAssets(0);
    }
}

void OnLevelClear() {
    auto& s = S();
    CheckFullscreen(GameManager::AdEvent::success);
    std::string took = GameManager::GetEnterTimeString();
    // Extra and festival clears leave levelData alone. They are reported and passed on with the
    // index in their own list, and this happens for each clear, repeats included. Which kind of
    // level it was has to be read from CurrentExtraLevel or CurrentFestivalLevel.
    if (s.extra) {
        GameAnalysis::SendEvent(GameEvents::ParkExtraLevelClear(s.extra->first, s.extra->second, took));
        s.levelFirstClear.OnNext(s.extra->second);
        return;
    }
    if (s.festival >= 0) {
        GameAnalysis::SendEvent(GameEvents::FestivalLevelClear(s.festival, took));
        s.levelFirstClear.OnNext(s.festival);
        return;
    }
    // Uses the saved index and not currentLevel: ClearCurrentLevelIndex sets the saved one to -1,
    // so a clear that arrives after the level was left is recognised and ignored.
    int32_t n = SavedCurrentLevel();
    if (!ValidLevel(n)) {
        LogWarn("game", "a level clear arrived with no main-line level current ({}): ignored", n);
        return;
    }
    GameAnalysis::SendEvent(GameEvents::LevelClear(n, took));
    UnlockAfter(n);
    // Read before the state is overwritten, because it decides whether the treasure counter rises
    // and whether a first clear is announced. Playing a cleared level again does neither.
    int32_t old = s.levelData[n];
    if (old != GameManager::CLEARED) GameManager::SetTreasureCounter(GameManager::TreasureCounter() + 1);
    s.levelData[n] = GameManager::CLEARED;
    StoreLevelData(true);
    if (old == GameManager::LOCKED || old == GameManager::UNLOCKED) s.levelFirstClear.OnNext(n);
}

void OnEnterNextLevel() {
    auto& s = S();
    // The next index is not checked here. Past the last level, EnterExtraLevel goes to the park
    // and EnterFestivalLevel to the festival list.
    if (s.extra) return GameManager::EnterExtraLevel(s.extra->first, s.extra->second + 1);
    if (s.festival >= 0) return GameManager::EnterFestivalLevel(s.festival + 1);
    int32_t n = SavedCurrentLevel();
    if (n < 0) {
        LogWarn("game", "next level asked with no main-line level current: ignored");
        return;
    }
    // For n = 8 this is true when level 9 exists. After the last level it is false, and
    // EnterLevelScene(n + 1) then finds the index out of range and opens the level list.
    bool nextSpecial = (n + 2) % 10 == 0 && n + 1 < GameManager::TotalLevelCount();
    if (!nextSpecial) {
        AfterFadeOut([n] { GameManager::EnterLevelScene(n + 1); });
        CheckFullscreen(GameManager::AdEvent::nextlevel);
        return;
    }
    if (GameManager::IsSPLevelUnlocked(n + 1)) {
        AfterFadeOut([n] { GameManager::EnterLevelScene(n + 1); });
        return;
    }
    // A special level that is still locked is not entered: the node signal goes out instead and
    // the screen stays. EnterSpLevel and SkipSpLevel both work from this position, with level n
    // still the saved one.
    rx::MessageBroker::Current().Publish(NodeController::NodeSignal{
        GameManager::SHOW_ENTER_SP_LEVEL_NOTICE_NCID, true, NodeController::NodeSignal::Type::Complete});
}

void OnLevelSkip() {
    // The reward may come after the player has left the level that asked (another
    // screen, another level): it then skips nothing.
    int32_t asked = SavedCurrentLevel();
    OfferVideo(GameManager::AdEvent::skip, [asked] {
        int32_t n = SavedCurrentLevel();
        if (n != asked || !ValidLevel(n)) return;
        UnlockAfter(n);
        StoreLevelData(true);
        // Goes on through the same event as an ordinary move to the next level, so the
        // special-level check applies here too. The skipped level itself is not marked as cleared.
        InGameEventsHandler::OnEnterNextLevel().OnNext({});
    });
}

void OnReturn() {
    auto& s = S();
    // Both flags are captured before the fade, so the destination depends on the level being left,
    // whatever the state is when the fade ends.
    bool fromExtra = s.extra.has_value();
    bool fromFestival = !fromExtra && s.festival >= 0;
    AfterFadeOut([fromExtra, fromFestival] {
        if (fromExtra) return GameManager::EnterHangupScene();
        if (fromFestival) return GameManager::EnterFestivalLevelSelectScene();
        if (SeventhCleared() && ParkLinked()) return GameManager::EnterHangupScene();
        GameManager::EnterLevelSelectScene();
    });
    VorkanAdSdkController::ShowInterstitialAd(GameManager::AdEvent::back);
}

void OnReset() {
    // The flag is static, so it outlives the attempt; left true, it would carry over into the
    // restarted level.
    LevelFinishAction::bCleared() = false;
    CheckFullscreen(GameManager::AdEvent::resetlevel);
}

void ChooseFirstScreen() {
    auto& s = S();
    if (s.options.firstScreen) return s.options.firstScreen();
    // Without a FirstIn callback the player is treated as new and gets the level list.
    bool firstIn = s.park.FirstIn ? s.park.FirstIn() : true;
    // A park that would refuse the player (seventh level not cleared, as an imported
    // profile can have it) must not leave the start scene standing: the list opens.
    if (!firstIn && ParkLinked() && SeventhCleared())
        GameManager::EnterHangupScene();
    else
        GameManager::EnterLevelSelectScene();
}

void InstantiateLoaded() {
    MainSceneController* main = MainSceneController::Instance();
    // Lifted even when there is no main scene controller; otherwise each later screen change would
    // be refused.
    S().switching = false;
    if (!main) return;
    // A template that fails to instantiate is logged and the rest still go in. Interface templates
    // come before game templates.
    for (auto& t : AssetsHandler::LoadedUiAssets())
        if (auto r = main->InstantiateUiAsset(*t); !r) LogError("game", "{}", r.error());
    for (auto& t : AssetsHandler::LoadedGameAssets())
        if (auto r = main->InstantiateGameAsset(*t); !r) LogError("game", "{}", r.error());
}

void BuildScene(const std::string& key) {
    if (key.empty()) return;
    if (auto r = Instantiate(key); !r) LogError("game", "scene: {}", r.error());
}

// Scenes someone registered before start-up (a test's own) are kept.
void RegisterScenes() {
    World& w = World::Current();
    if (!w.HasScene(GameManager::START_SCENE))
        w.RegisterScene(GameManager::START_SCENE, "Start", [](World&) {
            // The options are read when the scene is built, not when it is registered. The start
            // scene can be built inside this very call, so SetStartOptions has to come before
            // onGameStart.
            auto& o = S().options;
            BuildScene(o.soundManagerTemplate);
            BuildScene(o.startTemplate);
        });
    if (!w.HasScene(GameManager::LOADING_SCENE))
        w.RegisterScene(GameManager::LOADING_SCENE, "Loading", [](World&) { BuildScene(S().options.loadingTemplate); });
    if (!w.HasScene(GameManager::MAIN_SCENE))
        w.RegisterScene(GameManager::MAIN_SCENE, "Main", [](World&) { BuildScene(S().options.mainTemplate); });
    // Opens the start scene just when no scene is active, so a scene already opened stays in
    // place.
    if (w.ActiveSceneIndex() < 0) w.LoadScene(GameManager::START_SCENE);
}

// Local midnight at the start of the day after `t` (Unix seconds).
std::optional<int64_t> NextLocalMidnight(int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm local{};
    if (!localtime_r(&tt, &local)) return std::nullopt;
    // mktime normalises the date, so 31 January plus one becomes 1 February. With tm_isdst at -1
    // it works out daylight saving itself, and a day of 23 or 25 hours still ends at local
    // midnight.
    local.tm_mday += 1;
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    local.tm_isdst = -1;
    std::time_t m = std::mktime(&local);
    if (m == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<int64_t>(m);
}

// Seconds until the next sign-in; 0 when one may be taken now; nullopt when unknown.
std::optional<double> SignupWait() {
    if (!GameManager::ClockReady()) return std::nullopt;
    // Counts 0 to 6 each lead to a sign-in. After the seventh there is no next one, which is
    // reported as unknown and so refused by CanSignup.
    if (GameManager::SignupCount() > 6) return std::nullopt;
    auto date = SaveHandler::GetSystemData<SaveDateTime>(GameManager::SIGNUP_DATE_TITLE, SaveDateTime::min());
    int64_t now = GameManager::CurrentTimeStamp();
    // Never signed in (or a date before 1970): no day to wait for.
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
    if (date == SaveDateTime::min() || secs < 0) return 0.0;
    // A last sign-in later than now means the clock was moved back since: it is kept as
    // now, so the next day comes at the next midnight instead of days or years away.
    if (secs > now) {
        secs = now;
        SaveHandler::SetSystemData(GameManager::SIGNUP_DATE_TITLE, SaveDateTime(std::chrono::seconds(now)), true);
    }
    auto midnight = NextLocalMidnight(secs);
    // When the local date cannot be worked out, the sign-in is allowed instead of being held back.
    if (!midnight) return 0.0;
    // Last sign-in at 22:00 and now 23:00 on the same day gives 3600. At midnight exactly the
    // difference is 0, so the sign-in opens on that second.
    return now > *midnight ? 0.0 : static_cast<double>(*midnight - now);
}
}  // namespace

// ---- streams ----
const rx::Observable<Unit>& GameManager::OnGameSettingLoad() { return S().settingLoad.AsObservable(); }
const rx::Observable<Unit>& GameManager::OnEnterLoadingScene() { return S().enterLoading.AsObservable(); }
const rx::Observable<Unit>& GameManager::OnEnterMainScene() { return S().enterMain.AsObservable(); }
const rx::Observable<Unit>& GameManager::OnEnterHangupScene() { return S().enterHangup.AsObservable(); }
const rx::Observable<Unit>& GameManager::OnLeaveHangupScene() { return S().leaveHangup.AsObservable(); }
const rx::Observable<int32_t>& GameManager::OnEnterLevel() { return S().enterLevel.AsObservable(); }
const rx::Observable<int32_t>& GameManager::OnKeyCountChange() { return S().keyCountChange.AsObservable(); }
const rx::Observable<int32_t>& GameManager::OnSignup() { return S().signup.AsObservable(); }
const rx::Observable<int32_t>& GameManager::OnLevelFirstClear() { return S().levelFirstClear.AsObservable(); }
const rx::Observable<Unit>& GameManager::OnGameManagerReady() { return S().ready.AsObservable(); }

// ---- settings ----
std::shared_ptr<const GameSetting> GameManager::Setting() { return S().setting; }

void GameManager::SetGameSetting(std::shared_ptr<const GameSetting> setting) {
    auto& s = S();
    s.setting = std::move(setting);
    // Setting first, signal second: subscribers may read Setting() at once. A later call replaces
    // the setting without a second signal, as the stream has already completed.
    if (!s.settingLoad.IsCompleted()) {
        s.settingLoad.OnNext({});
        s.settingLoad.OnCompleted();
    }
}

const std::vector<std::shared_ptr<LevelInfo>>& GameManager::FestivalLevelInfos() {
    static const std::vector<std::shared_ptr<LevelInfo>> none;
    auto& s = S();
    return s.setting ? s.setting->FestivalLevelInfos : none;
}

std::shared_ptr<SettingsAsset> GameManager::hangUpSetting() {
    auto& s = S();
    return s.setting ? s.setting->hangUpSetting : nullptr;
}

const std::vector<std::shared_ptr<MLT_Asset>>& GameManager::MessageAssets() { return S().messageAssets; }

std::vector<AssetKey>& GameManager::PreloadingUiAssets() { return AssetsHandler::PreloadingUiAssets(); }
std::vector<AssetKey>& GameManager::PreloadingGameAssets() { return AssetsHandler::PreloadingGameAssets(); }
std::vector<AssetKey>& GameManager::PendingAssets() { return AssetsHandler::PendingAssets(); }

// ---- profile ----
bool GameManager::InitDone() { return S().initDone; }
int32_t GameManager::KeyCount() { return SaveHandler::GetSystemData<int32_t>(KEY_COUNT_TITLE, 0); }
int32_t GameManager::SignupCount() { return SaveHandler::GetSystemData<int32_t>(SIGNUP_COUNT_TITLE, 0); }
int32_t GameManager::TreasureCounter() { return SaveHandler::GetSystemData<int32_t>(TREASURE_COUNTER_TITLE, 0); }
void GameManager::SetTreasureCounter(int32_t value) {
    SaveHandler::SetSystemData<int32_t>(TREASURE_COUNTER_TITLE, value, true);
}
int32_t GameManager::TotalLevelCount() { return static_cast<int32_t>(MainLine().size()); }
int32_t GameManager::PassedLevelCount() {
    auto& d = S().levelData;
    return static_cast<int32_t>(std::count_if(d.begin(), d.end(), [](int32_t v) { return v > 1; }));
}
std::vector<int32_t> GameManager::CurrentLevelClearState() { return S().levelData; }
std::vector<bool> GameManager::SpLevelData() { return S().spLevelData; }
int32_t GameManager::CurrentLevel() { return S().currentLevel; }
int32_t GameManager::CurrentMainLineLevel() { return SavedCurrentLevel(); }
std::optional<std::pair<int32_t, int32_t>> GameManager::CurrentExtraLevel() { return S().extra; }
int32_t GameManager::CurrentFestivalLevel() { return S().festival; }

// Follows the same order as the event handlers: extra, then festival, then main line. Each path
// checks its bounds and gives null for a level the settings do not have.
std::shared_ptr<const LevelInfo> GameManager::CurrentLevelInfo() {
    auto& s = S();
    if (!s.setting) return nullptr;
    if (s.extra) {
        auto [t, i] = *s.extra;
        auto& trunks = s.setting->ExtraLevelInfos;
        if (t >= 0 && t < static_cast<int32_t>(trunks.size()) && i >= 0 && i < static_cast<int32_t>(trunks[t].levelInfos.size()))
            return trunks[t].levelInfos[i];
        return nullptr;
    }
    if (s.festival >= 0)
        return s.festival < static_cast<int32_t>(s.setting->FestivalLevelInfos.size()) ? s.setting->FestivalLevelInfos[s.festival]
                                                                                       : nullptr;
    return GetLevelInfo(s.currentLevel);
}

std::shared_ptr<const LevelInfo> GameManager::GetLevelInfo(int32_t index) {
    auto& l = MainLine();
    return index >= 0 && index < static_cast<int32_t>(l.size()) ? l[index] : nullptr;
}

// Compares addresses, so the pointer must come from the current settings. A copy of a LevelInfo
// gives -1, and GetLevelState then reports LOCKED.
int32_t GameManager::GetLevelIndex(const LevelInfo* info) {
    auto& l = MainLine();
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i].get() == info) return static_cast<int32_t>(i);
    return -1;
}

int32_t GameManager::GetLevelState(const LevelInfo* info) { return GetLevelState(GetLevelIndex(info)); }
int32_t GameManager::GetLevelState(int32_t index) { return ValidLevel(index) ? S().levelData[index] : LOCKED; }

bool GameManager::IsSPLevel(int32_t level) { return level >= 0 && (level + 1) % 10 == 0; }

bool GameManager::IsSPLevelUnlocked(int32_t level) {
    if (!IsSPLevel(level)) return false;
    // Counts from one here: level 9 gives k = 1, which needs at least one entry and reads sp[0].
    size_t k = static_cast<size_t>((level + 1) / 10);
    auto& sp = S().spLevelData;
    return sp.size() >= k && sp[k - 1];
}

// ---- clock ----
bool GameManager::ClockReady() { return S().initDone && S().clockReady; }

int64_t GameManager::CurrentTimeStamp() {
    auto& s = S();
    // An unknown time is the largest possible value, so callers should ask ClockReady before
    // calculating with it. The profile has to be loaded too, since the clock may be read before
    // the save is.
    if (!s.initDone || !s.clockReady) return std::numeric_limits<int64_t>::max();
    // With a snapshot of 1000 taken at 5.0 seconds, asking at 12.6 seconds adds 7.6 rounded to 8
    // and gives 1008.
    return s.timeStamp + static_cast<int64_t>(std::nearbyint(Now() - s.timeSinceStartUp));
}

void GameManager::TryGetTime() {
    // The UTC clock is read off the main thread; the snapshot is stored on it, beside the
    // real time since start, so the pair is consistent and no field is shared.
    DeviceInfo* device = &DeviceInfo::Current();  // made here, on the main thread
    Worker::Current().Post([device] {
        int64_t utc = device->UtcNowMs() / 1000;
        MainThread::Post([utc] {
            auto& s = S();
            s.timeStamp = utc;
            s.timeSinceStartUp = Now();
            s.clockReady = true;
        });
    });
}

std::string GameManager::GetEnterTimeString() { return GameEvents::EnterTimeText(Now() - S().enterTime); }

bool GameManager::CanSignup() {
    // An unknown wait is an empty optional and not zero, so no sign-in is possible before the
    // clock is ready or after the last reward.
    auto wait = SignupWait();
    return wait && *wait == 0.0;
}

// 0.0 stands here both for "now" and for "unknown"; CanSignup tells the two apart.
double GameManager::GetSignUpDateDiff() { return SignupWait().value_or(0.0); }

float GameManager::AdCounter() { return S().adCounter; }
void GameManager::SetAdCounter(float value) { S().adCounter = value; }
float GameManager::LastAdTime() { return S().lastAdTime; }

// ---- commands ----
void GameManager::ChangeKeyCount(const std::string& location, int32_t diff) {
    if (diff != 0) GameAnalysis::SendEvent(GameEvents::KeyCountChange(location, diff));
    // No lower bound is applied: a caller that spends keys has to compare KeyCount with the price
    // first.
    SaveHandler::SetSystemData<int32_t>(KEY_COUNT_TITLE, KeyCount() + diff, true);
    // Sent after the save, so KeyCount already gives the new total. The value is the change, not
    // the total, and a change of zero is passed on too.
    S().keyCountChange.OnNext(diff);
}

void GameManager::ShowGetKeyPanel(int32_t nKey) { rx::MessageBroker::Current().Publish(ShowGetKeyPanelMsg{nKey}); }

void GameManager::SignUp() {
    if (!CanSignup()) return;
    int32_t count = SignupCount();
    GameAnalysis::SendEvent(GameEvents::SignInPressed(count));
    // The first sign-in is granted without a video. Later ones have to earn it, and GrantSignup
    // checks the day again when the reward arrives.
    if (count == 0) return GrantSignup("签到");
    OfferVideo(AdEvent::signup, [] { GrantSignup("daily_sign_up"); });
}

void GameManager::EnterSpLevel() {
    int32_t cur = SavedCurrentLevel();
    // For cur = 8 the sum is 10, so the next level, 9, is special and is tried. With no level
    // current, -1 gives 1 and nothing happens.
    if ((cur + 2) % 10 != 0) return;
    EnterSpLevelAt(cur + 1);
}

void GameManager::SkipSpLevel() {
    int32_t cur = SavedCurrentLevel();
    if ((cur + 2) % 10 != 0) return;
    // From 8 this leads to 10, which UnlockAfter opened together with 9.
    AfterFadeOut([cur] { EnterLevelScene(cur + 2); });
}

// Leaves currentLevel alone on purpose of the callers' flow: ContinueGame goes back to that
// main-line level after a selection screen or the park, where the saved index is -1.
void GameManager::ClearCurrentLevelIndex() {
    SetSavedCurrentLevel(-1);
    S().extra.reset();
    S().festival = -1;
}

// ---- screen changes ----
bool GameManager::SwitchInProgress() { return S().switching; }

void GameManager::EnterLevelSelectScene() {
    if (RefuseWhileSwitching("level selection") || !SettingReady("level selection")) return;
    EnterSelection(S().setting->LevelSelectionUiReferences);
}

void GameManager::EnterFestivalLevelSelectScene() {
    if (RefuseWhileSwitching("festival list") || !SettingReady("festival list")) return;
    // A refusal shows a notice and leaves the current screen as it is.
    if (!SeventhCleared()) return NoticeFromAssets(4);
    EnterSelection(S().setting->FestivalLevelSelectionUiReferences);
}

void GameManager::EnterHangupScene() {
    if (RefuseWhileSwitching("park") || !SettingReady("park")) return;
    if (!SeventhCleared() || !ParkLinked()) return NoticeFromAssets(1);
    // Sent before the indices are cleared, so subscribers can still ask which level is being left.
    S().enterHangup.OnNext({});
    ClearCurrentLevelIndex();
    // The game templates of the screen being left stay warm for a return.
    auto& pending = AssetsHandler::PendingAssets();
    pending.clear();
    // Copies the game list before it is cleared two lines down; in the other order nothing would
    // stay warm.
    Union(pending, AssetsHandler::PreloadingGameAssets());
    AssetsHandler::PreloadingUiAssets() = S().setting->HangupUiReferences;
    AssetsHandler::PreloadingGameAssets().clear();
    VorkanAdSdkController::HideBannerAd();
    LoadLoadingScene();
}

void GameManager::LeaveHangeupScene() {
    if (RefuseWhileSwitching("leaving the park")) return;
    S().leaveHangup.OnNext({});
    AfterFadeOut([] {
        int32_t cur = SavedCurrentLevel();
        // A cleared level leads to the one after it, any other is entered again. EnterHangupScene
        // stores -1, and with that EnterLevelScene opens the level list.
        if (cur >= 0 && GetLevelState(cur) >= CLEARED)
            EnterLevelScene(cur + 1);
        else
            EnterLevelScene(cur);
    });
}

void GameManager::EnterLevelScene(int32_t level) {
    if (RefuseWhileSwitching("level") || !SettingReady("level")) return;
    auto& s = S();
    // One past the last level is a normal case, since callers pass n + 1 without checking. It ends
    // in the level list.
    if (level < 0 || level >= TotalLevelCount()) {
        AfterFadeOut([] { EnterLevelSelectScene(); });
        return;
    }
    VorkanAnalyticsSdkController::ReportLevelStart(level);
    const auto& infos = s.setting->LevelInfos;
    FillLevelLists(*infos[level]);
    if (level + 1 < TotalLevelCount()) AddPendingLevel(*infos[level + 1]);
    // At level 8 the next one, 9, is special and can be skipped, so level 10 is prepared as well.
    if (level + 2 < TotalLevelCount() && (level + 2) % 10 == 0) AddPendingLevel(*infos[level + 2]);
    SetSavedCurrentLevel(level);
    s.currentLevel = level;
    s.extra.reset();
    s.festival = -1;
    s.enterTime = Now();
    LevelFinishAction::bCleared() = false;
    // By now the level, the cleared extra and festival values and the entry time are all set, so
    // subscribers see the new level complete.
    s.enterLevel.OnNext(level);
    // Levels 0 to 9 add nothing, so the chance of a full-screen ad starts to build at level 10.
    if (level > 9) s.adCounter += 1;
    VorkanAdSdkController::ShowBanner(AdEvent::main);
    LoadLoadingScene();
}

void GameManager::EnterFestivalLevel(int32_t nLevelIndex) {
    if (RefuseWhileSwitching("festival level") || !SettingReady("festival level")) return;
    auto& fl = S().setting->FestivalLevelInfos;
    if (nLevelIndex < 0 || nLevelIndex > static_cast<int32_t>(fl.size()) - 1) return EnterFestivalLevelSelectScene();
    auto& link = S().fest;
    // Without a link to ask, the level counts as locked and the notice is shown.
    if (!link.FestivalLevelState || link.FestivalLevelState(nLevelIndex) == 0) return NoticeFromAssets(0);
    // Nothing about the current level changes until the fade has ended, so a request that is
    // ignored leaves the old level fully in place.
    AfterFadeOut([nLevelIndex] {
        auto& s = S();
        GameAnalysis::SendEvent(GameEvents::FestivalLevelEnter(nLevelIndex));
        s.enterTime = Now();
        s.extra.reset();
        s.festival = nLevelIndex;
        LevelFinishAction::bCleared() = false;
        FillLevelLists(*s.setting->FestivalLevelInfos[nLevelIndex]);
        VorkanAdSdkController::ShowBanner(AdEvent::main);
        LoadLoadingScene();
    });
}

void GameManager::EnterExtraLevel(int32_t trunk, int32_t index) {
    if (RefuseWhileSwitching("extra level") || !SettingReady("extra level")) return;
    auto& trunks = S().setting->ExtraLevelInfos;
    // An unknown trunk counts as having no levels, so the check below sends it to the park instead
    // of indexing past the list.
    int32_t count = trunk >= 0 && trunk < static_cast<int32_t>(trunks.size()) ? static_cast<int32_t>(trunks[trunk].levelInfos.size()) : 0;
    if (index < 0 || index > count - 1) return EnterHangupScene();
    auto& link = S().park;
    if (!link.ExtraLevelState || link.ExtraLevelState(trunk, index) == 0) return NoticeFromAssets(0);
    AfterFadeOut([trunk, index] {
        auto& s = S();
        GameAnalysis::SendEvent(GameEvents::ParkExtraLevelEnter(trunk, index));
        s.enterTime = Now();
        s.festival = -1;
        s.extra = std::make_pair(trunk, index);
        LevelFinishAction::bCleared() = false;
        FillLevelLists(*s.setting->ExtraLevelInfos[trunk].levelInfos[index]);
        VorkanAdSdkController::ShowBanner(AdEvent::main);
        LoadLoadingScene();
    });
}

void GameManager::ContinueGame() {
    AfterFadeOut([] {
        auto& s = S();
        // The entry method calls AfterFadeOut again. With the mask already opaque that runs the
        // change straight away, so the screen does not fade twice.
        if (s.extra) return EnterExtraLevel(s.extra->first, s.extra->second);
        if (s.festival >= 0) return EnterFestivalLevel(s.festival);
        EnterLevelScene(s.currentLevel);
    });
}

// ---- start-up ----
void GameManager::LoadProfile() {
    auto& s = S();
    s.levelData = SaveHandler::GetSystemData<std::vector<int32_t>>(LEVEL_DATA_TITLE, {});
    s.spLevelData = SaveHandler::GetSystemData<std::vector<bool>>(SP_LEVEL_DATA_TITLE, {});
    s.messageAssets = s.setting ? s.setting->MessageAssets : std::vector<std::shared_ptr<MLT_Asset>>{};
    size_t n = MainLine().size();
    // No saved states means a new player: the first level opens and the rest stay locked.
    if (s.levelData.empty() && n > 0) {
        s.levelData.assign(n, LOCKED);
        s.levelData[0] = UNLOCKED;
        s.currentLevel = 0;
    } else {
        // The settings may list more or fewer levels than the save: 20 saved states and 30 levels
        // add ten LOCKED ones, while surplus states are cut off.
        s.levelData.resize(n, LOCKED);
        s.currentLevel = -1;
        // Finds the highest level that is not locked: states 2, 1, 0 give 1. When none is open it
        // stays -1, which ContinueGame turns into the level list.
        for (size_t i = s.levelData.size(); i-- > 0;)
            if (s.levelData[i] > 0) {
                s.currentLevel = static_cast<int32_t>(i);
                break;
            }
    }
    StoreLevelData(false);
    ClearCurrentLevelIndex();
    // The profile has been read: the clock and the sign-in rules may answer from now on.
    s.initDone = true;
}

void GameManager::onGameStart() {
    auto& s = S();
    // A second start would subscribe the handlers again, and one level clear would then be handled
    // twice.
    if (s.started) return;
    s.started = true;
    Time::Current().SetTargetFrameRate(60);

    // The settings asset (unless one was installed already: tools and tests).
    if (!s.setting) {
        s.settingHandle = AssetCatalog::Current().LoadAssetAsync<GameSetting>(GAME_SETTING_KEY);
        s.settingHandle.OnCompleted([] {
            auto r = S().settingHandle.Get();
            if (!r) {
                // A failed load leaves settingLoad open, so the start-up steps that wait for it do
                // not run until a setting is installed.
                LogError("game", "Fail to load GameSetting: {}", r.error());
                return;
            }
            SetGameSetting(*r);
        });
    }

    SaveHandler::Initialize();
    // AssetsHandler gets both streams before any scene change can feed them, so it does not miss
    // the first loading scene.
    AssetsHandler::Initialize(OnEnterLoadingScene(), OnEnterMainScene());
    // Runs just for links that are already set, so SetParkLink and SetFestivalLink belong before
    // onGameStart.
    if (s.park.Initialize) s.park.Initialize();
    if (s.fest.Initialize) s.fest.Initialize();
    // An SDK start-up that throws a standard exception is logged, and the game goes on.
    try {
        VorkanSdkController::Init();
    } catch (const std::exception& e) {
        LogError("game", "SDK start-up: {}", e.what());
    }
    TryGetTime();

    RegisterScenes();
    // Turns scene changes into the streams handed to AssetsHandler above; entering the loading
    // scene is what starts the path to the main scene.
    s.sceneConn = World::Current().ActiveSceneChanged().Connect([](int, int now) {
        if (now == LOADING_SCENE) S().enterLoading.OnNext({});
        if (now == MAIN_SCENE) S().enterMain.OnNext({});
    });
    s.subs.push_back(AssetsHandler::OnAssetsLoadingFinish().Subscribe([](const Unit&) { World::Current().LoadScene(MAIN_SCENE); }));

    s.subs.push_back(LevelSelectionEventsHandler::OnLevelSelected().AsObservable().Subscribe([](const int32_t& l) { OnLevelSelected(l); }));
    s.subs.push_back(InGameEventsHandler::OnReset().AsObservable().Subscribe([](const Unit&) { OnReset(); }));
    s.subs.push_back(InGameEventsHandler::OnLevelClear().AsObservable().Subscribe([](const Unit&) { OnLevelClear(); }));
    s.subs.push_back(InGameEventsHandler::OnEnterNextLevel().AsObservable().Subscribe([](const Unit&) { OnEnterNextLevel(); }));
    s.subs.push_back(InGameEventsHandler::OnLevelSkip().AsObservable().Subscribe([](const Unit&) { OnLevelSkip(); }));
    s.subs.push_back(InGameEventsHandler::OnReturn().Subscribe([](const Unit&) { OnReturn(); }));

    s.readyHandler = MainSceneController::AddOnReady([] { InstantiateLoaded(); });

    auto splash = rx::Timer(s.options.splashSeconds, rx::TimeKind::Unscaled).Select([](const long&) { return Unit{}; });
    // Waits for the save, the settings and the splash time, in whatever order they finish.
    // LoadProfile needs the first two: it fits the saved states to the number of levels.
    s.subs.push_back(rx::WhenAll(std::vector<rx::Observable<Unit>>{SaveHandler::OnSystemDataLoad(), OnGameSettingLoad(), splash})
                         .Subscribe([](const Unit&) {
                             auto& st = S();
                             LoadProfile();
                             // Subscribed before ready is sent, so a park that answers ready at
                             // once is not missed. Take(1) keeps a second signal from opening the
                             // first screen again.
                             if (st.park.OnHangupManagerReady)
                                 st.subs.push_back(st.park.OnHangupManagerReady().Take(1).Subscribe([](const Unit&) { ChooseFirstScreen(); }));
                             st.initDone = true;
                             st.ready.OnNext({});
                             st.ready.OnCompleted();
                             // Without a park stream to wait for, the first screen opens right
                             // away, after the ready subscribers have run.
                             if (!st.park.OnHangupManagerReady) ChooseFirstScreen();
                         }));
}

void GameManager::SetStartOptions(StartOptions options) { S().options = std::move(options); }

void GameManager::SetParkLink(ParkLink link) { S().park = std::move(link); }
void GameManager::SetFestivalLink(FestivalLink link) { S().fest = std::move(link); }

}  // namespace pelomir
