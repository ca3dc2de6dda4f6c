/*
 * Checks the easing curves that tweens run on. One test walks the whole enum for exact ends,
 * continuity near them and names that parse back to the same value. The other compares sample
 * points with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/Ease.h"

using namespace pelomir::platform::tween;

TEST(Ease, EveryEaseStartsAndEndsExactlyAndNamesRoundTrip) {
    for (int i = 0; i < static_cast<int>(Ease::Count); ++i) {
        Ease e = static_cast<Ease>(i);
        // Exact equality is deliberate: a curve that ended at 0.9999999 would leave a tween short
        // of its end value.
        EXPECT_EQ(Evaluate(e, 0), 0.0f) << EaseName(e);
        EXPECT_EQ(Evaluate(e, 1), 1.0f) << EaseName(e);
        // Near the ends the curves are continuous (no jump at t = 0 or 1).
        EXPECT_NEAR(Evaluate(e, 1e-4f), 0.0f, 0.02f) << EaseName(e);
        EXPECT_NEAR(Evaluate(e, 1 - 1e-4f), 1.0f, 0.02f) << EaseName(e);
        Ease parsed;
        ASSERT_TRUE(ParseEase(EaseName(e), parsed));
        EXPECT_EQ(parsed, e);
    }
    Ease dummy;
    EXPECT_FALSE(ParseEase("OutQuadratic", dummy));
}

TEST(Ease, MidpointsOfKnownCurves) {
    struct Case {
        Ease ease;
        float t, expected;
    } cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutSine, 0.5f, std::sin(3.14159265f / 4)},
        {Ease::InExpo, 0.5f, 1.0f / 32},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InOutBounce, 0.5f, 0.5f},
        {Ease::Unset, 0.5f, 0.75f},  // the default ease
    };
    // By hand, OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, and InExpo is 2^-5 = 1/32.
    for (auto& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease);
    // Back and elastic curves leave the range 0..1, so callers must not treat the result as a
    // fraction.
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);    // pulls back first
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);   // overshoots
    EXPECT_GT(Evaluate(Ease::OutElastic, 0.1f), 1.0f);
}
