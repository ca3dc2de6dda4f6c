/*
 * Keeps the progress of the festival levels: one state per level in a per-Context list, loaded
 * when the game manager is ready and saved after each festival clear. Link hands the game manager
 * and the park screens the functions they call, so its hooks are the way in from those modules.
 * Initialize subscribes to the ready event, which fills the list and starts listening for level
 * clears. The timer panel and the final reward each use a saved flag to act once.
 */
#include "events/festival/FestivalManager.h"

#include <algorithm>
#include <cmath>
#include <fmt/core.h>

#include "game/GameAnalysis.h"
#include "game/GameManager.h"
#include "park/HangupCourse.h"
#include "park/HangupUI_New.h"
#include "platform/core/Context.h"
#include "platform/log/Log.h"
#include "platform/rx/MessageBroker.h"
#include "platform/rx/Rx.h"
#include "platform/time/Time.h"
#include "save/SaveHandler.h"

namespace pelomir {

namespace {
constexpr const char* LOG = "festival";

struct FestivalState {
    bool initialized = false;
    std::vector<int32_t> levelData;
    platform::rx::CompositeDisposable subscriptions;
};
FestivalState& State() { return platform::Context::Current().Service<FestivalState>(); }

void StoreLevelData() {
    SaveHandler::SetSystemData(FestivalManager::SAVE_SF_LEVELDATA, State().levelData, true);
}

// Marks the level cleared and opens the one after it. With CLEARED, UNLOCKED, LOCKED and n = 1,
// the list becomes CLEARED, CLEARED, UNLOCKED. The last level has no successor to open.
void OnLevelFirstClear(int32_t n) {
    // Main-line and extra-level indices arrive here too; only festival clears count.
    if (GameManager::CurrentFestivalLevel() < 0) return;
    auto& d = State().levelData;
    if (n < 0 || static_cast<size_t>(n) >= d.size()) {
        platform::LogWarn(LOG, "cleared festival level {} is outside the list of {}", n, d.size());
        return;
    }
    auto i = static_cast<size_t>(n);
    // Must come before the state is overwritten, because the old value tells whether this level
    // has already been counted.
    if (d[i] != FestivalManager::CLEARED) GameManager::SetTreasureCounter(GameManager::TreasureCounter() + 1);
    d[i] = FestivalManager::CLEARED;
    // The comparison raises a lower state and leaves alone a next level that is already unlocked.
    if (i + 1 < d.size() && d[i + 1] < FestivalManager::UNLOCKED) d[i + 1] = FestivalManager::UNLOCKED;
    StoreLevelData();
}
}  // namespace

void FestivalManager::Link() {
    GameManager::FestivalLink link;
    link.Initialize = &FestivalManager::Initialize;
    link.FestivalLevelState = &FestivalManager::LevelState;
    GameManager::SetFestivalLink(std::move(link));
    HangupUI_New::SetFestivalAllClear(&FestivalManager::AllLevelClear);
    HangupCourse::SetOnCourseClosed([] { ShowTimerPanel(false, true); });
}

void FestivalManager::Initialize() {
    auto& s = State();
    if (s.initialized) return;
    // Set before subscribing, so another call to Initialize cannot add a second ready
    // subscription.
    s.initialized = true;
    s.subscriptions.Add(GameManager::OnGameManagerReady().Subscribe([] {
        // The list is filled before clears are listened for; otherwise a clear would be checked
        // against an empty list and dropped as out of range.
        InitData();
        State().subscriptions.Add(GameManager::OnLevelFirstClear().Subscribe([](int32_t n) { OnLevelFirstClear(n); }));
    }));
}

// Fits saved progress to the current number of levels. CLEARED, CLEARED with a count of 4 grows to
// CLEARED, CLEARED, LOCKED, LOCKED, and the loop then unlocks the third level because its
// predecessor is cleared. The fourth stays locked. A smaller count drops the states at the end.
std::vector<int32_t> FestivalManager::FitLevelData(std::vector<int32_t> stored, size_t count) {
    stored.resize(count, LOCKED);
    for (size_t i = 0; i < stored.size(); ++i) {
        bool reachable = i == 0 || stored[i - 1] == CLEARED;
        if (reachable && stored[i] < UNLOCKED) stored[i] = UNLOCKED;
    }
    return stored;
}

void FestivalManager::InitData() {
    size_t count = GameManager::FestivalLevelInfos().size();
    std::vector<int32_t> defaults(count, LOCKED);
    if (!defaults.empty()) defaults[0] = UNLOCKED;
    auto stored = SaveHandler::GetSystemData<std::vector<int32_t>>(SAVE_SF_LEVELDATA, defaults);
    if (stored.size() != count)
        platform::LogInfo(LOG, "stored festival list of {} fitted to the catalogue's {}", stored.size(), count);
    // The fitted list is kept in memory here and is written to the save with the next festival
    // clear.
    State().levelData = FitLevelData(std::move(stored), count);
}

const std::vector<int32_t>& FestivalManager::FestivalLevelData() { return State().levelData; }

// An index outside the list, negative ones included, reads as LOCKED, so callers need no range
// check.
int32_t FestivalManager::LevelState(int32_t index) {
    const auto& d = State().levelData;
    return index >= 0 && static_cast<size_t>(index) < d.size() ? d[static_cast<size_t>(index)] : LOCKED;
}

bool FestivalManager::bFirstShowTimerPanel() { return SaveHandler::GetSystemData<bool>(SAVE_SF_FIRSTSHOWTIMERPANEL, true); }
void FestivalManager::SetbFirstShowTimerPanel(bool value) {
    SaveHandler::SetSystemData<bool>(SAVE_SF_FIRSTSHOWTIMERPANEL, value, true);
}

// Counts down from application start, not from a saved time, so a restart begins the wait again.
// The clamp holds the result at 0 once the time has passed, which is what ReadyToOpen tests for.
float FestivalManager::RemainSecondToOpenFestivalLevl() {
    double left = SecondToOpenFestivalLevel - platform::Time::Current().RealtimeSinceStartup();
    return static_cast<float>(std::clamp(left, 0.0, static_cast<double>(SecondToOpenFestivalLevel)));
}

bool FestivalManager::ReadyToOpen() { return std::abs(RemainSecondToOpenFestivalLevl()) < 1e-5f; }

bool FestivalManager::AllLevelClear() {
    const auto& d = State().levelData;
    return std::all_of(d.begin(), d.end(), [](int32_t v) { return v == CLEARED; });
}

// With bFirstIn the message is published just once per save, because the flag is cleared and
// stored first. Without it the flag is neither read nor changed, and each call publishes.
void FestivalManager::ShowTimerPanel(bool bFirstIn, bool bShowOpen) {
    if (bFirstIn) {
        if (!bFirstShowTimerPanel()) return;
        SetbFirstShowTimerPanel(false);
    }
    platform::rx::MessageBroker::Current().Publish(ShowSpringFestivalOpenMsg{bShowOpen});
}

void FestivalManager::GetAllLevelClearReward() {
    // An empty festival is "all clear" too, but there is nothing to reward.
    if (State().levelData.empty() || !AllLevelClear()) return;
    // True, also the default, means the reward is still to be given. It is stored as false before
    // the panel opens, so a later call stops here.
    if (!SaveHandler::GetSystemData<bool>(SAVE_SF_GETREWARD, true)) return;
    GameAnalysis::SendEvent(GameEvents::FestivalAllLevelsReward());
    SaveHandler::SetSystemData<bool>(SAVE_SF_GETREWARD, false, true);
    GameManager::ShowGetKeyPanel(2);
}

FestivalManager::Countdown FestivalManager::CountdownTexts(float remainSeconds) {
    // Whole seconds first: rounding hours, minutes and seconds each on its own shows
    // 59.6 s as "00:01:60".
    long long secs = remainSeconds > 0 ? static_cast<long long>(std::floor(static_cast<double>(remainSeconds) + 0.5)) : 0;
    // 3725.4 s rounds to 3725, which gives "01", "02" and "05". Hours are not wrapped at a day and
    // take a third digit from 100 on.
    return {fmt::format("{:02}", secs / 3600), fmt::format("{:02}", (secs % 3600) / 60), fmt::format("{:02}", secs % 60)};
}

}  // namespace pelomir
