#pragma once
// Puts `Item` under `Parent` and moves it to the parent's centre, taking `speed`
// seconds per unit of the distance; finishes on arrival.
#include "engine/NodeCompleteAction.h"
#include "platform/core/Ref.h"

namespace pelomir {

class g20_setParentAndMove : public NodeCompleteAction {
public:
    platform::Ref<platform::SceneObject> Item;
    platform::Ref<platform::SceneObject> Parent;
    float speed = 0.001f;  // seconds per unit (canvas pixel)

    void OnComplete() override;
    // Seconds for `distance`: never negative, whatever `speed` says.
    static float Duration(float distance, float speed);
};

}  // namespace pelomir
