/*
 * Converts a pointer's screen point into the space an object is positioned in. The presence of a
 * RectTransform picks canvas or camera space, and the parent-local version builds on the world
 * version unless the parent is itself a rectangle.
 */
#include "blocks/touch/PointerSpace.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"

namespace pelomir {
using namespace platform;

bool IsUiObject(const SceneObject& o) { return o.GetComponent<RectTransform>() != nullptr; }

void SettleLayout(SceneObject& o) {
    if (auto* rt = o.GetComponent<RectTransform>()) rt->Refresh();
}

Vec3 PointerToWorld(const SceneObject& o, Vec2 screen) {
    // Flips y: screen (100, 200) becomes (100, 1080).
    if (IsUiObject(o)) return {screen.x, pelomir::CANVAS_HEIGHT - screen.y, 0};
    if (Camera* cam = Camera::Main()) {
        Vec3 w = cam->ScreenToWorld(screen);
        return {w.x, w.y, 0};
    }
    return {screen.x, pelomir::CANVAS_HEIGHT - screen.y, 0};
}

float LimitUnit(const SceneObject& o) { return IsUiObject(o) ? 1.0f : 0.01f; }

Vec3 PointerToParentLocal(const SceneObject& o, Vec2 screen) {
    if (SceneObject* parent = o.Parent()) {
        if (auto* rt = parent->GetComponent<RectTransform>()) {
            Vec2 local = rt->ScreenToLocal(screen);
            return {local.x, local.y, 0};
        }
        Vec3 w = PointerToWorld(o, screen);
        Vec3 l = parent->GetTransform().InverseTransformPoint(w);
        return {l.x, l.y, 0};
    }
    // Without a parent, local and world coordinates are the same.
    return PointerToWorld(o, screen);
}

}  // namespace pelomir
