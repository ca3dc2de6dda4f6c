/*
 * Registers the flow, visibility, text and timer blocks with a type registry, each under a string
 * name and with the fields it exposes. Every field pairs a string with a member pointer, so
 * renaming a C++ member leaves the registered name alone, while changing the string changes what
 * has to be looked up. The completion actions also list DelayField; the checks and plain
 * components do not.
 */
#include "blocks/misc/LevelFlowActions.h"
#include "blocks/misc/TextBlocks.h"
#include "blocks/misc/TimerBlocks.h"
#include "blocks/misc/VisibilityBlocks.h"
#include "language/MultiLanguageText.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace pelomir {
using namespace platform;

// The block headers only forward-declare Text, Image and MLT_Asset, so the includes above supply
// the full types behind the fields registered here.
void RegisterMiscBlockTypes(TypeRegistry& reg) {
    reg.AddComponent<ForceResetLevelAction>("ForceResetLevelAction", {DelayField<ForceResetLevelAction>()});
    reg.AddComponent<HangupSceneSwitchAction>("HangupSceneSwitchAction",
                                              {DelayField<HangupSceneSwitchAction>(), Field("Enter", &HangupSceneSwitchAction::Enter)});
    reg.AddComponent<ShowEvaluatePanelAction>("ShowEvaluatePanelAction",
                                              {DelayField<ShowEvaluatePanelAction>(), Field("OnClose", &ShowEvaluatePanelAction::OnClose)});
    reg.AddComponent<OpenUrlAction>("OpenUrlAction", {DelayField<OpenUrlAction>(), Field("URL", &OpenUrlAction::URL)});
    reg.AddComponent<VelkEventAction>("VelkEventAction", {DelayField<VelkEventAction>(), Field("velkEvent", &VelkEventAction::velkEvent)});

    // Field names follow the exact case of their members, which differs between similar blocks:
    // parent here, Parent in ShowRandomChildAction.
    reg.AddComponent<ShowNextChildAction>("ShowNextChildAction",
                                          {DelayField<ShowNextChildAction>(), Field("parent", &ShowNextChildAction::parent)});
    reg.AddComponent<ShowRandomChildAction>("ShowRandomChildAction",
                                            {DelayField<ShowRandomChildAction>(), Field("Parent", &ShowRandomChildAction::Parent)});
    reg.AddComponent<CloneSceneObject>("CloneSceneObject", {DelayField<CloneSceneObject>(), Field("Go", &CloneSceneObject::Go),
                                                            Field("Pos", &CloneSceneObject::Pos), Field("Parent", &CloneSceneObject::Parent),
                                                            Field("RandomAngle", &CloneSceneObject::RandomAngle)});
    reg.AddComponent<ChildActiveCountCheck>("ChildActiveCountCheck", {Field("target", &ChildActiveCountCheck::target),
                                                                      Field("minCount", &ChildActiveCountCheck::minCount),
                                                                      Field("maxCount", &ChildActiveCountCheck::maxCount)});
    // THRESHOLD is not a field: it is a compile-time constant shared by all instances, so only the
    // image list varies.
    reg.AddComponent<SetImageAlpha>("SetImageAlpha", {Field("images", &SetImageAlpha::images)});
    // Needs no fields, because it acts on its own object in OnCreate.
    reg.AddComponent<TimeReadyActive>("TimeReadyActive", {});

    reg.AddComponent<ChangeTextAction>("ChangeTextAction", {DelayField<ChangeTextAction>(), Field("text", &ChangeTextAction::text),
                                                            Field("tr", &ChangeTextAction::tr)});
    // Here text is the label and textSet the plain string; in ChangeTextAction and TextCheck the
    // plain string is tr. The text asset is mlt here but mLT in TextCheck.
    reg.AddComponent<SetTextAction>("SetTextAction", {DelayField<SetTextAction>(), Field("text", &SetTextAction::text),
                                                      Field("textSet", &SetTextAction::textSet), Field("mlt", &SetTextAction::mlt)});
    reg.AddComponent<TextCheck>("TextCheck", {Field("tr", &TextCheck::tr), Field("text", &TextCheck::text), Field("mLT", &TextCheck::mLT)});

    // The interval subscription is left out, being private state that OnStart creates.
    reg.AddComponent<CountDown>("CountDown", {Field("text", &CountDown::text), Field("second", &CountDown::second),
                                              Field("NC", &CountDown::NC)});
    reg.AddComponent<CountDownSetup>("CountDownSetup", {Field("txtShowTime", &CountDownSetup::txtShowTime)});
    // nowTime and hasChecked are public but not registered, since they are running state: they
    // begin at 0 and false, and a hasChecked that began as true would keep Nc from running.
    reg.AddComponent<countDownOnEnableSetUp>("countDownOnEnableSetUp", {Field("time_", &countDownOnEnableSetUp::time_),
                                                                        Field("Nc", &countDownOnEnableSetUp::Nc)});
}

}  // namespace pelomir
