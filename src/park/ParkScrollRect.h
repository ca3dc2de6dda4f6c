#pragma once
// The park's vertical scroll view: a viewport over one tall content rectangle anchored
// at the viewport's bottom. Dragged with the finger (with a little inertia); the
// normalised position is 0 at the bottom and 1 at the top.
#include "platform/core/Component.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace pelomir {

class ParkScrollRect : public platform::Component,
                       public platform::BeginDragHandler,
                       public platform::DragHandler,
                       public platform::EndDragHandler {
public:
    platform::Ref<platform::RectTransform> Content;
    // Off while a scripted scroll runs.
    bool InputEnabled = true;
    float DecelerationRate = 0.135f;  // velocity left after one second

    // How far the content can move, in canvas pixels (0 when it fits the viewport).
    float ScrollRange() const;
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float p);
    float ViewportHeight() const;

    void BeginDrag(platform::PointerEvent& e) override;
    void Drag(platform::PointerEvent& e) override;
    void EndDrag(platform::PointerEvent& e) override;

protected:
    void Update() override;

private:
    float Offset() const;
    void SetOffset(float offset);
    float velocity_ = 0;  // pixels per second
    bool dragging_ = false;
};

namespace park {
// The normalised position that brings a point of the content to the viewport's centre.
// `pointY` and `centreY` are canvas heights (y up); a content that fits its viewport
// keeps its position.
float CentreOnPoint(float normalized, float range, float pointY, float centreY);
}  // namespace park

}  // namespace pelomir
