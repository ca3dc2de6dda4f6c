#pragma once
// Dragging: UI objects in world space or in their parent's rectangle, objects with a
// 2D collider, the check and the action that stop a drag, swapping places, clamping.
#include <cstdint>

#include "engine/EditorEvent.h"
#include "engine/INodeCompletionCheck.h"
#include "engine/NodeCompleteAction.h"
#include "engine/NodeController.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/ui/PointerEvents.h"

namespace pelomir {

// Offsets of the drag limit, in hundredths of a world unit (UIDragTrigger) or whole
// local units (UIDragTriggerLocal).
struct RectOffset {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
};

class UIDragTrigger : public platform::Component,
                      public platform::BeginDragHandler,
                      public platform::DragHandler,
                      public platform::EndDragHandler {
public:
    bool bStopDrag = false;
    bool bUseLimitRect = false;
    RectOffset limitRect;
    platform::Vec3 vecOffset;
    platform::Vec3 vecOld;  // world position on the first frame
    platform::Ref<NodeController> ncBeginDrag, ncEndDrag;
    bool isDragging = false;

    void BeginDrag(platform::PointerEvent& e) override;
    void Drag(platform::PointerEvent& e) override;
    void EndDrag(platform::PointerEvent& e) override;

protected:
    void OnStart() override;
};

class UIDragTriggerLocal : public platform::Component,
                           public platform::BeginDragHandler,
                           public platform::DragHandler,
                           public platform::EndDragHandler,
                           public IEventReceiver {
public:
    bool bStopDrag = false;
    bool bUseLimitRect = false;
    RectOffset limitRect;
    platform::Vec3 vecOffset;
    platform::Vec3 vecOld;  // local position when created
    platform::Ref<NodeController> ncBeginDrag, ncEndDrag;
    bool isDragging = false;
    EditorEvent OnBeginEvent, OnEndEvent;

    void SetLimit(bool v) { bUseLimitRect = v; }
    void SetStopDrag(bool v) { bStopDrag = v; }
    void BeginDrag(platform::PointerEvent& e) override;
    void Drag(platform::PointerEvent& e) override;
    void EndDrag(platform::PointerEvent& e) override;
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

protected:
    void OnCreate() override;
};

// For objects with a 2D collider: mouse-style down and drag.
class SpriteDragTrigger : public platform::Component, public platform::PointerDownHandler, public platform::DragHandler {
public:
    bool bUseLimitRect = false;
    RectOffset limitRect;
    platform::Vec3 vecOffset;
    platform::Vec3 vecOld;

    void PointerDown(platform::PointerEvent& e) override;
    void Drag(platform::PointerEvent& e) override;

protected:
    void OnStart() override;
};

class UIDraggingCheck : public platform::Component, public INodeCompletionCheck {
public:
    platform::Ref<UIDragTrigger> UiDragTrigger;
    platform::Ref<UIDragTriggerLocal> UIDragTriggerLocal_;
    bool Check() override;
};

class StopDragAction : public NodeCompleteAction {
public:
    bool bStop = false;
    platform::Ref<platform::SceneObject> transTarget;
    void OnComplete() override;
};

// Dropped on another item the two swap places; dropped on nothing it goes back.
class SwitchPosItem : public platform::Component,
                      public platform::BeginDragHandler,
                      public platform::EndDragHandler,
                      public platform::ContactListener2D,
                      public IEventReceiver {
public:
    platform::Vec3 posOld;
    platform::Ref<platform::SceneObject> transTarget;

    void Switch();
    void BeginDrag(platform::PointerEvent& e) override;
    void EndDrag(platform::PointerEvent& e) override;
    void OnTriggerEnter2D(platform::Collider2D& other) override;
    void OnTriggerExit2D(platform::Collider2D& other) override;
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

protected:
    void OnCreate() override;
};

class MoveLimit : public platform::Component {
public:
    platform::Vec2 MinMaxX;  // minimum, maximum
    platform::Vec2 MinMaxY;

protected:
    void Update() override;
};

}  // namespace pelomir
