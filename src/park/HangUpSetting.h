#pragma once
// The park's settings asset (key "settings/park/HangUpSetting"): one entry per tree level
// and one per park element with its outfits. Authored data; the game never writes it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/GameSetting.h"
#include "language/MultiLanguageText.h"
#include "platform/core/TypeRegistry.h"

namespace pelomir {

struct LevelUpData {
    // IQ needed to reach this tree level; rising. Entry 0 is where the tree starts.
    int32_t IQToThisLevel = 0;
    std::shared_ptr<MLT_Asset> PlayerTitle;
    platform::AssetKey PlayerSprite;      // full body
    platform::AssetKey PlayerHeadSprite;  // head
};

struct DressDataSetting {
    platform::AssetKey sprite;
    bool bUnlock = false;  // owned from the start
    bool bUsing = false;   // worn from the start
};

struct ElementDressDataSetting {
    std::string name;  // the element's key, also shown in the outfit panel
    std::shared_ptr<MLT_Asset> ElementName;
    // The main level whose first clear makes the outfits usable; may be empty.
    std::shared_ptr<pelomir::LevelInfo> LevelInfo;
    std::vector<DressDataSetting> dressDataSettings;
};

class HangUpSetting : public platform::SettingsAsset {
public:
    std::vector<LevelUpData> levelUpDatas;  // index = tree level
    std::vector<ElementDressDataSetting> elementDressDataSettings;
};

}  // namespace pelomir
