/*
 * Moves the object with the pointer in one of two ways, chosen by whether it has a RectTransform.
 * UI objects add up the event deltas; world objects are set from the camera's world point plus
 * grabOffset_, which BeginDrag records.
 */
#include "platform/ui/Draggable.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace pelomir::platform {

void Draggable::BeginDrag(PointerEvent& e) {
    dragging_ = true;
    if (GetComponent<RectTransform>()) {
        // The first drag event's delta covers the way from the press.
        return;
    }
    if (Camera* cam = Camera::Main()) {
        // Measured from the press position, so the object keeps its place under the pointer:
        // pressed at x 2 with the object at 2.5, it stands at 4.5 once the pointer reaches 4.
        Vec3 p = cam->ScreenToWorld(e.pressPosition);
        Vec3 pos = GetTransform().Position();
        grabOffset_ = {pos.x - p.x, pos.y - p.y, 0};
    }
}

void Draggable::Drag(PointerEvent& e) {
    Transform& t = GetTransform();
    if (GetComponent<RectTransform>()) {
        float scale = 1;
        if (auto* c = Owner().GetComponentInParent<Canvas>()) scale = c->ScaleFactor();
        // Screen y is down, canvas y is up.
        t.SetPosition(t.Position() + Vec3{e.delta.x, -e.delta.y, 0} / scale);
        return;
    }
    Camera* cam = Camera::Main();
    if (!cam) return;
    Vec3 p = cam->ScreenToWorld(e.position);
    t.SetPosition({p.x + grabOffset_.x, p.y + grabOffset_.y, t.Position().z});
    // Otherwise speed the body has gathered would go on moving it between drag events.
    if (auto* rb = GetComponent<Rigidbody2D>()) rb->SetVelocity({0, 0});
}

void Draggable::EndDrag(PointerEvent&) { dragging_ = false; }

}  // namespace pelomir::platform
