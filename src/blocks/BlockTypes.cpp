/*
 * Puts the block classes into a TypeRegistry under the names that templates use, each with the
 * fields a template may set. RegisterBlockTypes is the way in: it passes one registry to the
 * click, touch, motion, sensor and misc groups and last to the content checks. Nothing is kept
 * here; the registry receives the whole result. Type and field names are also spelled out in the
 * tables of BlockContentChecks.cpp, and nothing ties the two spellings together at compile time,
 * so a rename has to be made in both.
 */
#include "blocks/BlockTypes.h"

#include "blocks/click/ClickCountMgr.h"
#include "blocks/click/ClickOrderCheck.h"
#include "blocks/click/SortCheck.h"
#include "blocks/motion/DistanceCheck.h"
#include "blocks/motion/DoLocalMoveAction.h"
#include "blocks/motion/GlideActions.h"
#include "blocks/motion/SetTransformAction.h"
#include "blocks/touch/FingerPlayAnimatorAction.h"
#include "blocks/touch/OnButtonPressed.h"
#include "blocks/touch/TouchFeedback.h"
#include "blocks/touch/TriggerEnterSetup.h"
#include "blocks/touch/UIDragTrigger.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Gestures.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace pelomir {
using namespace platform;

namespace {

// Builds one field list for two classes, SlideJudge and SlideJudgeOnPress, so their keys can't
// drift apart. T has to have members of these names and types, or the registration doesn't
// compile. Field gets T and the value type spelled out instead of deducing them; that way a member
// inherited from a base still fits, since &T::member would otherwise be deduced with the base as
// its class.
template <class T>
std::vector<FieldInfo> SlideFields() {
    return {Field<T, Vec3>("enterPos", &T::enterPos),          Field<T, Vec3>("exitPos", &T::exitPos),
            Field<T, bool>("isFirst", &T::isFirst),            Field<T, int32_t>("dir", &T::dir),
            Field<T, float>("minDistance", &T::minDistance),   Field<T, bool>("isRightCorrect", &T::isRightCorrect),
            Field<T, bool>("isDownCorrect", &T::isDownCorrect), Field<T, float>("Xlimit", &T::Xlimit),
            Field<T, float>("Ylimit", &T::Ylimit),             Field<T, Ref<NodeController>>("nc", &T::nc),
            Field<T, bool>("isDebug", &T::isDebug)};
}
}  // namespace

