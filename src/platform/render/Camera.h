#pragma once
// An orthographic camera looking down -z at the world. World units are metres of
// the physics (100 px per unit at the default size: 1280 px = 12.8 units), y up;
// screen positions are logical pixels, origin top-left, y down.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace pelomir::platform {

class Camera : public Component {
public:
    float OrthographicSize = 6.4f;  // half the view height in world units
    Color BackgroundColor{1.0f, 246 / 255.0f, 229 / 255.0f, 1};

    static Camera* Main();

    float PixelsPerUnit() const;
    Vec2 WorldToScreen(Vec3 world) const;
    // At depth 0.
    Vec3 ScreenToWorld(Vec2 screen) const;
    Affine2 WorldToScreenMatrix() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace pelomir::platform
