#pragma once
// Easing curves. The numeric codes are stored in content: keep them stable.
#include <functional>
#include <string_view>

namespace pelomir::platform::tween {

enum class Ease : int {
    Unset = 0,  // the default ease (OutQuad)
    Linear = 1,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    Count
};

inline constexpr Ease DEFAULT_EASE = Ease::OutQuad;
inline constexpr float DEFAULT_OVERSHOOT = 1.70158f;

// t in [0, 1]; 0 and 1 map exactly to 0 and 1. `overshoot` shapes the back eases.
float Evaluate(Ease ease, float t, float overshoot = DEFAULT_OVERSHOOT);
// "OutQuad" -> Ease::OutQuad; false for an unknown name.
bool ParseEase(std::string_view name, Ease& out);
std::string_view EaseName(Ease ease);

// A custom curve: t in [0, 1] -> eased value (f(0) = 0 and f(1) = 1 are enforced).
using EaseCurve = std::function<float(float)>;

}  // namespace pelomir::platform::tween
