#pragma once
// Slides `item` along x by where `target` lies from it: straight right puts it at
// moveMinMax.y, straight left at moveMinMax.x, straight up or down half way.
#include "engine/NodeCompleteAction.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace pelomir {

class g8_angle : public NodeCompleteAction {
public:
    platform::Ref<platform::SceneObject> item;
    platform::Ref<platform::SceneObject> target;
    platform::Vec2 moveMinMax;  // local x at "target to the left" (x) and "to the right" (y)

    void OnComplete() override;
    // 0 (straight right) .. 1 (straight left): the unsigned angle of the direction / 180.
    static float Share(platform::Vec2 direction);
};

}  // namespace pelomir
