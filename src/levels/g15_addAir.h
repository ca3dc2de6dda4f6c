#pragma once
// One pump stroke: the ball swells by 0.3 on x and y over a second.
#include "engine/NodeCompleteAction.h"
#include "platform/core/Ref.h"

namespace pelomir {

class g15_addAir : public NodeCompleteAction {
public:
    platform::Ref<platform::SceneObject> ball;
    void OnComplete() override;
};

}  // namespace pelomir
