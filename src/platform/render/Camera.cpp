/*
 * Converts between world units and logical screen pixels through one matrix, which ScreenToWorld
 * inverts, and registers the camera with the render system while it is enabled.
 */
#include "platform/render/Camera.h"

#include "platform/core/SceneObject.h"
#include "platform/render/RenderSystem.h"

namespace pelomir::platform {

Camera* Camera::Main() {
    RenderSystem* rs = RenderSystem::CurrentOrNull();
    return rs ? rs->MainCamera() : nullptr;
}

void Camera::OnEnable() { RenderSystem::Current().AddCamera(this); }
void Camera::OnDisable() {
    if (RenderSystem* rs = RenderSystem::CurrentOrNull()) rs->RemoveCamera(this);
}

static Vec2 Screen() {
    RenderSystem* rs = RenderSystem::CurrentOrNull();
    return rs ? rs->ScreenSize() : Vec2{static_cast<float>(CANVAS_WIDTH), static_cast<float>(CANVAS_HEIGHT)};
}

float Camera::PixelsPerUnit() const {
    // A size of zero or less falls back to 1, which avoids dividing by zero and keeps the matrix
    // invertible.
    return OrthographicSize > 0 ? Screen().y / (2.0f * OrthographicSize) : 1.0f;
}

// The camera's position lands mid-screen and y flips. With size 6.4 and height 1280, ppu is 100,
// so a point one unit above the camera gets y = 640 - 100 = 540.
Affine2 Camera::WorldToScreenMatrix() const {
    Vec2 s = Screen();
    Vec3 c = GetTransform().Position();
    float ppu = PixelsPerUnit();
    return {ppu, 0, 0, -ppu, s.x * 0.5f - c.x * ppu, s.y * 0.5f + c.y * ppu};
}

Vec2 Camera::WorldToScreen(Vec3 world) const { return WorldToScreenMatrix().Apply(world.xy()); }

Vec3 Camera::ScreenToWorld(Vec2 screen) const { return Vec3(WorldToScreenMatrix().Inverse().Apply(screen)); }

}  // namespace pelomir::platform
