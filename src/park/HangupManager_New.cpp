/*
 * Keeps the park's progress (tree level, trunks, extra levels, elements and outfits) in one
 * ParkState per Context, which the static methods read and change. Initialize waits for the game
 * manager, then InitData lays saved values over defaults worked out from the cleared levels, and
 * after that first clears are listened to. A first clear can open an extra level, unlock an
 * element or raise the tree. Such changes go to the save data first and are then announced through
 * the subjects or the message broker.
 */
#include "park/HangupManager_New.h"

#include <algorithm>

#include "game/GameAnalysis.h"
#include "game/GameManager.h"
#include "park/ParkMessages.h"
#include "park/ParkRules.h"
#include "platform/core/Context.h"
#include "platform/log/Log.h"
#include "platform/rx/MessageBroker.h"
#include "platform/rx/Subjects.h"
#include "save/SaveValue.h"

namespace pelomir {
namespace {

using platform::rx::Unit;
constexpr const char* LOG = "park";

struct ParkState {
    bool initialized = false;
    bool ready = false;
    std::shared_ptr<const HangUpSetting> setting;
    int32_t currentTreeLevel = 0;
    std::vector<TrunkData> trunkDatas;
    // Indexed by tree level: 0 not grown yet, 1 gift waiting, 2 gift taken.
    std::vector<int32_t> trunkDataState;
    // Indexed by trunk, then by extra level: 0 locked, 1 playable, 2 cleared.
    std::vector<std::vector<int32_t>> ExtraLevelDataState;
    // Indexed by main level, not by element: 0 locked, 1 box waiting, 2 box opened.
    std::vector<int32_t> elementState;
    ElementDressMap dictElementDressData;
    bool IsMoveToTop = false;
    platform::rx::Subject<Unit> onTreeLevelUp, onElementUnlock;
    platform::rx::AsyncSubject<Unit> onHangupManagerReady;
    platform::rx::CompositeDisposable subscriptions;
};

ParkState& State() { return platform::Context::Current().Service<ParkState>(); }

std::shared_ptr<const HangUpSetting> SettingFromGame() {
    return std::dynamic_pointer_cast<const HangUpSetting>(GameManager::hangUpSetting());
}

const LevelUpData* CurrentLevelUpData() {
    auto& s = State();
    if (!s.setting || s.setting->levelUpDatas.empty()) return nullptr;
    // Out-of-range levels fall back to the nearest entry: with three entries, level 5 gives index
    // 2 and level -1 gives 0. The empty test above must come first, since size() - 1 would wrap
    // around on an empty list.
    auto i = std::clamp<size_t>(static_cast<size_t>(std::max(s.currentTreeLevel, 0)), 0,
                                s.setting->levelUpDatas.size() - 1);
    return &s.setting->levelUpDatas[i];
}

bool SameLevel(const LevelInfo* a, const LevelInfo* b) {
    if (!a || !b) return false;
    // Two separately loaded objects of one asset count as the same level through their key. Empty
    // keys are not compared, or two unrelated levels without a key would match.
    return a == b || (!a->assetKey.empty() && a->assetKey == b->assetKey);
}

ElementDressData* FindDress(const std::string& name) {
    auto& map = State().dictElementDressData;
    auto it = map.find(name);
    if (it == map.end()) {
        platform::LogWarn(LOG, "no park element \"{}\"", name);
        return nullptr;
    }
    return &it->second;
}

// The result points into the shared state, so a change made through it takes effect at once and
// has to be followed by SaveDress to be stored and shown.
DressData* FindOutfit(const std::string& name, int32_t index) {
    auto* data = FindDress(name);
    if (!data) return nullptr;
    if (index < 0 || static_cast<size_t>(index) >= data->listDressData.size()) {
        platform::LogWarn(LOG, "park element \"{}\" has no outfit {}", name, index);
        return nullptr;
    }
    return &data->listDressData[static_cast<size_t>(index)];
}

void SaveDress() {
    // The whole map is stored before the message goes out, so whoever redraws on it reads the new
    // state.
    SaveHandler::SetSystemData(HangupManager_New::SAVE_HANGUP_DRESSDATA, State().dictElementDressData, true);
    platform::rx::MessageBroker::Current().Publish(UpdateDressMsg{});
}

// Takes trunk t and extra level i. The index is checked against the constant and not the row's
// length, so each row must hold EXTRA_LEVELS_PER_TRUNK entries; InitData fits the rows against
// defaults for this.
void OnExtraLevelCleared(int32_t t, int32_t i) {
    auto& states = State().ExtraLevelDataState;
    if (t < 0 || static_cast<size_t>(t) >= states.size() || i < 0 ||
        static_cast<size_t>(i) >= park::EXTRA_LEVELS_PER_TRUNK) {
        platform::LogWarn(LOG, "cleared extra level {}-{} is outside the park's trunks", t, i);
        return;
    }
    auto& trunk = states[static_cast<size_t>(t)];
    auto ui = static_cast<size_t>(i);
    int32_t old = trunk[ui];
    // Counted on the change to 2 alone, so a level already cleared adds no second treasure.
    if (old != 2) GameManager::SetTreasureCounter(GameManager::TreasureCounter() + 1);
    trunk[ui] = 2;
    // Opens the following level if it is still locked: clearing the first of {1, 0, 0} gives {2,
    // 1, 0}. A follower that is already playable or cleared keeps its state.
    if (ui + 1 < trunk.size() && trunk[ui + 1] < 1) {
        trunk[ui + 1] = 1;
        SaveHandler::SetSystemData(HangupManager_New::SAVE_HANGUP_EXTRALEVELDATA, states, true);
        return;
    }
    // Reached with the trunk's last level. Requiring old == 1 means the event and the key panel
    // come when it goes from playable to cleared, and not again once it is 2.
    if (old == 1 && ui + 1 >= trunk.size()) {
        GameAnalysis::SendEvent(GameEvents::TrunkExtraLevelsCleared(t));
        GameManager::ShowGetKeyPanel(2);
    }
    SaveHandler::SetSystemData(HangupManager_New::SAVE_HANGUP_EXTRALEVELDATA, states, true);
}

void OnLevelFirstClear(int32_t n) {
    // Extra levels are told apart first, because their clear is recorded by trunk and position and
    // n plays no part in it.
    if (auto extra = GameManager::CurrentExtraLevel()) {
        OnExtraLevelCleared(extra->first, extra->second);
        return;
    }
    // A festival level's index is not a main level's: its clear unlocks nothing here.
    if (GameManager::CurrentFestivalLevel() >= 0) return;
    auto& s = State();
    if (n < 0 || static_cast<size_t>(n) >= s.elementState.size()) return;
    auto info = GameManager::GetLevelInfo(n);
    // Testing for 0 keeps an element whose box is waiting or opened from being set back to 1.
    if (s.elementState[static_cast<size_t>(n)] == 0 && info && info->HasElement) HangupManager_New::UnlockElement(n);
    // The first level never raises the tree.
    if (n < 1 || s.currentTreeLevel >= HangupManager_New::TreeLevelCount()) return;
    auto thresholds = HangupManager_New::treeLevelUpIQ();
    if (thresholds.empty()) return;
    int32_t next = HangupManager_New::nextTreeLevel();
    int32_t iq = HangupManager_New::IQ();
    // A state other than 0 means the tree has already grown to that trunk, so its gift cannot be
    // put up a second time.
    if (iq < thresholds[static_cast<size_t>(next)] || s.trunkDataState[static_cast<size_t>(next)] != 0) return;
    HangupManager_New::TreeLevelUp(park::CountLevelsReached(thresholds, next, iq), true);
}

void EnterPark() { GameManager::EnterHangupScene(); }

}  // namespace

// Hands GameManager callbacks into the park. Nothing is started here; Initialize runs when
// GameManager calls it.
void HangupManager_New::Link() {
    GameManager::ParkLink link;
    link.Initialize = &HangupManager_New::Initialize;
    link.FirstIn = &HangupManager_New::FirstIn;
    link.OnHangupManagerReady = [] { return OnHangupManagerReady(); };
    link.ExtraLevelState = &HangupManager_New::ExtraLevelState;
    GameManager::SetParkLink(std::move(link));
}

void HangupManager_New::Initialize() {
    auto& s = State();
    // A second call must stop here, or two subscriptions would handle each first clear twice.
    if (s.initialized) return;
    s.initialized = true;
    s.subscriptions.Add(GameManager::OnGameManagerReady().Subscribe([] {
        auto& st = State();
        // The state is loaded before first clears are subscribed to, so the handler does not run
        // against empty vectors.
        InitData();
        st.subscriptions.Add(GameManager::OnLevelFirstClear().Subscribe([](int32_t n) { OnLevelFirstClear(n); }));
        st.subscriptions.Add(GameManager::OnLeaveHangupScene().Subscribe([] { State().IsMoveToTop = false; }));
        // Set before the signal, so a listener that asks IsReady gets true. An AsyncSubject passes
        // its value on at completion, also to those who subscribe later, so both calls below are
        // needed.
        st.ready = true;
        st.onHangupManagerReady.OnNext(Unit{});
        st.onHangupManagerReady.OnCompleted();
    }));
}

bool HangupManager_New::IsReady() { return State().ready; }

void HangupManager_New::InitData() {
    auto& s = State();
    s.setting = SettingFromGame();
    if (!s.setting) platform::LogWarn(LOG, "the game settings have no park settings; the park is empty");
    auto thresholds = treeLevelUpIQ();
    size_t levels = thresholds.size();
    int32_t iq = IQ();

    auto start = park::ComputeTreeStart(thresholds, iq);
    s.trunkDatas = park::BuildTrunks(levels);
    auto extraDefaults = park::DefaultExtraLevelStates(levels);

    // An element is due once its level is cleared.
    auto clear = GameManager::CurrentLevelClearState();
    std::vector<int32_t> elementDefaults;
    elementDefaults.reserve(clear.size());
    // The default is never 2, so an element cleared before the park kept any data still gets its
    // box: clear states {2, 1, 3} give {1, 0, 1}.
    for (int32_t c : clear) elementDefaults.push_back(c > 1 ? 1 : 0);

    ElementDressMap dressDefaults;
    if (s.setting) {
        for (const auto& e : s.setting->elementDressDataSettings) {
            ElementDressData d;
            d.elementName = e.name;
            // An element without a level starts locked here, whatever outfits it owns.
            d.bElementUnlock = e.LevelInfo && GameManager::GetLevelState(e.LevelInfo.get()) > 1;
            for (const auto& o : e.dressDataSettings) d.listDressData.push_back(DressData{o.bUnlock, o.bUsing, false});
            // If two settings entries share a name, emplace keeps the first.
            dressDefaults.emplace(e.name, std::move(d));
        }
    }

    // Saved values win over defaults but are then fitted to the current settings. The tree level
    // goes first because fitting the trunk states depends on it.
    s.currentTreeLevel =
        park::FitTreeLevel(SaveHandler::GetSystemData<int32_t>(SAVE_HANGUP_TREELEVEL, start.currentTreeLevel), levels);
    s.trunkDataState = park::FitTrunkStates(
        SaveHandler::GetSystemData<std::vector<int32_t>>(SAVE_HANGUP_TRUNKDATA, start.trunkDataState),
        s.currentTreeLevel, levels);
    s.elementState = park::FitStates(
        SaveHandler::GetSystemData<std::vector<int32_t>>(SAVE_HANGUP_ELEMENTDATA, elementDefaults), elementDefaults);
    s.ExtraLevelDataState = park::FitExtraLevelStates(
        SaveHandler::GetSystemData<std::vector<std::vector<int32_t>>>(SAVE_HANGUP_EXTRALEVELDATA, extraDefaults),
        extraDefaults);
    s.dictElementDressData =
        park::FitDressData(SaveHandler::GetSystemData<ElementDressMap>(SAVE_HANGUP_DRESSDATA, dressDefaults), dressDefaults);
}

// ---- figures ----

int32_t HangupManager_New::IQ() {
    auto setting = GameManager::Setting();
    if (!setting) return 0;
    auto clear = GameManager::CurrentLevelClearState();
    // Summed in 64 bits and clamped at the end, so large values cannot overflow. A level counts
    // from clear state 2 up: states {2, 1, 3} with IQ {10, 20, 30} give 40.
    int64_t sum = 0;
    for (size_t i = 0; i < clear.size() && i < setting->LevelInfos.size(); ++i) {
        if (clear[i] > 1 && setting->LevelInfos[i]) sum += setting->LevelInfos[i]->IQ;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

std::vector<int32_t> HangupManager_New::treeLevelUpIQ() {
    std::vector<int32_t> out;
    auto& s = State();
    // Before InitData has stored the settings they are taken from the game, so the thresholds can
    // be read early.
    auto setting = s.setting ? s.setting : SettingFromGame();
    if (!setting) return out;
    for (const auto& l : setting->levelUpDatas) out.push_back(l.IQToThisLevel);
    return out;
}

int32_t HangupManager_New::CurrentTreeLevel() { return State().currentTreeLevel; }
// Zero until InitData has filled the trunk states.
int32_t HangupManager_New::TreeLevelCount() { return static_cast<int32_t>(State().trunkDataState.size()); }
int32_t HangupManager_New::nextTreeLevel() {
    return park::NextTreeLevel(State().currentTreeLevel, static_cast<size_t>(TreeLevelCount()));
}

int32_t HangupManager_New::IQToTreeLevelUp() {
    auto t = treeLevelUpIQ();
    if (t.empty()) return 0;
    auto next = static_cast<size_t>(park::NextTreeLevel(State().currentTreeLevel, t.size()));
    // Never negative: with a threshold of 100, an IQ of 40 leaves 60 and an IQ of 130 leaves 0.
    return std::max(t[next] - IQ(), 0);
}

float HangupManager_New::PercentIQToLevelUp() {
    return park::ProgressToNextLevel(treeLevelUpIQ(), State().currentTreeLevel, IQ());
}

float HangupManager_New::PercentDefeat() {
    auto setting = GameManager::Setting();
    if (!setting) return 0.0f;
    int64_t total = 0;
    for (const auto& l : setting->LevelInfos) total += l ? l->IQ : 0;
    return park::DefeatShare(IQ(), static_cast<int32_t>(std::clamp<int64_t>(total, 0, INT32_MAX)));
}

std::string HangupManager_New::CurTitile() {
    auto* d = CurrentLevelUpData();
    return d && d->PlayerTitle ? d->PlayerTitle->MLT.Text() : std::string();
}
std::string HangupManager_New::CurPlayerSprite() {
    auto* d = CurrentLevelUpData();
    return d ? d->PlayerSprite.key : std::string();
}
std::string HangupManager_New::CurPlayerHeadSprite() {
    auto* d = CurrentLevelUpData();
    return d ? d->PlayerHeadSprite.key : std::string();
}

bool HangupManager_New::CanGetGift() {
    const auto& t = State().trunkDataState;
    // A single trunk in state 1 is enough; trunks already taken (2) do not count.
    return std::find(t.begin(), t.end(), 1) != t.end();
}

bool HangupManager_New::FirstIn() { return SaveHandler::GetSystemData<bool>(SAVE_HANGUP_FIRSTIN, true); }
// Like FirstIn, true when nothing has been saved yet.
bool HangupManager_New::HaveNewDress() { return SaveHandler::GetSystemData<bool>(SAVE_HAVENEWDRESS, true); }
void HangupManager_New::SetHaveNewDress(bool value) { SaveHandler::SetSystemData(SAVE_HAVENEWDRESS, value, true); }
bool HangupManager_New::IsMoveToTop() { return State().IsMoveToTop; }
void HangupManager_New::SetIsMoveToTop(bool value) { State().IsMoveToTop = value; }

// ---- state ----

std::shared_ptr<const HangUpSetting> HangupManager_New::Setting() { return State().setting; }
const std::vector<TrunkData>& HangupManager_New::trunkDatas() { return State().trunkDatas; }
const std::vector<int32_t>& HangupManager_New::trunkDataState() { return State().trunkDataState; }
const std::vector<std::vector<int32_t>>& HangupManager_New::ExtraLevelDataState() {
    return State().ExtraLevelDataState;
}
int32_t HangupManager_New::ExtraLevelState(int32_t trunk, int32_t index) {
    const auto& s = State().ExtraLevelDataState;
    // Any position outside the data reads as 0, the same as locked, so callers need no range check
    // of their own.
    if (trunk < 0 || static_cast<size_t>(trunk) >= s.size()) return 0;
    const auto& t = s[static_cast<size_t>(trunk)];
    return index >= 0 && static_cast<size_t>(index) < t.size() ? t[static_cast<size_t>(index)] : 0;
}
const std::vector<int32_t>& HangupManager_New::elementState() { return State().elementState; }
int32_t HangupManager_New::ElementState(int32_t levelIndex) {
    const auto& e = State().elementState;
    return levelIndex >= 0 && static_cast<size_t>(levelIndex) < e.size() ? e[static_cast<size_t>(levelIndex)] : 0;
}
const ElementDressMap& HangupManager_New::dictElementDressData() { return State().dictElementDressData; }
// Stays silent on an unknown name, where FindDress logs a warning, and gives read-only access.
const ElementDressData* HangupManager_New::FindElementDressData(const std::string& elementName) {
    const auto& map = State().dictElementDressData;
    auto it = map.find(elementName);
    return it == map.end() ? nullptr : &it->second;
}

const platform::rx::Observable<Unit>& HangupManager_New::OnTreeLevelUp() { return State().onTreeLevelUp.AsObservable(); }
const platform::rx::Observable<Unit>& HangupManager_New::OnElementUnlock() {
    return State().onElementUnlock.AsObservable();
}
const platform::rx::Observable<Unit>& HangupManager_New::OnHangupManagerReady() {
    return State().onHangupManagerReady.AsObservable();
}

// ---- operations ----

void HangupManager_New::TreeLevelUp(int32_t nAddLevel, bool bShowNoticePanel) {
    if (nAddLevel <= 0) return;
    auto& s = State();
    // Stops at the last level: at level 2 of 4 levels (0 to 3), adding 5 raises the tree by one.
    // Each level passed gets state 1, so a jump over several leaves a gift on every trunk in
    // between.
    for (int32_t i = 0; i < nAddLevel && s.currentTreeLevel + 1 < TreeLevelCount(); ++i) {
        ++s.currentTreeLevel;
        s.trunkDataState[static_cast<size_t>(s.currentTreeLevel)] = 1;
    }
    // Level and trunk states are both set before the one apply call, so they are written out
    // together.
    SaveHandler::SetSystemData(SAVE_HANGUP_TREELEVEL, s.currentTreeLevel);
    SaveHandler::SetSystemData(SAVE_HANGUP_TRUNKDATA, s.trunkDataState);
    SaveHandler::ApplyChangesToDatabase();
    if (bShowNoticePanel) {
        platform::rx::MessageBroker::Current().Publish(ShowLevelUpNoticeMessage{"", [] {
                                                                                    // Set before entering, so the flag is already up
                                                                                    // when the park opens; taking a gift or leaving the
                                                                                    // park clears it.
                                                                                    SetIsMoveToTop(true);
                                                                                    EnterPark();
                                                                                }});
    }
    s.onTreeLevelUp.OnNext(Unit{});
}

void HangupManager_New::UnlockElement(int32_t levelIndex) {
    auto& s = State();
    if (levelIndex < 0 || static_cast<size_t>(levelIndex) >= s.elementState.size()) {
        platform::LogWarn(LOG, "no park element for level index {}", levelIndex);
        return;
    }
    // Written whatever the old state was, so the caller must check first: a call for an opened
    // element (2) would make its box wait again.
    s.elementState[static_cast<size_t>(levelIndex)] = 1;
    SaveHandler::SetSystemData(SAVE_HANGUP_ELEMENTDATA, s.elementState, true);
    if (s.setting) {
        auto info = GameManager::GetLevelInfo(levelIndex);
        for (const auto& e : s.setting->elementDressDataSettings) {
            if (SameLevel(e.LevelInfo.get(), info.get())) {
                UnlockElementDress(e.name);
                // One level unlocks the outfits of one element, the first entry that names it.
                break;
            }
        }
    }
    if (FirstIn()) {
        // The flag is cleared only when the park will let the player in; otherwise the
        // next start would open a park that refuses entry, and the notice comes again.
        platform::rx::MessageBroker::Current().Publish(ShowFirstGoParkNoticeMessage{[] {
            if (GameManager::GetLevelState(PARK_GATE_LEVEL) >= GameManager::CLEARED) {
                SaveHandler::SetSystemData(SAVE_HANGUP_FIRSTIN, false, true);
            }
            EnterPark();
        }});
        // On this path the notice takes the place of onElementUnlock, which is not fired.
        return;
    }
    s.onElementUnlock.OnNext(Unit{});
}

void HangupManager_New::OpenElement(int32_t levelIndex) {
    auto& s = State();
    if (levelIndex < 0 || static_cast<size_t>(levelIndex) >= s.elementState.size()) return;
    s.elementState[static_cast<size_t>(levelIndex)] = 2;
    SaveHandler::SetSystemData(SAVE_HANGUP_ELEMENTDATA, s.elementState);
    SaveHandler::ApplyChangesToDatabase();
}

void HangupManager_New::GetTreeGift(const TrunkData& trunkData) {
    auto& s = State();
    // Cleared before the checks, so it goes down even when the trunk gives nothing.
    s.IsMoveToTop = false;
    if (trunkData.TreeLevel < 0 || static_cast<size_t>(trunkData.TreeLevel) >= s.trunkDataState.size()) return;
    auto& state = s.trunkDataState[static_cast<size_t>(trunkData.TreeLevel)];
    // A trunk the tree has not grown to has nothing to give.
    if (state == 0) return;
    // Remembered because the state becomes 2 before the gift is chosen; old tells a first taking
    // (1) from a later visit (2).
    int32_t old = state;
    state = 2;
    SaveHandler::SetSystemData(SAVE_HANGUP_TRUNKDATA, s.trunkDataState);
    SaveHandler::ApplyChangesToDatabase();
    // A trunk without gifts still ends as taken, and of several gifts the first alone is given.
    if (trunkData.gifts.empty()) return;
    const Gift& gift = trunkData.gifts.front();
    switch (gift.giftType) {
        case GiftType::Key:
            // Keys are given once; the trunk's extra levels stay reachable for ever.
            if (old == 1) GameManager::ShowGetKeyPanel(1);
            break;
        case GiftType::ExtraLevel:
            platform::rx::MessageBroker::Current().Publish(ShowExtraLevelSelectMsg{gift.nExtraTrunkIndex});
            break;
        case GiftType::Other:
            break;
    }
}

void HangupManager_New::UnlockElementDress(const std::string& ElementName) {
    auto* data = FindDress(ElementName);
    if (!data) return;
    // Raised before SaveDress publishes, so listeners to that message already see the flag.
    SetHaveNewDress(true);
    // Makes the element's outfits usable as a group; which of them are owned is kept apart in each
    // outfit's bUnlock.
    data->bElementUnlock = true;
    SaveDress();
}

void HangupManager_New::UnlockDress(const std::string& ElementName, int32_t dressIndex) {
    auto* outfit = FindOutfit(ElementName, dressIndex);
    if (!outfit) return;
    outfit->bUnlock = true;
    outfit->bNew = true;
    SaveDress();
}

// Does not look at bUnlock, so the caller has to make sure the outfit is owned, as the tour does
// by unlocking it first.
void HangupManager_New::UseDress(const std::string& ElementName, int32_t dressIndex) {
    auto* outfit = FindOutfit(ElementName, dressIndex);
    if (!outfit) return;
    // Clearing all before setting one leaves exactly one outfit worn. A bad index has already
    // returned above, so it cannot strip the element, and FindDress cannot fail once FindOutfit
    // has succeeded.
    for (auto& d : FindDress(ElementName)->listDressData) d.bUsing = false;
    outfit->bUsing = true;
    outfit->bNew = false;
    SaveDress();
}

}  // namespace pelomir
