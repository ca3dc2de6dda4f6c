#include "levels/LevelScriptTypes.h"

#include "engine/NodeController.h"
#include "levels/Lv160_qiuyin.h"
#include "levels/Lv41_Blocks.h"
#include "levels/Lv55_Elephant.h"
#include "levels/Lv55_ShowTipPanelAction.h"
#include "levels/Lv6Card.h"
#include "levels/Lv77_ClockResCheck.h"
#include "levels/WuShiZiSetOrder.h"
#include "levels/g100_LLKAction.h"
#include "levels/g100_LianLianKan.h"
#include "levels/g15_addAir.h"
#include "levels/g15_leak.h"
#include "levels/g230_LLKAction.h"
#include "levels/g230_LianLianKan.h"
#include "levels/g23_randomMove.h"
#include "levels/g25_xian.h"
#include "levels/g80_checkRotate.h"
#include "levels/g80_rotateAction.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace pelomir {
using namespace platform;

namespace {
template <class T>
FieldInfo Delay() {
    return NodeCompleteAction::StartDelayField<T>();
}
}  // namespace

void RegisterLevelScriptTypes(TypeRegistry& reg) {
    reg.AddComponent<Lv160_qiuyin>("Lv160_qiuyin", {Field("goLinePointsCorrect", &Lv160_qiuyin::goLinePointsCorrect),
                                                    Field("ncWin", &Lv160_qiuyin::ncWin), Field("ncWrong", &Lv160_qiuyin::ncWrong),
                                                    Field("litPoints", &Lv160_qiuyin::litPoints),
                                                    Field("segments", &Lv160_qiuyin::segments)});
    reg.AddComponent<Lv41_Blocks>("Lv41_Blocks", {Field("transBlocks", &Lv41_Blocks::transBlocks),
                                                  Field("ncResetAndFinish", &Lv41_Blocks::ncResetAndFinish)});
    reg.AddComponent<Lv55_Elephant>("Lv55_Elephant", {Field("KeyCountText", &Lv55_Elephant::KeyCountText)});
    reg.AddComponent<Lv55_ShowTipPanelAction>("Lv55_ShowTipPanelAction", {Delay<Lv55_ShowTipPanelAction>()});
    reg.AddComponent<Lv6Card>("Lv6Card", {Field("cardRoot", &Lv6Card::cardRoot), Field("transStopTouch", &Lv6Card::transStopTouch),
                                          Field("ncMismatch", &Lv6Card::ncMismatch)});
    reg.AddComponent<Lv77_ClockResCheck>("Lv77_ClockResCheck",
                                         {Field("txt1", &Lv77_ClockResCheck::txt1), Field("txt2", &Lv77_ClockResCheck::txt2),
                                          Field("txt3", &Lv77_ClockResCheck::txt3), Field("txt4", &Lv77_ClockResCheck::txt4)});
    reg.AddComponent<g15_addAir>("g15_addAir", {Delay<g15_addAir>(), Field("ball", &g15_addAir::ball)});
    reg.AddComponent<g15_leak>("g15_leak", {Delay<g15_leak>(), Field("air", &g15_leak::air), Field("Ball", &g15_leak::Ball)});
    reg.AddComponent<g100_LLKAction>("g100_LLKAction", {Delay<g100_LLKAction>(), Field("CardFace", &g100_LLKAction::CardFace),
                                                        Field("CardBack", &g100_LLKAction::CardBack), Field("Select", &g100_LLKAction::Select),
                                                        Field("Value", &g100_LLKAction::Value)});
    reg.AddComponent<g100_LianLianKan>("g100_LianLianKan", {});
    reg.AddComponent<g230_LLKAction>("g230_LLKAction",
                                     {Delay<g230_LLKAction>(), Field("smoke", &g230_LLKAction::smoke), Field("Value", &g230_LLKAction::Value)});
    reg.AddComponent<g230_LianLianKan>("g230_LianLianKan", {});
    reg.AddComponent<g23_randomMove>("g23_randomMove", {Field("speed", &g23_randomMove::speed), Field("width", &g23_randomMove::width),
                                                        Field("height", &g23_randomMove::height)});
    reg.AddComponent<g25_xian>("g25_xian", {Delay<g25_xian>(), Field("Items", &g25_xian::Items), Field("target", &g25_xian::target),
                                            Field("Limit", &g25_xian::Limit), Field("MinMaxAngle", &g25_xian::MinMaxAngle)});
    reg.AddComponent<WuShiZiSetOrder>(
        "WuShiZiSetOrder",
        {Field("POSList", &WuShiZiSetOrder::POSList), Field("HPOSList", &WuShiZiSetOrder::HPOSList),
         Field("POSCount", &WuShiZiSetOrder::POSCount), Field("NormalPos", &WuShiZiSetOrder::NormalPos),
         Field("HNormalPos", &WuShiZiSetOrder::HNormalPos), Field("JDT", &WuShiZiSetOrder::JDT), Field("leaveTime", &WuShiZiSetOrder::leaveTime),
         Field("Buttons", &WuShiZiSetOrder::Buttons), Field("StartButton", &WuShiZiSetOrder::StartButton),
         Field("FailNC", &WuShiZiSetOrder::FailNC), Field("WinNC", &WuShiZiSetOrder::WinNC)});
    reg.AddComponent<g80_rotateAction>("g80_rotateAction",
                                       {Delay<g80_rotateAction>(), Field("tr", &g80_rotateAction::tr),
                                        Field("rotateCount", &g80_rotateAction::rotateCount),
                                        Field("nowAngle", &g80_rotateAction::nowAngle), Field("time", &g80_rotateAction::time)});
    reg.AddRecord<g80_checkRotate::Answer>("g80_checkRotate.Answer", {Field("item", &g80_checkRotate::Answer::item),
                                                                      Field("answer", &g80_checkRotate::Answer::answer)});
    reg.AddComponent<g80_checkRotate>("g80_checkRotate", {Field("answers", &g80_checkRotate::answers)});
}

}  // namespace pelomir
