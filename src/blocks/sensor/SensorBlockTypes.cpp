/*
 * Registers the sensor components with the type registry, giving each one a name and the list of
 * fields exposed under their own names. Running state is left out of these lists.
 */
#include "blocks/sensor/MobileSetups.h"
#include "blocks/sensor/ShakeBlocks.h"
#include "platform/core/TypeRegistry.h"

namespace pelomir {
using namespace platform;

// The strings repeat the C++ names exactly, odd spellings included. Renaming a member does not
// change its string, so the two must be kept in step by hand.
void RegisterSensorBlockTypes(TypeRegistry& reg) {
    reg.AddComponent<MobilTiltOnXSetup>("MobilTiltOnXSetup",
                                        {Field("angle", &MobilTiltOnXSetup::angle), Field("angleMax", &MobilTiltOnXSetup::angleMax)});
    // No fields: the limits are constants shared by all instances.
    reg.AddComponent<MobileFaceDownSetup>("MobileFaceDownSetup", {});
    reg.AddComponent<MobileUpsideDownSetup>("MobileUpsideDownSetup", {});
    reg.AddComponent<MobileBrightnessSetup>("MobileBrightnessSetup", {Field("minBrightness", &MobileBrightnessSetup::minBrightness),
                                                                      Field("maxBrightness", &MobileBrightnessSetup::maxBrightness)});
    reg.AddComponent<ShackMobilCheck>("ShackMobilCheck", {Field("shackY", &ShackMobilCheck::shackY), Field("NC", &ShackMobilCheck::NC)});
    // count, time_ and Timing are not listed, because the component maintains them while it runs.
    reg.AddComponent<ShackCheck>("ShackCheck", {Field("Item", &ShackCheck::Item), Field("minTime", &ShackCheck::minTime),
                                                Field("maxTime", &ShackCheck::maxTime), Field("NC", &ShackCheck::NC),
                                                Field("logTime", &ShackCheck::logTime)});
    // The sampling interval and the strength threshold are compile-time constants, which leaves NC
    // as the one setting.
    reg.AddComponent<ShackSetup>("ShackSetup", {Field("NC", &ShackSetup::NC)});
    reg.AddComponent<TiltMobileMove>("TiltMobileMove", {Field("target", &TiltMobileMove::target), Field("speed", &TiltMobileMove::speed),
                                                        Field("minX", &TiltMobileMove::minX), Field("MaxX", &TiltMobileMove::MaxX),
                                                        Field("minAngle", &TiltMobileMove::minAngle)});
}

}  // namespace pelomir
