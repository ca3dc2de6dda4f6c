/*
 * Tells the type registry about the park's types: setting records and their asset first, then the
 * scene's components, the panels and the guided first visit. An entry pairs a text name with a C++
 * type, and a Field pairs a text name with a member pointer, so data that uses names can be
 * matched to members. The compiler checks the pointers but not the texts, so a changed text still
 * builds while its name no longer matches. RegisterParkTypes has to run before any of these names
 * is looked up.
 */
#include "park/RegisterPark.h"

#include "park/DressPanel.h"
#include "park/ElementOpenPanel.h"
#include "park/HangUpSetting.h"
#include "park/HangupCourse.h"
#include "park/HangupScene.h"
#include "park/HangupUI_New.h"
#include "park/ParkPanels.h"
#include "park/ParkScrollRect.h"
#include "platform/core/TypeRegistry.h"
#include "ui/PanelAnimationController.h"

namespace pelomir {

using namespace platform;

// Fields left out here cannot be set by name. ParkScrollRect, for one, lists its content and
// deceleration but not InputEnabled, which is switched at run time while a scripted scroll runs. A
// new member that data should fill needs a Field line of its own.
void RegisterParkTypes(TypeRegistry& reg) {
    reg.AddRecord<LevelUpData>("LevelUpData", {
        Field("IQToThisLevel", &LevelUpData::IQToThisLevel),
        Field("PlayerTitle", &LevelUpData::PlayerTitle),
        Field("PlayerSprite", &LevelUpData::PlayerSprite),
        Field("PlayerHeadSprite", &LevelUpData::PlayerHeadSprite),
    });
    // Separate from DressData, the stored record: bUnlock and bUsing have the same names in both,
    // but bNew exists in the stored one alone, since whether an outfit has been looked at belongs
    // to the player and not to the settings.
    reg.AddRecord<DressDataSetting>("DressDataSetting", {
        Field("sprite", &DressDataSetting::sprite),
        Field("bUnlock", &DressDataSetting::bUnlock),
        Field("bUsing", &DressDataSetting::bUsing),
    });
    // The order of dressDataSettings matters to saved games. Stored outfits are kept by index, so
    // inserting or moving an outfit hands its saved state to a different one, while adding at the
    // end leaves the earlier ones in place.
    reg.AddRecord<ElementDressDataSetting>("ElementDressDataSetting", {
        Field("name", &ElementDressDataSetting::name),
        Field("ElementName", &ElementDressDataSetting::ElementName),
        Field("LevelInfo", &ElementDressDataSetting::LevelInfo),
        Field("dressDataSettings", &ElementDressDataSetting::dressDataSettings),
    });
    // Registered as an asset, unlike the plain records above it. Its type name is written with a
    // capital U, unlike the Hangup names of the components below.
    reg.AddAsset<HangUpSetting>("HangUpSetting", {
        Field("levelUpDatas", &HangUpSetting::levelUpDatas),
        Field("elementDressDataSettings", &HangUpSetting::elementDressDataSettings),
    });

    // ---- the park scene ----
    reg.AddComponent<ParkScrollRect>("ParkScrollRect", {
        Field("Content", &ParkScrollRect::Content),
        Field("DecelerationRate", &ParkScrollRect::DecelerationRate),
    });
    reg.AddComponent<ParkPopIn>("ParkPopIn", {Field("rest", &ParkPopIn::rest)});
    reg.AddComponent<BubbleScript>("BubbleScript", {Field("rdmStep", &BubbleScript::rdmStep)});
    reg.AddComponent<BubbleSpawner>("BubbleSpawner", {
        Field("bubble", &BubbleSpawner::bubble),
        Field("minSeconds", &BubbleSpawner::minSeconds),
        Field("maxSeconds", &BubbleSpawner::maxSeconds),
        Field("power", &BubbleSpawner::power),
    });
    // The field HangupScene and the component type HangupScene_new are different names; renaming
    // one does not rename the other.
    reg.AddComponent<HangupPanelScript>("HangupPanelScript", {
        Field("HangupScene", &HangupPanelScript::HangupScene),
        Field("ParkMusic", &HangupPanelScript::ParkMusic),
    });
    // There are three ExtraPassed fields here against six passed marks in ExtraLevelSelectPanel,
    // so they cannot be matched one to one with a trunk's six extra levels.
    reg.AddComponent<Trunk>("Trunk", {
        Field("TrunkLeft", &Trunk::TrunkLeft),
        Field("NewFlag1", &Trunk::NewFlag1),
        Field("NewFlag2", &Trunk::NewFlag2),
        Field("ExtraPassed1", &Trunk::ExtraPassed1),
        Field("ExtraPassed2", &Trunk::ExtraPassed2),
        Field("ExtraPassed3", &Trunk::ExtraPassed3),
        Field("btnExtraLevel", &Trunk::btnExtraLevel),
        Field("btnExtraLevelNew", &Trunk::btnExtraLevelNew),
        Field("btnKey", &Trunk::btnKey),
    });
    // Spelt elementName here but ElementName in ElementDressGrid and ElementDressDataSetting; each
    // text follows its own member, so the spelling cannot be copied between them.
    reg.AddComponent<ElementDressController>("ElementDressController", {
        Field("elementName", &ElementDressController::elementName),
        Field("listGoDress", &ElementDressController::listGoDress),
    });
    reg.AddComponent<HangupElement>("HangupElement", {
        Field("levelInfo", &HangupElement::levelInfo),
        Field("TapDialogTexts", &HangupElement::TapDialogTexts),
    });
    // This name ends in a small "_new" and HangupUI_New in a capital "_New"; both texts repeat the
    // C++ type names exactly.
    reg.AddComponent<HangupScene_new>("HangupScene_new", {
        Field("Root", &HangupScene_new::Root),
        Field("TrunkRoot", &HangupScene_new::TrunkRoot),
        Field("ElementRoot", &HangupScene_new::ElementRoot),
        Field("TreeTop", &HangupScene_new::TreeTop),
        Field("TapDialog", &HangupScene_new::TapDialog),
        Field("firstTrunk", &HangupScene_new::firstTrunk),
        Field("scrollRect", &HangupScene_new::scrollRect),
        Field("btnShowRanking", &HangupScene_new::btnShowRanking),
        Field("txtIQ", &HangupScene_new::txtIQ),
        Field("txtTapDialog", &HangupScene_new::txtTapDialog),
    });
    // Field names are listed per type, so txtIQ and imgHead can appear again in RankingPanel
    // without clashing.
    reg.AddComponent<HangupUI_New>("HangupUI_New", {
        Field("goPanelRoot", &HangupUI_New::goPanelRoot),
        Field("goFestivalNotice", &HangupUI_New::goFestivalNotice),
        Field("goHasNewDress", &HangupUI_New::goHasNewDress),
        Field("txtIQ", &HangupUI_New::txtIQ),
        Field("btnSignUp", &HangupUI_New::btnSignUp),
        Field("btnShop", &HangupUI_New::btnShop),
        Field("btnCamera", &HangupUI_New::btnCamera),
        Field("btnRanking", &HangupUI_New::btnRanking),
        Field("btnGoFestival", &HangupUI_New::btnGoFestival),
        Field("btnGoDress", &HangupUI_New::btnGoDress),
        Field("btnGoLevels", &HangupUI_New::btnGoLevels),
        Field("imgHead", &HangupUI_New::imgHead),
    });

    // ---- panels ----
    reg.AddComponent<ElementOpenPanel>("ElementOpenPanel", {
        Field("btnOpen", &ElementOpenPanel::btnOpen),
        Field("btnOk", &ElementOpenPanel::btnOk),
        Field("animOpen", &ElementOpenPanel::animOpen),
        Field("imgElement", &ElementOpenPanel::imgElement),
        Field("goLight", &ElementOpenPanel::goLight),
    });
    // Field numbers start at 1 while the panel's code counts from 0: btnLevel3 and goPassed3
    // belong to level index 2. ExtraTrunkIndex is left out because the show message sets it.
    reg.AddComponent<ExtraLevelSelectPanel>("ExtraLevelSelectPanel", {
        Field("btnLevel1", &ExtraLevelSelectPanel::btnLevel1),
        Field("btnLevel2", &ExtraLevelSelectPanel::btnLevel2),
        Field("btnLevel3", &ExtraLevelSelectPanel::btnLevel3),
        Field("btnLevel4", &ExtraLevelSelectPanel::btnLevel4),
        Field("btnLevel5", &ExtraLevelSelectPanel::btnLevel5),
        Field("btnLevel6", &ExtraLevelSelectPanel::btnLevel6),
        Field("btnRetrun", &ExtraLevelSelectPanel::btnRetrun),
        Field("goPassed1", &ExtraLevelSelectPanel::goPassed1),
        Field("goPassed2", &ExtraLevelSelectPanel::goPassed2),
        Field("goPassed3", &ExtraLevelSelectPanel::goPassed3),
        Field("goPassed4", &ExtraLevelSelectPanel::goPassed4),
        Field("goPassed5", &ExtraLevelSelectPanel::goPassed5),
        Field("goPassed6", &ExtraLevelSelectPanel::goPassed6),
    });
    // The panel skips a text or image that is not set, so an object without one of them still
    // shows the rest. The spelling txtTitile is the member's own and has to be used wherever the
    // field is named.
    reg.AddComponent<RankingPanel>("RankingPanel", {
        Field("txtIQ", &RankingPanel::txtIQ),
        Field("txtTitile", &RankingPanel::txtTitile),
        Field("txtPercent", &RankingPanel::txtPercent),
        Field("txtLevelProgress", &RankingPanel::txtLevelProgress),
        Field("txtCurrentTreeLevel", &RankingPanel::txtCurrentTreeLevel),
        Field("txtToTreeLevelUp", &RankingPanel::txtToTreeLevelUp),
        Field("imgHead", &RankingPanel::imgHead),
    });
    // Without ac the notice still works but vanishes at once, as nothing in the panel looks the
    // controller up. closeAction is not listed: it arrives with the message.
    reg.AddComponent<LevelUpNoticePanel>("LevelUpNoticePanel", {
        Field("btnGoPark", &LevelUpNoticePanel::btnGoPark),
        Field("txtTitile", &LevelUpNoticePanel::txtTitile),
        Field("imgPlayer", &LevelUpNoticePanel::imgPlayer),
        Field("ac", &LevelUpNoticePanel::ac),
    });
    // Here ac may stay unset, because OnCreate then looks for a controller on the same object.
    // GoButton and GoFirstButton both lead to Go, while ContinueButton and MessageTextGrow are
    // listed so that the first-park notice can hide them.
    reg.AddComponent<InGameParkNoticePanel>("InGameParkNoticePanel", {
        Field("ac", &InGameParkNoticePanel::ac),
        Field("GoButton", &InGameParkNoticePanel::GoButton),
        Field("GoFirstButton", &InGameParkNoticePanel::GoFirstButton),
        Field("ContinueButton", &InGameParkNoticePanel::ContinueButton),
        Field("MessageTextGrow", &InGameParkNoticePanel::MessageTextGrow),
        Field("MessageTextUnlock", &InGameParkNoticePanel::MessageTextUnlock),
    });
    reg.AddComponent<DressGrid>("DressGrid", {
        Field("goIsUsing", &DressGrid::goIsUsing),
        Field("goLockFlag", &DressGrid::goLockFlag),
        Field("goWatchVideoFlag", &DressGrid::goWatchVideoFlag),
        Field("goNewFlag", &DressGrid::goNewFlag),
        Field("imgDressSprite", &DressGrid::imgDressSprite),
        Field("clrLock", &DressGrid::clrLock),
        Field("clrUnlock", &DressGrid::clrUnlock),
    });
    reg.AddComponent<ElementDressGrid>("ElementDressGrid", {
        Field("txtElementName", &ElementDressGrid::txtElementName),
        Field("txtUnlockLevel", &ElementDressGrid::txtUnlockLevel),
        Field("transDressGridRoot", &ElementDressGrid::transDressGridRoot),
        Field("DressGridTemplate", &ElementDressGrid::DressGridTemplate),
        Field("ElementName", &ElementDressGrid::ElementName),
    });
    reg.AddComponent<DressPanel>("DressPanel", {
        Field("ElementGridRoot", &DressPanel::ElementGridRoot),
        Field("ElementGridTemplate", &DressPanel::ElementGridTemplate),
    });

    // ---- the guided first visit ----
    reg.AddEnum<CourseAction>("CourseAction", {{"ShowNextStep", CourseAction::ShowNextStep},
                                               {"CloseCourse", CourseAction::CloseCourse},
                                               {"StepUnlockDuck", CourseAction::StepUnlockDuck},
                                               {"StepOpenDressPanel", CourseAction::StepOpenDressPanel},
                                               {"StepCloseDressPanel", CourseAction::StepCloseDressPanel},
                                               {"CloseAllStep", CourseAction::CloseAllStep}});
    // CourseAction, registered just above, maps each listed text to its enumerator by name, so the
    // enumerators' numbers can change without touching the texts.
    reg.AddComponent<HangupCourse>("HangupCourse", {Field("stepRoot", &HangupCourse::stepRoot)});
    reg.AddComponent<HangupCourseButton>("HangupCourseButton", {
        Field("course", &HangupCourseButton::course),
        Field("actions", &HangupCourseButton::actions),
    });
}

}  // namespace pelomir