// In each Field the string is the key in the document and the pointer says which member takes the
// value. Just the pointer is checked by the compiler: renaming a member forces an edit here, and
// leaving the string as it was keeps existing templates readable.
void RegisterClickBlockTypes(TypeRegistry& reg) {
    // No field of ClickOrderCheck is required by content-check, and editor events may call Clear
    // and SetEnabled on it. The three types after it are the ones that must have their
    // clickOrderCheck reference set.
    reg.AddComponent<ClickOrderCheck>("ClickOrderCheck", {Field("resetWhenFull", &ClickOrderCheck::resetWhenFull),
                                                          Field("indexImage", &ClickOrderCheck::indexImage),
                                                          Field("CorrectOrder", &ClickOrderCheck::CorrectOrder),
                                                          Field("MaxCount", &ClickOrderCheck::MaxCount),
                                                          Field("CheckWhenFalse", &ClickOrderCheck::CheckWhenFalse)});
    // DelayField is given the class being registered, just as the member pointers are, and adds
    // its entry next to the type's own fields.
    reg.AddComponent<AddClickOrderAction>("AddClickOrderAction", {DelayField<AddClickOrderAction>(),
                                                                  Field("clickOrderCheck", &AddClickOrderAction::clickOrderCheck)});
    reg.AddComponent<FollowClickOrderCheck>("FollowClickOrderCheck",
                                            {Field("clickOrderCheck", &FollowClickOrderCheck::clickOrderCheck)});
    // IncludeGos and ExcludeGos aren't in the required table, so content-check accepts either list
    // being empty or absent.
    reg.AddComponent<IncludeExcludeClickOrderCheck>(
        "IncludeExcludeClickOrderCheck",
        {Field("clickOrderCheck", &IncludeExcludeClickOrderCheck::clickOrderCheck),
         Field("IncludeGos", &IncludeExcludeClickOrderCheck::IncludeGos),
         Field("ExcludeGos", &IncludeExcludeClickOrderCheck::ExcludeGos),
         Field("NeedIncludeAll", &IncludeExcludeClickOrderCheck::NeedIncludeAll)});
    reg.AddComponent<ClickCountMgr>("ClickCountMgr", {Field("events", &ClickCountMgr::events)});
    // The field list holds no reference to a counter, and the same goes for MinusClickCountAction
    // and ClickCountCheck, so a template can't choose one through these fields.
    reg.AddComponent<AddClickCountAction>("AddClickCountAction", {DelayField<AddClickCountAction>(),
                                                                  Field("isInvokeEvents", &AddClickCountAction::isInvokeEvents),
                                                                  Field("count", &AddClickCountAction::count)});
    // Same keys as AddClickCountAction, listed again because the member pointers belong to another
    // class.
    reg.AddComponent<MinusClickCountAction>("MinusClickCountAction",
                                            {DelayField<MinusClickCountAction>(),
                                             Field("isInvokeEvents", &MinusClickCountAction::isInvokeEvents),
                                             Field("count", &MinusClickCountAction::count)});
    reg.AddComponent<ClickCountCheck>("ClickCountCheck",
                                      {Field("count", &ClickCountCheck::count), Field("isNotMax", &ClickCountCheck::isNotMax)});
    // Spelled with a capital Count, while ClickCountCheck uses count; the two keys aren't
    // interchangeable.
    reg.AddComponent<CountCheck>("CountCheck", {Field("Count", &CountCheck::Count)});
    reg.AddComponent<ClearCountAction>("ClearCountAction",
                                       {DelayField<ClearCountAction>(), Field("countCheck", &ClearCountAction::countCheck)});
    reg.AddComponent<AddCountAction>("AddCountAction", {DelayField<AddCountAction>(), Field("text", &AddCountAction::text),
                                                        Field("currentCount", &AddCountAction::currentCount),
                                                        Field("maxCount", &AddCountAction::maxCount)});
    // The words are text and the enumerators are code: an enumerator can be renamed as long as its
    // word stays, while a changed word no longer matches documents that use it.
    reg.AddEnum<NumChangeType>("NumChangeType",
                               {{"addition", NumChangeType::addition}, {"subtraction", NumChangeType::subtraction}});
    reg.AddComponent<NumberChangeAction>(
        "NumberChangeAction",
        {DelayField<NumberChangeAction>(), Field("text", &NumberChangeAction::text), Field("changeType", &NumberChangeAction::changeType),
         Field("Min", &NumberChangeAction::Min), Field("Max", &NumberChangeAction::Max), Field("isLoop", &NumberChangeAction::isLoop),
         Field("onPressed", &NumberChangeAction::onPressed), Field("pressTime", &NumberChangeAction::pressTime)});
    // Both lists need at least one entry. Content-check doesn't compare their lengths: three
    // Numbers with two Answer entries pass.
    reg.AddComponent<SortCheck>("SortCheck", {Field("Numbers", &SortCheck::Numbers), Field("Answer", &SortCheck::Answer)});
    // An empty field list still registers the name, so a template can carry the component; it just
    // has nothing to set.
    reg.AddComponent<selectedBtn>("selectedBtn", {});
    // Field names and operation names differ in the first letter alone: answer1 to answer3 are
    // fields a template sets, Answer1 to Answer3 are operations an editor event calls. seles needs
    // at least one entry; the rest may stay unset.
    reg.AddComponent<selectedBtnMgr>("selectedBtnMgr",
                                     {Field("seles", &selectedBtnMgr::seles), Field("wrong", &selectedBtnMgr::wrong),
                                      Field("an1", &selectedBtnMgr::an1), Field("an2", &selectedBtnMgr::an2),
                                      Field("nc", &selectedBtnMgr::nc), Field("answer1", &selectedBtnMgr::answer1),
                                      Field("answer2", &selectedBtnMgr::answer2), Field("answer3", &selectedBtnMgr::answer3)});
}

