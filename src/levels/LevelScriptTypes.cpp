/*
 * Connects the level scripts to the registry: the classes, and the enums and records nested in
 * some of them, are entered under a text name together with the members that content may set. No
 * script object is made here. A type's name appears as a string, as a template argument and in the
 * member pointers; the compiler checks only the last two, so a misspelt string still builds. A new
 * script needs its header among the includes and its own entry in the function.
 */
#include "levels/LevelScriptTypes.h"

#include "blocks/touch/TriggerEnterSetup.h"
#include "blocks/touch/UIDragTrigger.h"
#include "engine/NodeController.h"
#include "levels/GouHuoLevelRemake.h"
#include "levels/Lv101_IceMountain.h"
#include "levels/Lv103_Boat.h"
#include "levels/Lv104_Shark.h"
#include "levels/Lv109_PingPong.h"
#include "levels/Lv127_Luopan.h"
#include "levels/Lv138_ShootSun.h"
#include "levels/Lv160_qiuyin.h"
#include "levels/Lv41_Blocks.h"
#include "levels/Lv55_Elephant.h"
#include "levels/Lv55_ShowTipPanelAction.h"
#include "levels/Lv6Card.h"
#include "levels/Lv77_ClockResCheck.h"
#include "levels/Lv87_Road.h"
#include "levels/Lv_105OnColliderEnter.h"
#include "levels/Lv_Frog.h"
#include "levels/Lv_Race.h"
#include "levels/WuShiZiSetOrder.h"
#include "levels/g100_LLKAction.h"
#include "levels/g100_LianLianKan.h"
#include "levels/g140_anim.h"
#include "levels/g15_addAir.h"
#include "levels/g15_leak.h"
#include "levels/g187_drag.h"
#include "levels/g191_drag.h"
#include "levels/g193_createFood.h"
#include "levels/g208_fly.h"
#include "levels/g20_moveCheck.h"
#include "levels/g20_moveControl.h"
#include "levels/g20_setParentAndMove.h"
#include "levels/g230_LLKAction.h"
#include "levels/g230_LianLianKan.h"
#include "levels/g23_randomMove.h"
#include "levels/g25_xian.h"
#include "levels/g43_bird.h"
#include "levels/g43_birdMoveAction.h"
#include "levels/g43_fallAction.h"
#include "levels/g80_checkRotate.h"
#include "levels/g80_rotateAction.h"
#include "levels/g8_angle.h"
#include "levels/g8_fade.h"
#include "levels/g90_Item.h"
#include "levels/g90_checkTriggerCount.h"
#include "levels/g90_grid.h"
#include "levels/g90_triggerCount.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace pelomir {
using namespace platform;

