#pragma once
// Moves its object with the finger that drags it: a UI object by the pointer's
// movement, a world object (a collider under the camera) to the pointer's world point,
// keeping where it was grabbed. A dynamic body is held still while dragged.
#include "platform/core/Component.h"
#include "platform/ui/PointerEvents.h"

namespace pelomir::platform {

class Draggable : public Component, public BeginDragHandler, public DragHandler, public EndDragHandler {
public:
    bool IsDragging() const { return dragging_; }

    void BeginDrag(PointerEvent& e) override;
    void Drag(PointerEvent& e) override;
    void EndDrag(PointerEvent& e) override;

private:
    Vec3 grabOffset_;
    bool dragging_ = false;
};

}  // namespace pelomir::platform
