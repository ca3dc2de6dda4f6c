/*
 * Checks the rotation and angle helpers against values worked out by hand, within small tolerances
 * because the results are floating point.
 */
#include <gtest/gtest.h>

#include "platform/core/Math.h"

using namespace pelomir::platform;

TEST(Math, EulerRoundTripsThroughQuaternions) {
    const Vec3 cases[] = {{0, 0, 0}, {0, 0, 90}, {0, 0, 270}, {30, 45, 60}, {0, 180, 0}, {10, 350, 5}, {80, 0, 0}};
    for (Vec3 e : cases) {
        Quat q = Quat::Euler(e);
        Quat back = Quat::Euler(q.EulerAngles());
        // Compares rotations, not angle triples, since different triples can describe one
        // rotation.
        EXPECT_LT(Quat::Angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(Math, RotationOfVectorsAndAngleWrap) {
    Vec3 v = Quat::Euler({0, 0, 90}) * Vec3{1, 0, 0};
    EXPECT_NEAR(v.x, 0, 1e-5);
    EXPECT_NEAR(v.y, 1, 1e-5);
    // Turning over: 180 degrees about X flips y.
    Vec3 f = Quat::Euler({180, 0, 0}) * Vec3{0, 1, 0};
    EXPECT_NEAR(f.y, -1, 1e-5);
    struct Case {
        // The wrapped range excludes -180 and includes 180, so -180 becomes 180 and 190 becomes
        // -170.
        float in, wrapped;
    } wraps[] = {{0, 0}, {180, 180}, {-180, 180}, {190, -170}, {720, 0}, {-370, -10}};
    for (auto c : wraps) EXPECT_NEAR(WrapAngle(c.in), c.wrapped, 1e-4) << c.in;
    EXPECT_NEAR(DeltaAngle(350, 10), 20, 1e-4);
}
