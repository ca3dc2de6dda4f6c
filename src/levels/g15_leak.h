#pragma once
// The ball goes down to 0.7 with `air` rushing out, taking longer the fuller it was.
#include "engine/NodeCompleteAction.h"
#include "platform/core/Ref.h"

namespace pelomir {

class g15_leak : public NodeCompleteAction {
public:
    platform::Ref<platform::SceneObject> air;
    platform::Ref<platform::SceneObject> Ball;
    void OnComplete() override;
    // Seconds the shrink takes from x scale `scaleX`: never negative.
    static float Duration(float scaleX);
};

}  // namespace pelomir
