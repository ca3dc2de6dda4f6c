#pragma once
// One direction button of the route walk: asked by its node, it steps the walker to the
// neighbour in `direction` and answers true only for the step from spot "1" into the
// checkpoint "2". Any other checkpoint (a spot holding a child "I") shows the wrong mark
// and sends the walker back to the start.
#include <cstdint>

#include "engine/INodeCompletionCheck.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir {
class g20_moveControl;

class g20_moveCheck : public platform::Component, public INodeCompletionCheck {
public:
    enum class Direction : int32_t { left = 0, right = 1, up = 2, down = 3 };
    platform::Ref<g20_moveControl> moveControl;
    Direction direction = Direction::left;
    bool Check() override;
};

}  // namespace pelomir
