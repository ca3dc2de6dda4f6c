/*
 * Binds string names to component types, their fields and enum values in a TypeRegistry. The
 * editor event types are registered first through their own function, then the outcome and
 * activation blocks. The strings are separate from the C++ identifiers, so renaming a member in
 * code does not rename its key, and a new field stays unknown to the registry until it is listed
 * here.
 */
#include "engine/OutcomeTypes.h"

#include "engine/ActivationAction.h"
#include "engine/EditorEvent.h"
#include "engine/LevelFinishAction.h"
#include "engine/TweenGlue.h"
#include "platform/core/TypeRegistry.h"

namespace pelomir {
using namespace platform;

void RegisterOutcomeTypes(TypeRegistry& reg) {
    RegisterEditorEventTypes(reg);
    // StartDelayField takes the concrete class as its template argument, so each action asks for
    // its own instance rather than sharing one.
    reg.AddComponent<LevelFinishAction>("LevelFinishAction", {NodeCompleteAction::StartDelayField<LevelFinishAction>(),
                                                              Field("IsClear", &LevelFinishAction::IsClear),
                                                              Field("PosTr", &LevelFinishAction::PosTr)});
    reg.AddComponent<LevelFinishAtClickAction>(
        "LevelFinishAtClickAction",
        {NodeCompleteAction::StartDelayField<LevelFinishAtClickAction>(), Field("IsClear", &LevelFinishAtClickAction::IsClear)});
    // The key repeats the spelling of the C++ type. Correcting the string alone would change the
    // name under which the type is registered.
    reg.AddComponent<LevelCleardCheck>("LevelCleardCheck", {Field("bReverse", &LevelCleardCheck::bReverse)});
    reg.AddComponent<ResetSetup>("ResetSetup", {});

    // Keys follow the enumerators letter for letter, "SpriteGourp" included; data that names a
    // value has to use the same spelling.
    reg.AddEnum<FadeType>("FadeType", {{"Image", FadeType::Image},
                                       {"CanvasGroup", FadeType::CanvasGroup},
                                       {"Sprite", FadeType::Sprite},
                                       {"SpriteGourp", FadeType::SpriteGourp}});
    reg.AddComponent<ActivationAction>("ActivationAction",
                                       {NodeCompleteAction::StartDelayField<ActivationAction>(),
                                        Field("ActivateGos", &ActivationAction::ActivateGos),
                                        Field("DeactivateGos", &ActivationAction::DeactivateGos),
                                        Field("IgnoreActivationRecorder", &ActivationAction::IgnoreActivationRecorder),
                                        Field("FadeTime", &ActivationAction::FadeTime),
                                        Field("fadeType", &ActivationAction::fadeType),
                                        Field("fadeEase", &ActivationAction::fadeEase)});
    reg.AddComponent<ActivationRecorder>(
        "ActivationRecorder",
        {Field<ActivationRecorder, std::shared_ptr<SQLIdHolder>>(
             "ID", static_cast<std::shared_ptr<SQLIdHolder> ActivationRecorder::*>(&ComponentWithID::ID)),
         Field("DefaultActivation", &ActivationRecorder::DefaultActivation), Field("PairGos", &ActivationRecorder::PairGos),
         Field("AdverseGos", &ActivationRecorder::AdverseGos)});
    reg.AddComponent<ActivationCheck>("ActivationCheck",
                                      {Field("ActiveGo", &ActivationCheck::ActiveGo), Field("InactiveGo", &ActivationCheck::InactiveGo)});
    reg.AddComponent<ActiveHierarchyChecktionCheck>("ActiveHierarchyChecktionCheck",
                                                    {Field("ActiveGo", &ActiveHierarchyChecktionCheck::ActiveGo),
                                                     Field("InactiveGo", &ActiveHierarchyChecktionCheck::InactiveGo)});
}

}  // namespace pelomir
