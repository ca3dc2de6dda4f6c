/*
 * Scrolls one tall content rectangle by moving its anchored y between 0 and minus the scroll
 * range. Drag events and the glide in Update both go through SetOffset, which clamps, so neither
 * can leave the range. With content 3000 high in a viewport of 1000, an offset of 500 is a
 * normalised position of 0.25.
 */
#include "park/ParkScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/time/Time.h"

namespace pelomir {

using namespace platform;

float ParkScrollRect::ViewportHeight() const {
    auto* rect = GetComponent<RectTransform>();
    return rect ? rect->Size().y : 0.0f;
}

float ParkScrollRect::ScrollRange() const {
    if (!Content) return 0.0f;
    return std::max(Content->SizeDelta.y - ViewportHeight(), 0.0f);
}

// The content sits with its bottom at the viewport's bottom, moved down by the offset.
float ParkScrollRect::Offset() const { return Content ? -Content->AnchoredPosition.y : 0.0f; }

void ParkScrollRect::SetOffset(float offset) {
    if (!Content) return;
    Content->AnchoredPosition.y = -std::clamp(offset, 0.0f, ScrollRange());
    Content->Refresh();
}

float ParkScrollRect::VerticalNormalizedPosition() const {
    float range = ScrollRange();
    return range > 0 ? std::clamp(Offset() / range, 0.0f, 1.0f) : 0.0f;
}

void ParkScrollRect::SetVerticalNormalizedPosition(float p) { SetOffset(std::clamp(p, 0.0f, 1.0f) * ScrollRange()); }

void ParkScrollRect::BeginDrag(PointerEvent&) {
    if (!InputEnabled) return;
    dragging_ = true;
    // Touching the view stops a running glide.
    velocity_ = 0;
}

void ParkScrollRect::Drag(PointerEvent& e) {
    if (!InputEnabled || !dragging_) return;
    // Screen y grows downward; a finger moving down shows what is above.
    SetOffset(Offset() + e.delta.y);
    float dt = Time::Current().UnscaledDeltaTime();
    // The last drag event sets the glide's speed; a zero frame time would divide by zero.
    if (dt > 0) velocity_ = e.delta.y / dt;
}

void ParkScrollRect::EndDrag(PointerEvent&) { dragging_ = false; }

void ParkScrollRect::Update() {
    if (dragging_ || !InputEnabled || velocity_ == 0) return;
    float dt = Time::Current().UnscaledDeltaTime();
    SetOffset(Offset() + velocity_ * dt);
    // Raising to dt makes the slowdown independent of frame rate: at 0.135, half a second leaves
    // about 37%.
    velocity_ *= std::pow(DecelerationRate, dt);
    // The power alone would never reach exactly 0.
    if (std::abs(velocity_) < 5.0f) velocity_ = 0;
}

namespace park {
float CentreOnPoint(float normalized, float range, float pointY, float centreY) {
    if (range <= 0) return normalized;
    return std::clamp(normalized + (pointY - centreY) / range, 0.0f, 1.0f);
}
}  // namespace park

}  // namespace pelomir
