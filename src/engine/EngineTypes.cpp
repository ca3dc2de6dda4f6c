/*
 * Binds C++ types to the text names the type registry knows them by: first the enums and the one
 * record, then the components, then the identifier assets. A component or asset entry pairs each
 * field name with a member pointer, so the registry reaches the fields without knowing the
 * classes. NodeController comes after the enum and record types that its own fields use.
 */
#include "engine/EngineTypes.h"

#include "engine/ColliderExtension.h"
#include "engine/CommandHandler.h"
#include "engine/ComponentWithID.h"
#include "engine/IdHolder.h"
#include "engine/NodeController.h"
#include "engine/NodeControllerIDSetup.h"
#include "engine/NodeType.h"
#include "platform/core/TypeRegistry.h"

namespace pelomir {

using platform::Field;

// The strings are independent of the C++ identifiers. Renaming a member only needs its pointer
// changed here, while changing a string changes the name that data must use.
void RegisterEngineTypes(platform::TypeRegistry& reg) {
    using ET = ExecuteType;
    reg.AddEnum<ET>("ExecuteType",
                    {{"DontExecuteWhenActionExist", ET::DontExecuteWhenActionExist},
                     {"AddToQueue", ET::AddToQueue},
                     {"AddToQueueAsFirst", ET::AddToQueueAsFirst},
                     {"CancelCurrentAndAddToQueueAsFirst", ET::CancelCurrentAndAddToQueueAsFirst},
                     {"FreeAction", ET::FreeAction},
                     {"WaitForAllActionDone", ET::WaitForAllActionDone}});
    using ST = NodeController::NodeSignal::Type;
    reg.AddEnum<ST>(
        "NodeController.NodeSignal.Type",
        {{"Start", ST::Start}, {"Complete", ST::Complete}, {"Cancel", ST::Cancel}, {"Error", ST::Error}});
    reg.AddEnum<NodeType>(
        "NodeType", {{"Setup", NodeType::Setup}, {"Check", NodeType::Check}, {"Action", NodeType::Action}});

    using PN = NodeController::ParallelNode;
    // ParallelActingNodes holds these by value, as plain data without an object of their own,
    // hence a record and not a component.
    reg.AddRecord<PN>("NodeController.ParallelNode",
                      {Field("Controller", &PN::Controller), Field("ActingOnComplete", &PN::ActingOnComplete),
                       Field("ActingOnIncomplete", &PN::ActingOnIncomplete)});

    using NC = NodeController;
    // Lists the editor fields only. IsActing, the gathered checks and actions, and ClickDownPos
    // are run-time state that the node fills in itself.
    reg.AddComponent<NC>(
        "NodeController",
        {Field("ExecuteQueueIndex", &NC::ExecuteQueueIndex), Field("ExecuteType", &NC::ExecuteType),
         Field("NodeHasClickEvent", &NC::NodeHasClickEvent),
         Field("DontTriggerWhenPosChanged", &NC::DontTriggerWhenPosChanged),
         Field("IsPointerDownSetup", &NC::IsPointerDownSetup), Field("ChildNodes", &NC::ChildNodes),
         Field("ParallelActingNodes", &NC::ParallelActingNodes),
         Field("CompleteChildNodes", &NC::CompleteChildNodes),
         Field("IncompleteChildNodes", &NC::IncompleteChildNodes),
         Field("NeedAllComplete", &NC::NeedAllComplete), Field("CheckOnStart", &NC::CheckOnStart),
         Field("CheckOnEnable", &NC::CheckOnEnable), Field("ID", &NC::ID)});

    using IDS = NodeControllerIDSetup;
    reg.AddComponent<IDS>("NodeControllerIDSetup",
                          {Field("ID", &IDS::ID), Field("OnComplete", &IDS::OnComplete),
                           Field("OnIncomplete", &IDS::OnIncomplete), Field("FiredType", &IDS::FiredType)});
    reg.AddComponent<PointerClickTrigger>("PointerClickTrigger", {});
    reg.AddComponent<ComponentWithID>("ComponentWithID", {Field("ID", &ComponentWithID::ID)});

    reg.AddAsset<IdHolder>("IdHolder", {Field("ID", &IdHolder::ID)});
    // ID is declared in IdHolder, so &NCIdHolder::ID has the type of a pointer to an IdHolder
    // member. The explicit template arguments name the derived class, which deduction would not
    // pick; SQLIdHolder below needs the same for its ID.
    reg.AddAsset<NCIdHolder>("NCIdHolder", {Field<NCIdHolder, std::string>("ID", &NCIdHolder::ID)});
    reg.AddAsset<SQLIdHolder>("SQLIdHolder", {Field<SQLIdHolder, std::string>("ID", &SQLIdHolder::ID),
                                              Field("IsSystemData", &SQLIdHolder::IsSystemData),
                                              Field("GroupID", &SQLIdHolder::GroupID)});
}

}  // namespace pelomir
