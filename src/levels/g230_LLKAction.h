#pragma once
// One tile of the lifting pair-removal board: its node completes on a tap, and this
// action asks the board what the tap does and waits as long as the answer takes.
#include "engine/NodeCompleteAction.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {
class Text;
}

namespace pelomir {

class g230_LLKAction : public NodeCompleteAction {
public:
    platform::Ref<platform::SceneObject> smoke;  // grows over the tile as it vanishes
    platform::Ref<platform::Text> Value;         // tiles with equal values pair up

    void OnComplete() override;
    bool SameValue(const g230_LLKAction& other) const;
    // Up (+1) or down (-1) by the lift height; `onEnd` when it is there.
    void Lift(int direction, std::function<void()> onEnd = {});
    // The smoke grows; then the tile hides and `onGone` runs.
    void Vanish(std::function<void()> onGone = {});

protected:
    void OnDestroy() override;
};

}  // namespace pelomir
