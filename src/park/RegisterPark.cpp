#include "park/RegisterPark.h"

#include "park/HangUpSetting.h"
#include "platform/core/TypeRegistry.h"

namespace pelomir {

using namespace platform;

void RegisterParkTypes(TypeRegistry& reg) {
    reg.AddRecord<LevelUpData>("LevelUpData", {
        Field("IQToThisLevel", &LevelUpData::IQToThisLevel),
        Field("PlayerTitle", &LevelUpData::PlayerTitle),
        Field("PlayerSprite", &LevelUpData::PlayerSprite),
        Field("PlayerHeadSprite", &LevelUpData::PlayerHeadSprite),
    });
    reg.AddRecord<DressDataSetting>("DressDataSetting", {
        Field("sprite", &DressDataSetting::sprite),
        Field("bUnlock", &DressDataSetting::bUnlock),
        Field("bUsing", &DressDataSetting::bUsing),
    });
    reg.AddRecord<ElementDressDataSetting>("ElementDressDataSetting", {
        Field("name", &ElementDressDataSetting::name),
        Field("ElementName", &ElementDressDataSetting::ElementName),
        Field("LevelInfo", &ElementDressDataSetting::LevelInfo),
        Field("dressDataSettings", &ElementDressDataSetting::dressDataSettings),
    });
    reg.AddAsset<HangUpSetting>("HangUpSetting", {
        Field("levelUpDatas", &HangUpSetting::levelUpDatas),
        Field("elementDressDataSettings", &HangUpSetting::elementDressDataSettings),
    });
}

}  // namespace pelomir