void RegisterTouchBlockTypes(TypeRegistry& reg) {
    // Entered as a record, not a component: a value made of four named sides, which no object
    // carries by itself.
    reg.AddRecord<RectOffset>("RectOffset", {Field("left", &RectOffset::left), Field("right", &RectOffset::right),
                                             Field("top", &RectOffset::top), Field("bottom", &RectOffset::bottom)});
    // Editor events can't aim at this type: Operations has a row for UIDragTriggerLocal but none
    // for UIDragTrigger. A call naming it is reported under Component.
    reg.AddComponent<UIDragTrigger>("UIDragTrigger", {Field("bStopDrag", &UIDragTrigger::bStopDrag),
                                                      Field("bUseLimitRect", &UIDragTrigger::bUseLimitRect),
                                                      Field("limitRect", &UIDragTrigger::limitRect),
                                                      Field("ncBeginDrag", &UIDragTrigger::ncBeginDrag),
                                                      Field("ncEndDrag", &UIDragTrigger::ncEndDrag)});
    // Takes the five fields of UIDragTrigger under the same keys and adds OnBeginEvent and
    // OnEndEvent. Editor events may call SetLimit, SetStopDrag and SetEnabled on it.
    reg.AddComponent<UIDragTriggerLocal>("UIDragTriggerLocal", {Field("bStopDrag", &UIDragTriggerLocal::bStopDrag),
                                                                Field("bUseLimitRect", &UIDragTriggerLocal::bUseLimitRect),
                                                                Field("limitRect", &UIDragTriggerLocal::limitRect),
                                                                Field("ncBeginDrag", &UIDragTriggerLocal::ncBeginDrag),
                                                                Field("ncEndDrag", &UIDragTriggerLocal::ncEndDrag),
                                                                Field("OnBeginEvent", &UIDragTriggerLocal::OnBeginEvent),
                                                                Field("OnEndEvent", &UIDragTriggerLocal::OnEndEvent)});
    reg.AddComponent<SpriteDragTrigger>("SpriteDragTrigger", {Field("bUseLimitRect", &SpriteDragTrigger::bUseLimitRect),
                                                              Field("limitRect", &SpriteDragTrigger::limitRect)});
    // One of the two references must be set. The trailing underscore belongs to the second key, so
    // the type name UIDragTriggerLocal isn't accepted in its place.
    reg.AddComponent<UIDraggingCheck>("UIDraggingCheck", {Field("UiDragTrigger", &UIDraggingCheck::UiDragTrigger),
                                                          Field("UIDragTriggerLocal_", &UIDraggingCheck::UIDragTriggerLocal_)});
    reg.AddComponent<StopDragAction>("StopDragAction", {DelayField<StopDragAction>(), Field("bStop", &StopDragAction::bStop),
                                                        Field("transTarget", &StopDragAction::transTarget)});
    // Nothing to set, but editor events can drive it through Switch.
    reg.AddComponent<SwitchPosItem>("SwitchPosItem", {});
    reg.AddComponent<MoveLimit>("MoveLimit", {Field("MinMaxX", &MoveLimit::MinMaxX), Field("MinMaxY", &MoveLimit::MinMaxY)});
    reg.AddComponent<OnButtonPressed>("OnButtonPressed", {Field("PointerDownNC", &OnButtonPressed::PointerDownNC),
                                                          Field("PointerUpNC", &OnButtonPressed::PointerUpNC),
                                                          Field("PointerDownEvent", &OnButtonPressed::PointerDownEvent),
                                                          Field("PointerUpEvent", &OnButtonPressed::PointerUpEvent)});
    reg.AddComponent<OnButtonPressedCheck>("OnButtonPressedCheck", {Field("Btn", &OnButtonPressedCheck::Btn)});
    reg.AddComponent<PressAndHoldImage>("PressAndHoldImage",
                                        {Field("holdTime", &PressAndHoldImage::holdTime), Field("nc", &PressAndHoldImage::nc)});
    // Each of the two registrations gets a list built for its own class; a field added to
    // SlideFields appears in both and so needs a member in both.
    reg.AddComponent<SlideJudge>("SlideJudge", SlideFields<SlideJudge>());
    reg.AddComponent<SlideJudgeOnPress>("SlideJudgeOnPress", SlideFields<SlideJudgeOnPress>());
    // Buttons needs at least one entry. Content-check counts the entries and doesn't look into
    // them.
    reg.AddComponent<MultiTouchCheck>("MultiTouchCheck", {Field("Buttons", &MultiTouchCheck::Buttons),
                                                          Field("Success", &MultiTouchCheck::Success),
                                                          Field("Failed", &MultiTouchCheck::Failed)});
    reg.AddComponent<TouchFeedback>("TouchFeedback", {Field("Squeeze", &TouchFeedback::Squeeze),
                                                      Field("Seconds", &TouchFeedback::Seconds),
                                                      Field("Sound", &TouchFeedback::Sound)});
    reg.AddComponent<TouchCountCheck>("TouchCountCheck", {Field("touchCount", &TouchCountCheck::touchCount)});
    reg.AddComponent<NoTouchCheck>("NoTouchCheck", {});
    reg.AddComponent<ClickPositionToRect>("ClickPositionToRect", {});
    reg.AddComponent<FingerPlayAnimatorAction>("FingerPlayAnimatorAction",
                                               {DelayField<FingerPlayAnimatorAction>(), Field("finger", &FingerPlayAnimatorAction::finger),
                                                Field("animator", &FingerPlayAnimatorAction::animator),
                                                Field("stateName", &FingerPlayAnimatorAction::stateName),
                                                Field("OnCompleteEvent", &FingerPlayAnimatorAction::OnCompleteEvent)});
    reg.AddComponent<RotateByFingerSwipeAction>("RotateByFingerSwipeAction",
                                                {DelayField<RotateByFingerSwipeAction>(),
                                                 Field("swipeFinger", &RotateByFingerSwipeAction::swipeFinger),
                                                 Field("target", &RotateByFingerSwipeAction::target)});
    // tr is required and the other five fields are optional. When EnterEvent or ExitEvent holds a
    // list of calls, Walker::Calls checks it because of its shape, with no entry for these keys in
    // a table.
    reg.AddComponent<TriggerEnterSetup>("TriggerEnterSetup", {Field("tr", &TriggerEnterSetup::tr),
                                                              Field("TriggerEnterNc", &TriggerEnterSetup::TriggerEnterNc),
                                                              Field("TriggerExitNc", &TriggerEnterSetup::TriggerExitNc),
                                                              Field("EnterEvent", &TriggerEnterSetup::EnterEvent),
                                                              Field("ExitEvent", &TriggerEnterSetup::ExitEvent),
                                                              Field("logTrigger", &TriggerEnterSetup::logTrigger)});
    // Depends on a setup: enterSetup is required here and in TriggerEnterLastSetup, and
    // TriggerEnterSetup requires tr in turn.
    reg.AddComponent<TriggerEnterCheck>("TriggerEnterCheck", {Field("enterSetup", &TriggerEnterCheck::enterSetup)});
    reg.AddComponent<TriggerEnterLastSetup>("TriggerEnterLastSetup", {Field("enterSetup", &TriggerEnterLastSetup::enterSetup)});
    reg.AddComponent<OnColliderEnter>("OnColliderEnter", {Field("bUseTarget", &OnColliderEnter::bUseTarget),
                                                          Field("transTarget", &OnColliderEnter::transTarget),
                                                          Field("onEnterEvent", &OnColliderEnter::onEnterEvent),
                                                          Field("onExitEvent", &OnColliderEnter::onExitEvent)});
    reg.AddComponent<DestroyCollider>("DestroyCollider", {});
    // TargetTransfrom is the real key in this type, the next two and ScaleCheck. Correcting the
    // spelling here alone would leave templates and the required table with the old one.
    reg.AddComponent<MovementSetup>("MovementSetup", {Field("TargetTransfrom", &MovementSetup::TargetTransfrom)});
    reg.AddComponent<MovementLastSetup>("MovementLastSetup", {Field("TargetTransfrom", &MovementLastSetup::TargetTransfrom)});
    reg.AddComponent<ChangeScaleStopSetup>("ChangeScaleStopSetup",
                                           {Field("TargetTransfrom", &ChangeScaleStopSetup::TargetTransfrom)});
}

