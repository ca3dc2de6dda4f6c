#pragma once
// Pointer events on UI graphics and 2D colliders. A component receives the events of
// the interfaces it implements; the event system picks the receiver by walking up
// from the object under the pointer to the first one with a matching component.
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {

class SceneObject;

struct PointerEvent {
    int pointerId = 0;       // the finger
    Vec2 position;           // canvas pixels, origin top-left
    Vec2 delta;              // since the previous event of this pointer
    Vec2 pressPosition;      // where it went down
    Vec3 worldPosition;      // the hit point: canvas pixels (y up) on UI, world units on colliders
    Ref<SceneObject> hit;    // what is under the pointer now
    Ref<SceneObject> pressed;  // the receiver of the press
    bool dragging = false;
    double pressTime = 0;    // unscaled seconds
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void PointerDown(PointerEvent& e) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void PointerUp(PointerEvent& e) = 0;
};
// A press released over the object it began on.
class ClickHandler {
public:
    virtual ~ClickHandler() = default;
    virtual void Click(PointerEvent& e) = 0;
};
class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void BeginDrag(PointerEvent& e) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void Drag(PointerEvent& e) = 0;
};
class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void EndDrag(PointerEvent& e) = 0;
};
class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void PointerEnter(PointerEvent& e) = 0;
};
class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void PointerExit(PointerEvent& e) = 0;
};
// Keyboard focus: the object last pressed that wants it (input fields).
class SelectHandler {
public:
    virtual ~SelectHandler() = default;
    virtual void Select() = 0;
    virtual void Deselect() = 0;
};

}  // namespace pelomir::platform
