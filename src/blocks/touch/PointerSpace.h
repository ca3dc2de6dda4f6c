#pragma once
// Where a pointer is in an object's space. UI objects live in canvas space (world
// positions are canvas pixels, y up); other objects in the main camera's world units.
#include "platform/core/Math.h"

namespace pelomir::platform {
class SceneObject;
}

namespace pelomir {

inline constexpr float CANVAS_WIDTH = 720.0f;
inline constexpr float CANVAS_HEIGHT = 1280.0f;

bool IsUiObject(const platform::SceneObject& o);
// Lays a UI object's rectangle out now, so that its transform holds its real place
// before the first frame is drawn (positions are remembered on the first frame).
void SettleLayout(platform::SceneObject& o);
// The pointer's screen position (canvas pixels, origin top-left) as a world point for
// `o` (depth 0).
platform::Vec3 PointerToWorld(const platform::SceneObject& o, platform::Vec2 screen);
// World units per "hundredth of a world unit" of the limit offsets: a pixel on UI
// objects (100 pixels make a world unit), 0.01 elsewhere.
float LimitUnit(const platform::SceneObject& o);
// The pointer as a local point of `o`'s parent rectangle (z = 0).
platform::Vec3 PointerToParentLocal(const platform::SceneObject& o, platform::Vec2 screen);

}  // namespace pelomir
