#pragma once
// A dial of `rotateCount` positions: each completion turns `tr` one step on.
#include <cstdint>

#include "engine/NodeCompleteAction.h"
#include "platform/core/Ref.h"

namespace pelomir {

class g80_rotateAction : public NodeCompleteAction {
public:
    platform::Ref<platform::SceneObject> tr;
    int32_t rotateCount = 4;
    int32_t nowAngle = 0;  // the step shown, 0 .. rotateCount - 1
    float time = 0.5f;

    void OnComplete() override;
    // Degrees of step `step` (normalised first).
    float AngleOf(int32_t step) const;

protected:
    void OnStart() override;

private:
    int32_t Count() const { return rotateCount > 0 ? rotateCount : 1; }
};

}  // namespace pelomir
