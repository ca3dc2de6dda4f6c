#pragma once
// Small builders for the screens the game draws in code (splash, loading, the plain
// level list and level frame), in the house style: cream, white panels, orange and
// teal buttons, Noto Sans CJK.
#include <string>

#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace pelomir::plainui {

inline constexpr platform::Color CREAM{1.0f, 246 / 255.0f, 229 / 255.0f, 1};
inline constexpr platform::Color INK{43 / 255.0f, 43 / 255.0f, 43 / 255.0f, 1};
inline constexpr platform::Color MUTED{122 / 255.0f, 110 / 255.0f, 98 / 255.0f, 1};
inline constexpr platform::Color ORANGE{1.0f, 138 / 255.0f, 61 / 255.0f, 1};
inline constexpr platform::Color TEAL{46 / 255.0f, 196 / 255.0f, 182 / 255.0f, 1};
inline constexpr platform::Color YELLOW{1.0f, 210 / 255.0f, 63 / 255.0f, 1};
inline constexpr platform::Color GREEN{59 / 255.0f, 178 / 255.0f, 115 / 255.0f, 1};
inline constexpr platform::Color GREY{0.83f, 0.80f, 0.76f, 1};
inline constexpr platform::Color WHITE{1, 1, 1, 1};
inline constexpr platform::Color SHADOW{0, 0, 0, 0.15f};

// An object with a rect under `parent`.
platform::SceneObject& Ui(const char* name, platform::SceneObject* parent, platform::Vec2 aMin, platform::Vec2 aMax,
                          platform::Vec2 pivot, platform::Vec2 pos, platform::Vec2 size);
// A full-screen canvas (720x1280 reference) drawn at `sortingOrder`.
platform::SceneObject& ScreenCanvas(const char* name, platform::SceneObject* parent, int sortingOrder);
platform::Text& Label(platform::SceneObject& o, const std::string& s, int size, platform::Color c, bool bold);
platform::Image& Panel(platform::SceneObject& o, platform::Color c, float radius, bool shadow);
// A rounded button with a white bold label, centred at `pos` in its parent's middle row.
platform::Button& PillButton(platform::SceneObject& parent, const char* name, const std::string& label,
                             platform::Vec2 anchor, platform::Vec2 pos, platform::Vec2 size, platform::Color c);

}  // namespace pelomir::plainui
