#pragma once
// The bird's fall after a missed jump: it drops to the ground, the wrong mark shows,
// and after 0.7 s the tree scrolls back to the bottom; no jump can start meanwhile.
#include "engine/NodeCompleteAction.h"
#include "platform/core/Ref.h"

namespace pelomir {
class g43_birdMoveAction;

class g43_fallAction : public NodeCompleteAction {
public:
    platform::Ref<g43_birdMoveAction> bma;

    void OnComplete() override;
    // Seconds of the drop from height `y`: never negative, even from below the ground.
    static float Duration(float y);
};

}  // namespace pelomir
