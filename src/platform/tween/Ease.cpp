/*
 * Maps a progress value to an eased one by a switch over the curve codes, and converts between
 * codes and names through one table. The bounce and power curves share small helpers; the other
 * curves are written out in the switch. Nothing here keeps state, so equal inputs give equal
 * results.
 */
#include "platform/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace pelomir::platform::tween {

namespace {
constexpr float PI = std::numbers::pi_v<float>;

// Four parabolas of equal steepness that meet at 1. The first reaches 1 at t = 1/2.75 (about
// 0.364), since 7.5625 is 2.75 squared; the second dips to 0.75 at 1.5/2.75 and is back at 1 at
// 2/2.75. The last two dip only to 0.9375 and 0.984375.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float InPow(float t, int n) { return std::pow(t, static_cast<float>(n)); }
float OutPow(float t, int n) { return 1 - std::pow(1 - t, static_cast<float>(n)); }
float InOutPow(float t, int n) {
    return t < 0.5f ? std::pow(2.0f, static_cast<float>(n - 1)) * std::pow(t, static_cast<float>(n))
                    : 1 - std::pow(-2 * t + 2, static_cast<float>(n)) / 2;
}

// Indexed by the numeric value of Ease, so the order must follow the enum.
constexpr std::string_view NAMES[] = {
    "Unset",     "Linear",     "InSine",     "OutSine",      "InOutSine",  "InQuad",    "OutQuad",
    "InOutQuad", "InCubic",    "OutCubic",   "InOutCubic",   "InQuart",    "OutQuart",  "InOutQuart",
    "InQuint",   "OutQuint",   "InOutQuint", "InExpo",       "OutExpo",    "InOutExpo", "InCirc",
    "OutCirc",   "InOutCirc",  "InElastic",  "OutElastic",   "InOutElastic", "InBack",  "OutBack",
    "InOutBack", "InBounce",   "OutBounce",  "InOutBounce",
};
// Checks the count only: two names in swapped places would still compile.
static_assert(std::size(NAMES) == static_cast<size_t>(Ease::Count));
}  // namespace

float Evaluate(Ease ease, float t, float s) {
    // Some formulas miss the ends, for example InExpo gives 2^-10 at t = 0, and the circular ones
    // would take the root of a negative number outside the range.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * PI / 2);
        case Ease::OutSine: return std::sin(t * PI / 2);
        case Ease::InOutSine: return -(std::cos(PI * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::Unset:
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
        case Ease::InCubic: return InPow(t, 3);
        case Ease::OutCubic: return OutPow(t, 3);
        case Ease::InOutCubic: return InOutPow(t, 3);
        case Ease::InQuart: return InPow(t, 4);
        case Ease::OutQuart: return OutPow(t, 4);
        case Ease::InOutQuart: return InOutPow(t, 4);
        case Ease::InQuint: return InPow(t, 5);
        case Ease::OutQuint: return OutPow(t, 5);
        case Ease::InOutQuint: return InOutPow(t, 5);
        case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
        // The sine repeats every 0.3 of t while its swing grows; the shift of 10.75 brings the
        // curve to 1 at t = 1.
        case Ease::InElastic: return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * PI / 3));
        case Ease::OutElastic: return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * PI / 3)) + 1;
        case Ease::InOutElastic: {
            const float c = 2 * PI / 4.5f;
            return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                            : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c)) / 2 + 1;
        }
        // Goes below 0 first: with the default s it reaches about -0.1 near t = 0.42. An s of 0
        // gives a plain cubic.
        case Ease::InBack: return (s + 1) * t * t * t - s * t * t;
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + (s + 1) * u * u * u + s * u * u;
        }
        case Ease::InOutBack: {
            float c = s * 1.525f;
            return t < 0.5f ? (4 * t * t * ((c + 1) * 2 * t - c)) / 2
                            : ((2 * t - 2) * (2 * t - 2) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
        }
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        // Each half is a bounce at double speed and half height: t = 0.25 gives (1 -
        // OutBounce(0.5)) / 2, about 0.117.
        case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
        case Ease::Count: break;
    }
    return t;
}

// The match is exact, including case, and `out` is left untouched when nothing matches.
bool ParseEase(std::string_view name, Ease& out) {
    for (size_t i = 0; i < std::size(NAMES); ++i)
        if (NAMES[i] == name) {
            out = static_cast<Ease>(i);
            return true;
        }
    return false;
}

std::string_view EaseName(Ease ease) {
    // A negative code turns into a huge unsigned value, so one comparison rejects both ends.
    auto i = static_cast<size_t>(ease);
    return i < std::size(NAMES) ? NAMES[i] : std::string_view("?");
}

}  // namespace pelomir::platform::tween
