/*
 * Compares directions by turning both onto a circle that starts at the arc's lower bound.
 */
#include "levels/LevelAngles.h"

#include <cmath>

namespace pelomir {
using namespace platform;

namespace {
// Degrees in [0, 360).
float Turn(float deg) {
    float d = std::fmod(deg, 360.0f);
    return d < 0 ? d + 360.0f : d;
}
}  // namespace

float DirectionAngle(Vec2 v) { return WrapAngle(std::atan2(v.y, v.x) * RAD2DEG); }

bool AngleWithin(float angle, Vec2 minMax) {
    if (minMax.y - minMax.x >= 360.0f) return true;
    // For (300, 60) the arc is 120 wide: 350 lies 50 along it, 180 lies 240 along and is outside.
    return Turn(angle - minMax.x) <= Turn(minMax.y - minMax.x);
}

}  // namespace pelomir