// No content check is added here, so unlike RegisterLanguageTypes this keeps no record of the
// registries already served. Members are reached by pointer and must be accessible from this
// function, so private state cannot be listed.
void RegisterLevelScriptTypes(TypeRegistry& reg) {
    // Each Field ties a string to a member, and the compiler does not compare the two. If ncWin
    // and ncWrong were crossed, the code could still build and content would fill the wrong one.
    reg.AddComponent<Lv160_qiuyin>("Lv160_qiuyin", {Field("goLinePointsCorrect", &Lv160_qiuyin::goLinePointsCorrect),
                                                    Field("ncWin", &Lv160_qiuyin::ncWin), Field("ncWrong", &Lv160_qiuyin::ncWrong),
                                                    Field("litPoints", &Lv160_qiuyin::litPoints),
                                                    Field("segments", &Lv160_qiuyin::segments),
                                                    Field("liveLine", &Lv160_qiuyin::liveLine),
                                                    Field("catchRadius", &Lv160_qiuyin::catchRadius)});
    // The dotted name carries the outer class, which keeps it apart from other nested enums. In
    // PointerExit, X selects the Ylimit test and Y the Xlimit test.
    reg.AddEnum<GouHuoLevelRemake::SlideDir>("GouHuoLevelRemake.SlideDir", {{"X", GouHuoLevelRemake::SlideDir::X}, {"Y", GouHuoLevelRemake::SlideDir::Y}});
    // The public members enterPos, exitPos, isFirst, count and isCheck stay out of the list: they
    // are run-time state, written by OnCreate and the pointer handlers. The list mixes an enum,
    // floats, a Ref, an integer, a bool and a vector, as each Field call takes its type from the
    // member pointer.
    reg.AddComponent<GouHuoLevelRemake>(
        "GouHuoLevelRemake", {Field("dir", &GouHuoLevelRemake::dir), Field("minDistance", &GouHuoLevelRemake::minDistance),
                              Field("Xlimit", &GouHuoLevelRemake::Xlimit), Field("Ylimit", &GouHuoLevelRemake::Ylimit),
                              Field("nc", &GouHuoLevelRemake::nc), Field("countTarget", &GouHuoLevelRemake::countTarget),
                              Field("isDebug", &GouHuoLevelRemake::isDebug), Field("progress", &GouHuoLevelRemake::progress)});
    // Only the object can be set. The step and the duration are compile-time constants of the
    // class, so a different melt for one level means a change in code.
    reg.AddComponent<Lv101_IceMountain>("Lv101_IceMountain", {Field("transIceMountain", &Lv101_IceMountain::transIceMountain)});
    // Lv103_Boat shows child 0 of transBottle when there is a gyroscope and child 1 when there is
    // none, so the bottle needs both. transDropWater2 goes with the gyroscope and transDropWater1
    // with the acceleration reading; swapping them would show the wrong drops in either mode.
    reg.AddComponent<Lv103_Boat>("Lv103_Boat", {Field("transBottle", &Lv103_Boat::transBottle), Field("transCircle", &Lv103_Boat::transCircle),
                                                Field("transDropWater1", &Lv103_Boat::transDropWater1),
                                                Field("transDropWater2", &Lv103_Boat::transDropWater2),
                                                Field("animWater1", &Lv103_Boat::animWater1), Field("animWater2", &Lv103_Boat::animWater2),
                                                Field("animBoat", &Lv103_Boat::animBoat)});
    reg.AddComponent<Lv104_Shark>("Lv104_Shark", {Field("shark", &Lv104_Shark::shark), Field("person", &Lv104_Shark::person),
                                                  Field("catchDistance", &Lv104_Shark::catchDistance)});
    reg.AddComponent<Lv109_PingPong>("Lv109_PingPong", {Field("batTrigger", &Lv109_PingPong::batTrigger), Field("ncWin", &Lv109_PingPong::ncWin),
                                                        Field("ball", &Lv109_PingPong::ball), Field("ballDrag", &Lv109_PingPong::ballDrag),
                                                        Field("force", &Lv109_PingPong::force)});
    reg.AddComponent<Lv127_Luopan>("Lv127_Luopan", {Field("transPointer", &Lv127_Luopan::transPointer), Field("ncPointed", &Lv127_Luopan::ncPointed),
                                                    Field("targetAngle", &Lv127_Luopan::targetAngle), Field("tolerance", &Lv127_Luopan::tolerance)});
    reg.AddComponent<Lv138_ShootSun>("Lv138_ShootSun", {Field("transTarget", &Lv138_ShootSun::transTarget), Field("drag", &Lv138_ShootSun::drag)});
    reg.AddComponent<Lv41_Blocks>("Lv41_Blocks", {Field("transBlocks", &Lv41_Blocks::transBlocks),
                                                  Field("ncResetAndFinish", &Lv41_Blocks::ncResetAndFinish)});
    reg.AddComponent<Lv55_Elephant>("Lv55_Elephant", {Field("KeyCountText", &Lv55_Elephant::KeyCountText)});
    // DelayField takes the component type as its template argument and stands in the list like a
    // Field, first wherever it is used. When an entry is copied, this type has to be changed along
    // with the others.
    reg.AddComponent<Lv55_ShowTipPanelAction>("Lv55_ShowTipPanelAction", {DelayField<Lv55_ShowTipPanelAction>()});
    reg.AddComponent<Lv6Card>("Lv6Card", {Field("cardRoot", &Lv6Card::cardRoot), Field("transStopTouch", &Lv6Card::transStopTouch),
                                          Field("ncMismatch", &Lv6Card::ncMismatch)});
    // These are four separate fields, not one list, so the number in each string must match the
    // number in its pointer.
    reg.AddComponent<Lv77_ClockResCheck>("Lv77_ClockResCheck",
                                         {Field("txt1", &Lv77_ClockResCheck::txt1), Field("txt2", &Lv77_ClockResCheck::txt2),
                                          Field("txt3", &Lv77_ClockResCheck::txt3), Field("txt4", &Lv77_ClockResCheck::txt4)});
    reg.AddComponent<Lv87_Road>("Lv87_Road", {Field("transWatermelon", &Lv87_Road::transWatermelon), Field("oldWoman", &Lv87_Road::oldWoman),
                                              Field("listCars", &Lv87_Road::listCars)});
    // An empty list still has a use: it makes the type known by name, though it offers content no
    // member to set. The same goes for g100_LianLianKan and g230_LianLianKan.
    reg.AddComponent<Lv_105OnColliderEnter>("Lv_105OnColliderEnter", {});
    // IsThird starts with a capital while its neighbours do not. The strings copy the members'
    // spelling and JSON keys are case-sensitive, so tidying one here would cut it off from content
    // that uses the present form.
    reg.AddComponent<Lv_Frog>("Lv_Frog", {Field("transPointer", &Lv_Frog::transPointer), Field("transPowerBar", &Lv_Frog::transPowerBar),
                                          Field("transFrog", &Lv_Frog::transFrog), Field("IsThird", &Lv_Frog::IsThird)});
    reg.AddComponent<Lv_Race>("Lv_Race", {Field("transRabbit", &Lv_Race::transRabbit), Field("transTurtle", &Lv_Race::transTurtle)});
    // The string is Nc here but nc in GouHuoLevelRemake; each entry follows its own class.
    reg.AddComponent<g140_anim>("g140_anim", {Field("body", &g140_anim::body), Field("red", &g140_anim::red),
                                              Field("time", &g140_anim::time), Field("Nc", &g140_anim::Nc)});
    // ball here and Ball in g15_leak differ in case, so neither line can be copied over the other
    // unchanged.
    reg.AddComponent<g15_addAir>("g15_addAir", {DelayField<g15_addAir>(), Field("ball", &g15_addAir::ball)});
    reg.AddComponent<g15_leak>("g15_leak", {DelayField<g15_leak>(), Field("air", &g15_leak::air), Field("Ball", &g15_leak::Ball)});
    // Value is listed both here and for g230_LLKAction. An entry belongs to the type it is listed
    // with, so a change to one leaves the other as it was.
    reg.AddComponent<g100_LLKAction>("g100_LLKAction", {DelayField<g100_LLKAction>(), Field("CardFace", &g100_LLKAction::CardFace),
                                                        Field("CardBack", &g100_LLKAction::CardBack), Field("Select", &g100_LLKAction::Select),
                                                        Field("Value", &g100_LLKAction::Value)});
    reg.AddComponent<g100_LianLianKan>("g100_LianLianKan", {});
    reg.AddComponent<g230_LLKAction>("g230_LLKAction",
                                     {DelayField<g230_LLKAction>(), Field("smoke", &g230_LLKAction::smoke), Field("Value", &g230_LLKAction::Value)});
    reg.AddComponent<g230_LianLianKan>("g230_LianLianKan", {});
    // tr and AngleMinMax recur in g191_drag, but MinPull is listed only here and stretching only
    // there. A member added to one list does not appear in the other.
    reg.AddComponent<g187_drag>("g187_drag", {Field("tr", &g187_drag::tr), Field("AngleMinMax", &g187_drag::AngleMinMax),
                                              Field("MinPull", &g187_drag::MinPull)});
    reg.AddComponent<g191_drag>("g191_drag", {Field("tr", &g191_drag::tr), Field("AngleMinMax", &g191_drag::AngleMinMax),
                                              Field("stretching", &g191_drag::stretching)});
    // The word order varies between classes: MinMaxY here, AngleMinMax in g187_drag, moveMinMax in
    // g8_angle, MinMaxAngle in g25_xian. Take the name from the class, not from a neighbouring
    // entry.
    reg.AddComponent<g208_fly>("g208_fly", {Field("pool", &g208_fly::pool), Field("flys", &g208_fly::flys), Field("time", &g208_fly::time),
                                            Field("MinMaxY", &g208_fly::MinMaxY)});
    // The pairs fallFoods and getFoods, fallParent and getParent are easily crossed; the string
    // and the pointer in one Field must name the same member.
    reg.AddComponent<g193_createFood>(
        "g193_createFood", {Field("time", &g193_createFood::time), Field("fallFoods", &g193_createFood::fallFoods),
                            Field("getFoods", &g193_createFood::getFoods), Field("fallParent", &g193_createFood::fallParent),
                            Field("getParent", &g193_createFood::getParent), Field("startHamburger", &g193_createFood::startHamburger),
                            Field("win", &g193_createFood::win), Field("fail", &g193_createFood::fail),
                            Field("layerMinMax", &g193_createFood::layerMinMax), Field("layerHeight", &g193_createFood::layerHeight),
                            Field("dropOutY", &g193_createFood::dropOutY)});
    // Each name is tied to its enumerator, so the names do not depend on the enumerators' order or
    // numbers. A new enumerator needs its own pair here before it can be used by name.
    reg.AddEnum<g20_moveCheck::Direction>("g20_moveCheck.Direction", {{"left", g20_moveCheck::Direction::left},
                                                                      {"right", g20_moveCheck::Direction::right},
                                                                      {"up", g20_moveCheck::Direction::up},
                                                                      {"down", g20_moveCheck::Direction::down}});
    reg.AddComponent<g20_moveCheck>("g20_moveCheck", {Field("moveControl", &g20_moveCheck::moveControl),
                                                      Field("direction", &g20_moveCheck::direction)});
    using Route = g20_moveControl::MoveRoute;
    // The alias only shortens the pointers; the registered name is the full string, so renaming
    // the alias does not affect content. Like MultiLanguageText, this type goes in with AddRecord,
    // not AddComponent.
    reg.AddRecord<Route>("g20_moveControl.MoveRoute", {Field("Current", &Route::Current), Field("Left", &Route::Left),
                                                       Field("Right", &Route::Right), Field("Up", &Route::Up), Field("Down", &Route::Down)});
    reg.AddComponent<g20_moveControl>("g20_moveControl", {Field("Item", &g20_moveControl::Item), Field("moveRoute", &g20_moveControl::moveRoute)});
    reg.AddComponent<g20_setParentAndMove>("g20_setParentAndMove",
                                           {DelayField<g20_setParentAndMove>(), Field("Item", &g20_setParentAndMove::Item),
                                            Field("Parent", &g20_setParentAndMove::Parent), Field("speed", &g20_setParentAndMove::speed)});
    reg.AddComponent<g23_randomMove>("g23_randomMove", {Field("speed", &g23_randomMove::speed), Field("width", &g23_randomMove::width),
                                                        Field("height", &g23_randomMove::height)});
    // A type's name does not settle whether DelayField belongs in its list: g25_xian, g8_angle and
    // g8_fade have it just as the types ending in Action do.
    reg.AddComponent<g25_xian>("g25_xian", {DelayField<g25_xian>(), Field("Items", &g25_xian::Items), Field("target", &g25_xian::target),
                                            Field("Limit", &g25_xian::Limit), Field("MinMaxAngle", &g25_xian::MinMaxAngle)});
    // POSList and HPOSList, like NormalPos and HNormalPos, differ by one leading letter. Check
    // both halves of a Field when editing these, since a crossed pair may still build.
    reg.AddComponent<WuShiZiSetOrder>(
        "WuShiZiSetOrder",
        {Field("POSList", &WuShiZiSetOrder::POSList), Field("HPOSList", &WuShiZiSetOrder::HPOSList),
         Field("POSCount", &WuShiZiSetOrder::POSCount), Field("NormalPos", &WuShiZiSetOrder::NormalPos),
         Field("HNormalPos", &WuShiZiSetOrder::HNormalPos), Field("JDT", &WuShiZiSetOrder::JDT), Field("leaveTime", &WuShiZiSetOrder::leaveTime),
         Field("Buttons", &WuShiZiSetOrder::Buttons), Field("StartButton", &WuShiZiSetOrder::StartButton),
         Field("FailNC", &WuShiZiSetOrder::FailNC), Field("WinNC", &WuShiZiSetOrder::WinNC)});
    reg.AddComponent<g8_angle>("g8_angle", {DelayField<g8_angle>(), Field("item", &g8_angle::item), Field("target", &g8_angle::target),
                                            Field("moveMinMax", &g8_angle::moveMinMax)});
    reg.AddComponent<g8_fade>("g8_fade", {DelayField<g8_fade>(), Field("img", &g8_fade::img), Field("trs", &g8_fade::trs)});
    reg.AddComponent<g43_bird>("g43_bird", {Field("bird", &g43_bird::bird), Field("branch", &g43_bird::branch), Field("tree", &g43_bird::tree),
                                            Field("finishPoint", &g43_bird::finishPoint), Field("ncFall", &g43_bird::ncFall)});
    // left and right also occur in g20_moveCheck.Direction; the qualified type names keep the two
    // sets apart.
    reg.AddEnum<g43_birdMoveAction::Side>("g43_birdMoveAction.Side", {{"left", g43_birdMoveAction::Side::left},
                                                                       {"right", g43_birdMoveAction::Side::right}});
    // Branch and FallNC are spelt branch and ncFall in g43_bird, so names do not carry over
    // between the two entries.
    reg.AddComponent<g43_birdMoveAction>("g43_birdMoveAction",
                                         {DelayField<g43_birdMoveAction>(), Field("treeHeight", &g43_birdMoveAction::treeHeight),
                                          Field("Branch", &g43_birdMoveAction::Branch), Field("birdHeight", &g43_birdMoveAction::birdHeight),
                                          Field("Lr", &g43_birdMoveAction::Lr), Field("FallNC", &g43_birdMoveAction::FallNC)});
    reg.AddComponent<g43_fallAction>("g43_fallAction", {DelayField<g43_fallAction>(), Field("bma", &g43_fallAction::bma)});
    // nowAngle is listed with the others, so content may supply it; renaming or removing it here
    // means changing such content too.
    reg.AddComponent<g80_rotateAction>("g80_rotateAction",
                                       {DelayField<g80_rotateAction>(), Field("tr", &g80_rotateAction::tr),
                                        Field("rotateCount", &g80_rotateAction::rotateCount),
                                        Field("nowAngle", &g80_rotateAction::nowAngle), Field("time", &g80_rotateAction::time)});
    // The string joins the outer and inner names with a dot where C++ writes a double colon. item
    // and answer belong to this record, while answers in the next entry belongs to the component.
    reg.AddRecord<g80_checkRotate::Answer>("g80_checkRotate.Answer", {Field("item", &g80_checkRotate::Answer::item),
                                                                      Field("answer", &g80_checkRotate::Answer::answer)});
    reg.AddComponent<g80_checkRotate>("g80_checkRotate", {Field("answers", &g80_checkRotate::answers)});
    reg.AddComponent<g90_Item>("g90_Item", {Field("placeholders", &g90_Item::placeholders), Field("grid", &g90_Item::grid)});
    // answer is also a field of g80_checkRotate.Answer; a field name has to be unique only within
    // its own list.
    reg.AddComponent<g90_checkTriggerCount>("g90_checkTriggerCount", {Field("Items", &g90_checkTriggerCount::Items),
                                                                      Field("answer", &g90_checkTriggerCount::answer)});
    reg.AddComponent<g90_grid>("g90_grid", {Field("Pos", &g90_grid::Pos), Field("posItem", &g90_grid::posItem),
                                            Field("distance", &g90_grid::distance)});
    reg.AddComponent<g90_triggerCount>("g90_triggerCount", {Field("Count", &g90_triggerCount::Count)});
}

}  // namespace pelomir
