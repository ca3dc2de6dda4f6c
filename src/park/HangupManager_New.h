#pragma once
// The single owner of park progress: the tree level that IQ has grown, a gift on every
// trunk, the park elements unlocked by first clears, their outfits, and the extra levels
// behind odd trunks. IQ and the title are derived from the main-level states GameManager
// keeps; the park's own states live in the save store under the keys below. Static: one
// state per run, in the current Context.
//
// Link() hands GameManager what it needs from the park (start-up hook, first-visit flag,
// ready stream, extra-level states), so the game module never depends on this one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "park/HangUpSetting.h"
#include "park/ParkTypes.h"
#include "platform/rx/Observable.h"

namespace pelomir {

class HangupManager_New {
public:
    using Unit = platform::rx::Unit;

    static constexpr const char* SAVE_HANGUP_TREELEVEL = "save_hangup_treelevel";
    static constexpr const char* SAVE_HANGUP_TRUNKDATA = "save_hangup_trunkdata";
    static constexpr const char* SAVE_HANGUP_ELEMENTDATA = "save_hangup_elementdata";
    static constexpr const char* SAVE_HANGUP_EXTRALEVELDATA = "save_hangup_extraleveldata";
    static constexpr const char* SAVE_HANGUP_DRESSDATA = "save_hangup_dressdata";
    static constexpr const char* SAVE_HANGUP_FIRSTIN = "save_hangup_firstin";
    static constexpr const char* SAVE_HAVENEWDRESS = "save_havenewdress";
    // The main level whose clear opens the park (GameManager's gate).
    static constexpr int32_t PARK_GATE_LEVEL = 6;

    // Registers the park with GameManager; call before GameManager's start-up.
    static void Link();
    // Start-up: waits for GameManager's ready notice, then builds the park state.
    static void Initialize();
    static bool IsReady();

    // ---- figures (safe before ready: empty tree, no title) ----
    static int32_t IQ();
    static std::vector<int32_t> treeLevelUpIQ();
    static int32_t CurrentTreeLevel();
    static int32_t TreeLevelCount();
    static int32_t nextTreeLevel();
    static int32_t IQToTreeLevelUp();
    // Share of the way to the next tree level in [0, 1]; 1 at the last level.
    static float PercentIQToLevelUp();
    // (IQ / total IQ)^0.7; 0 when no level is worth any IQ.
    static float PercentDefeat();
    static std::string CurTitile();
    static std::string CurPlayerSprite();
    static std::string CurPlayerHeadSprite();
    static bool CanGetGift();
    static bool FirstIn();
    static bool HaveNewDress();
    static void SetHaveNewDress(bool value);
    static bool IsMoveToTop();
    static void SetIsMoveToTop(bool value);

    // ---- state ----
    static std::shared_ptr<const HangUpSetting> Setting();
    static const std::vector<TrunkData>& trunkDatas();
    static const std::vector<int32_t>& trunkDataState();
    static const std::vector<std::vector<int32_t>>& ExtraLevelDataState();
    // 0 when the trunk or level is outside the lists.
    static int32_t ExtraLevelState(int32_t trunk, int32_t index);
    static const std::vector<int32_t>& elementState();
    // 0 for an index outside the catalogue.
    static int32_t ElementState(int32_t levelIndex);
    static const ElementDressMap& dictElementDressData();
    // Null when the element is unknown.
    static const ElementDressData* FindElementDressData(const std::string& elementName);

    // ---- streams ----
    static const platform::rx::Observable<Unit>& OnTreeLevelUp();
    static const platform::rx::Observable<Unit>& OnElementUnlock();
    // Fires once when the park state is built; replays to late subscribers.
    static const platform::rx::Observable<Unit>& OnHangupManagerReady();

    // ---- operations ----
    static void TreeLevelUp(int32_t nAddLevel, bool bShowNoticePanel);
    static void UnlockElement(int32_t levelIndex);
    static void OpenElement(int32_t levelIndex);
    static void GetTreeGift(const TrunkData& trunkData);
    static void UnlockElementDress(const std::string& ElementName);
    static void UnlockDress(const std::string& ElementName, int32_t dressIndex);
    static void UseDress(const std::string& ElementName, int32_t dressIndex);

    // Builds the state from the profile and the store (run by the ready notice; tests
    // and the profile import call it again after changing the profile).
    static void InitData();
};

}  // namespace pelomir
