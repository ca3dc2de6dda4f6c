#pragma once
// One tile of the flipping pair-removal board: its node completes on a tap, and this
// action asks the board what the tap does and waits as long as the answer takes.
#include "engine/NodeCompleteAction.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {
class Text;
}

namespace pelomir {

class g100_LLKAction : public NodeCompleteAction {
public:
    static constexpr float HALF_TURN_SECONDS = 0.5f;

    platform::Ref<platform::SceneObject> CardFace;
    platform::Ref<platform::SceneObject> CardBack;
    platform::Ref<platform::SceneObject> Select;  // the highlight of the selected tile
    platform::Ref<platform::Text> Value;           // tiles with equal values pair up

    void OnComplete() override;
    bool TurnedToBack() const;
    bool SameValue(const g100_LLKAction& other) const;
    void ShowSelect(bool shown);
    // Face shrinks away, back grows in (or the mirror image with toBack false).
    void Turn(bool toBack);

protected:
    void OnDestroy() override;
};

}  // namespace pelomir