void RegisterMotionBlockTypes(TypeRegistry& reg) {
    // The end event is keyed onComplted here and in localMoveXOrYAction, but OnCompleteEvent in
    // DoMoveToTargetAction. Turning a block of one type into another needs that key changed.
    reg.AddComponent<DoLocalMoveAction>("DoLocalMoveAction",
                                        {DelayField<DoLocalMoveAction>(), Field("transTarget", &DoLocalMoveAction::transTarget),
                                         Field("fDuration", &DoLocalMoveAction::fDuration), Field("vecTo", &DoLocalMoveAction::vecTo),
                                         Field("ease", &DoLocalMoveAction::ease), Field("isRelative", &DoLocalMoveAction::isRelative),
                                         Field("rebound", &DoLocalMoveAction::rebound),
                                         Field("onComplted", &DoLocalMoveAction::onComplted)});
    // Takes moveTo and the moveY switch where DoLocalMoveAction takes vecTo, and has no rebound.
    // The other keys are the same.
    reg.AddComponent<localMoveXOrYAction>(
        "localMoveXOrYAction",
        {DelayField<localMoveXOrYAction>(), Field("transTarget", &localMoveXOrYAction::transTarget), Field("moveY", &localMoveXOrYAction::moveY),
         Field("fDuration", &localMoveXOrYAction::fDuration), Field("moveTo", &localMoveXOrYAction::moveTo),
         Field("ease", &localMoveXOrYAction::ease), Field("isRelative", &localMoveXOrYAction::isRelative),
         Field("onComplted", &localMoveXOrYAction::onComplted)});
    reg.AddComponent<DoMoveToTargetAction>(
        "DoMoveToTargetAction",
        {DelayField<DoMoveToTargetAction>(), Field("mover", &DoMoveToTargetAction::mover), Field("target", &DoMoveToTargetAction::target),
         Field("fDuration", &DoMoveToTargetAction::fDuration), Field("bLookAtTarget", &DoMoveToTargetAction::bLookAtTarget),
         Field("ease", &DoMoveToTargetAction::ease), Field("OnCompleteEvent", &DoMoveToTargetAction::OnCompleteEvent)});
    // Tr and Time are capitalized in this type, and Tr is required; rotateCheck uses tr instead.
    reg.AddComponent<RotateAction>("RotateAction", {DelayField<RotateAction>(), Field("Tr", &RotateAction::Tr),
                                                    Field("angle", &RotateAction::angle), Field("Time", &RotateAction::Time),
                                                    Field("ease", &RotateAction::ease), Field("loops", &RotateAction::loops),
                                                    Field("loopType", &RotateAction::loopType),
                                                    Field("rotateMode", &RotateAction::rotateMode)});
    reg.AddComponent<PlayImageFillAction>("PlayImageFillAction",
                                          {DelayField<PlayImageFillAction>(), Field("img", &PlayImageFillAction::img),
                                           Field("fEndFillAmount", &PlayImageFillAction::fEndFillAmount),
                                           Field("fDuration", &PlayImageFillAction::fDuration), Field("ease", &PlayImageFillAction::ease)});
    // Same four keys as RelativeMoveAniControl, and t is required in both. The difference for a
    // template is that editor events may call DoAni on the control, while this type has no
    // operations.
    reg.AddComponent<RelativeMoveAniCheck>("RelativeMoveAniCheck",
                                           {Field("t", &RelativeMoveAniCheck::t), Field("isUpDown", &RelativeMoveAniCheck::isUpDown),
                                            Field("moveDis", &RelativeMoveAniCheck::moveDis), Field("time_", &RelativeMoveAniCheck::time_)});
    reg.AddComponent<RelativeMoveAniControl>("RelativeMoveAniControl",
                                             {Field("t", &RelativeMoveAniControl::t), Field("isUpDown", &RelativeMoveAniControl::isUpDown),
                                              Field("moveDis", &RelativeMoveAniControl::moveDis),
                                              Field("time_", &RelativeMoveAniControl::time_)});
    // The name of this nested type is joined with a dot, not "::". Backword is spelled this way in
    // the word and in the enumerator, and a template has to write it so.
    reg.AddEnum<PlayGlideAnimationAction::Type>("PlayGlideAnimationAction.Type",
                                                {{"Forward", PlayGlideAnimationAction::Type::Forward},
                                                 {"Backword", PlayGlideAnimationAction::Type::Backword},
                                                 {"Reset", PlayGlideAnimationAction::Type::Reset},
                                                 {"Restart", PlayGlideAnimationAction::Type::Restart},
                                                 {"Kill", PlayGlideAnimationAction::Type::Kill}});
    // The three glide types name their required reference differently: Go here, animation in
    // PauseGlideAction, glide in GlideIsPlayingCheck.
    reg.AddComponent<PlayGlideAnimationAction>("PlayGlideAnimationAction",
                                               {DelayField<PlayGlideAnimationAction>(), Field("Go", &PlayGlideAnimationAction::Go),
                                                Field("PlayType", &PlayGlideAnimationAction::PlayType)});
    reg.AddComponent<PauseGlideAction>("PauseGlideAction",
                                       {DelayField<PauseGlideAction>(), Field("animation", &PauseGlideAction::animation)});
    reg.AddComponent<GlideIsPlayingCheck>("GlideIsPlayingCheck", {Field("glide", &GlideIsPlayingCheck::glide)});
    reg.AddComponent<PlayVelkAnimationAction>("PlayVelkAnimationAction",
                                              {DelayField<PlayVelkAnimationAction>(), Field("bPlayOnce", &PlayVelkAnimationAction::bPlayOnce),
                                               Field("anim", &PlayVelkAnimationAction::anim)});
    // This type spells TargetTransform the usual way, unlike the TargetTransfrom of MovementSetup
    // or ScaleCheck, while Postition keeps its odd spelling here and in SetRelativePositionAction.
    reg.AddComponent<SetTransformAction>("SetTransformAction",
                                         {DelayField<SetTransformAction>(), Field("TargetTransform", &SetTransformAction::TargetTransform),
                                          Field("Postition", &SetTransformAction::Postition), Field("Rotation", &SetTransformAction::Rotation),
                                          Field("Scale", &SetTransformAction::Scale)});
    reg.AddComponent<SetRelativePositionAction>("SetRelativePositionAction",
                                                {DelayField<SetRelativePositionAction>(), Field("Item", &SetRelativePositionAction::Item),
                                                 Field("Target", &SetRelativePositionAction::Target),
                                                 Field("Postition", &SetRelativePositionAction::Postition)});
    // target is required and parent isn't, so a template may leave parent unset and still pass
    // content-check.
    reg.AddComponent<SetParentAction>("SetParentAction", {DelayField<SetParentAction>(), Field("target", &SetParentAction::target),
                                                          Field("parent", &SetParentAction::parent)});
    reg.AddComponent<resetPosAction>("resetPosAction", {DelayField<resetPosAction>(), Field("trs", &resetPosAction::trs)});
    // Not to be confused with RandomChangePos below: this one has the delay field and the list
    // transformList, that one has transTargets, ChangeInStart and the operation Change.
    reg.AddComponent<randomExchangePos>("randomExchangePos",
                                        {DelayField<randomExchangePos>(), Field("transformList", &randomExchangePos::transformList)});
    reg.AddComponent<RandomChangePos>("RandomChangePos", {Field("transTargets", &RandomChangePos::transTargets),
                                                          Field("ChangeInStart", &RandomChangePos::ChangeInStart)});
    // Describes one entry of ObjPairList, under a dotted name because the struct is nested.
    // Content-check wants at least one pair in the list but doesn't look at Liang or An inside it.
    reg.AddRecord<SetFanXiangAction::ObjPair>("SetFanXiangAction.ObjPair", {Field("Liang", &SetFanXiangAction::ObjPair::Liang),
                                                                            Field("An", &SetFanXiangAction::ObjPair::An)});
    reg.AddComponent<SetFanXiangAction>("SetFanXiangAction",
                                        {DelayField<SetFanXiangAction>(), Field("ObjPairList", &SetFanXiangAction::ObjPairList)});
    // Registered without DelayField, despite its name; src and des are both required.
    reg.AddComponent<FollowAction>("FollowAction", {Field("src", &FollowAction::src), Field("des", &FollowAction::des)});
    // canMove is a field a template sets; setCanMove and setStopAll are operations editor events
    // call.
    reg.AddComponent<FollowMove>("FollowMove", {Field("target", &FollowMove::target), Field("speed", &FollowMove::speed),
                                                Field("canMove", &FollowMove::canMove)});
    // t1 and t2 are required, the limits and switches aren't. checkX and checkY start in lower
    // case here, but ScaleCheck writes CheckX and CheckY.
    reg.AddComponent<DistanceCheck>("DistanceCheck", {Field("t1", &DistanceCheck::t1), Field("t2", &DistanceCheck::t2),
                                                      Field("checkX", &DistanceCheck::checkX), Field("checkY", &DistanceCheck::checkY),
                                                      Field("MaxDistance", &DistanceCheck::MaxDistance),
                                                      Field("MinDistance", &DistanceCheck::MinDistance),
                                                      Field("LogDistance", &DistanceCheck::LogDistance)});
    // Two separate ranges, minUpAngle to maxUpAngle and minRightAngle to maxRightAngle, each with
    // its own log switch. origin and target are required.
    reg.AddComponent<AngleCheck>("AngleCheck", {Field("origin", &AngleCheck::origin), Field("target", &AngleCheck::target),
                                                Field("minUpAngle", &AngleCheck::minUpAngle), Field("maxUpAngle", &AngleCheck::maxUpAngle),
                                                Field("minRightAngle", &AngleCheck::minRightAngle),
                                                Field("maxRightAngle", &AngleCheck::maxRightAngle), Field("LogUp", &AngleCheck::LogUp),
                                                Field("LogRight", &AngleCheck::LogRight)});
    reg.AddComponent<ScaleCheck>("ScaleCheck", {Field("TargetTransfrom", &ScaleCheck::TargetTransfrom),
                                                Field("MaxScale", &ScaleCheck::MaxScale), Field("MinScale", &ScaleCheck::MinScale),
                                                Field("CheckX", &ScaleCheck::CheckX), Field("CheckY", &ScaleCheck::CheckY)});
    // Keeps its limits in one field, minMaxAngle, where AngleCheck has a field for each limit.
    reg.AddComponent<rotateCheck>("rotateCheck", {Field("tr", &rotateCheck::tr), Field("minMaxAngle", &rotateCheck::minMaxAngle)});
    reg.AddComponent<VelocityCheck>("VelocityCheck", {Field("transTarget", &VelocityCheck::transTarget),
                                                      Field("minVelocity", &VelocityCheck::minVelocity),
                                                      Field("maxVelocity", &VelocityCheck::maxVelocity)});
    reg.AddComponent<ImgFillAmountCheck>("ImgFillAmountCheck", {Field("TargetSlider", &ImgFillAmountCheck::TargetSlider),
                                                                Field("minValue", &ImgFillAmountCheck::minValue),
                                                                Field("maxValue", &ImgFillAmountCheck::maxValue)});
    // Both references are required, and they are all a template can set.
    reg.AddComponent<FrogJumpCheck>("FrogJumpCheck", {Field("transFrog", &FrogJumpCheck::transFrog),
                                                      Field("transTreeTop", &FrogJumpCheck::transTreeTop)});
}

// A new group of blocks has to be added here to reach the registry. The content checks guard
// against a second call with the same registry, but the click, touch and motion groups have no
// such guard and would add their types again, so call this once per registry.
void RegisterBlockTypes(TypeRegistry& reg) {
    RegisterClickBlockTypes(reg);
    RegisterTouchBlockTypes(reg);
    RegisterMotionBlockTypes(reg);
    RegisterSensorBlockTypes(reg);
    RegisterMiscBlockTypes(reg);
    // Adds checks rather than types: through this call templates, holder assets and scripts get
    // their tests of required fields, editor-event calls, identifiers and target paths.
    RegisterBlockContentChecks(reg);
}

}  // namespace pelomir
