#pragma once
// Every touch of a level object answers at once: the click sound and a short squeeze.
// A Button on the same object squeezes by itself, so there only the sound plays.
#include "platform/core/Component.h"
#include "platform/tween/Tween.h"
#include "platform/ui/PointerEvents.h"

namespace pelomir {

class TouchFeedback : public platform::Component, public platform::PointerDownHandler {
public:
    float Squeeze = 0.08f;  // fraction of the size given up at the deepest point
    float Seconds = 0.22f;
    bool Sound = true;

    void PointerDown(platform::PointerEvent& e) override;

protected:
    void OnDestroy() override;

private:
    platform::tween::Tween punch_;
};

}  // namespace pelomir
