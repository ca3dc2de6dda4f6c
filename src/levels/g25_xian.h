#pragma once
// Turns every item to face `target`; with `Limit`, item j's angle is kept within
// MinMaxAngle[j] (x the lowest, y the highest).
#include <vector>

#include "engine/NodeCompleteAction.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace pelomir {

class g25_xian : public NodeCompleteAction {
public:
    std::vector<platform::Ref<platform::SceneObject>> Items;
    platform::Ref<platform::SceneObject> target;
    bool Limit = false;
    std::vector<platform::Vec2> MinMaxAngle;
    void OnComplete() override;
};

}  // namespace pelomir
