#pragma once
// The level catalogue and the template lists of every screen, as authored settings
// assets: one GameSetting (key "GameSetting") and one LevelInfo per level
// (content/levels/level_NNN.json). The game reads them and never writes them.
#include <cstdint>
#include <memory>
#include <vector>

#include "language/MultiLanguageText.h"
#include "platform/core/TypeRegistry.h"

namespace pelomir {

class LevelInfo : public platform::SettingsAsset {
public:
    // Game templates of the level (its node tree).
    std::vector<platform::AssetKey> GameAssetsRefernces;
    // User-interface templates only this level adds.
    std::vector<platform::AssetKey> AdditionUiAssetsReferences;
    // True: only the level's own interface templates, without the shared in-game ones.
    bool ReplaceOriginalUi = false;
    MultiLanguageText InGameDescription;  // the question shown in the bar
    MultiLanguageText SubTipMessage;      // the second, plainer hint
    MultiLanguageText TipMessage;         // the first hint
    MultiLanguageText LevelClearMessage;  // shown by the finish panel
    bool HasElement = false;              // clearing it unlocks a park element
    int32_t IQ = 0;
};

// The extra levels of one park trunk.
struct ExtraLevelInfos {
    std::vector<std::shared_ptr<LevelInfo>> levelInfos;
};

using ExtraLevelInfoList = std::vector<ExtraLevelInfos>;

class GameSetting : public platform::SettingsAsset {
public:
    std::vector<platform::AssetKey> LevelSelectionUiReferences;
    std::vector<platform::AssetKey> InGameUiReferences;
    std::vector<platform::AssetKey> HangupUiReferences;
    std::vector<platform::AssetKey> FestivalLevelSelectionUiReferences;
    // The main line; a level's index here is its level index everywhere.
    std::vector<std::shared_ptr<LevelInfo>> LevelInfos;
    // Notice texts: 0 level locked, 1 park not open, 4 festival not open.
    std::vector<std::shared_ptr<MLT_Asset>> MessageAssets;
    // One entry per park trunk that has extra levels, in trunk order.
    ExtraLevelInfoList ExtraLevelInfos;
    std::vector<std::shared_ptr<LevelInfo>> FestivalLevelInfos;
    // The park's settings asset, whatever type the park module registers for it
    // ("HangUpSetting"); game code never looks inside. Null until the park has one.
    std::shared_ptr<platform::SettingsAsset> hangUpSetting;
};

inline constexpr const char* GAME_SETTING_KEY = "GameSetting";

// Registers LevelInfo, ExtraLevelInfos, GameSetting and the catalogue's content checks.
void RegisterGameTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
