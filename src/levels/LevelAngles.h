#pragma once
// Angle rules shared by the level scripts that turn things toward a finger or a target.
// Angles are degrees and compared on the circle, so a bound of -60 is the same as 300.
#include "platform/core/Math.h"

namespace pelomir {

// The direction of `v` in degrees, in (-180, 180].
float DirectionAngle(platform::Vec2 v);

// True when `angle` lies on the arc that runs counter-clockwise from `minMax.x` to
// `minMax.y`: (300, 60) and (-60, 60) both hold 350 and 10 but not 180. A span of a
// whole turn or more holds every angle.
bool AngleWithin(float angle, platform::Vec2 minMax);

}  // namespace pelomir
