#pragma once
// `img` shows as much as the share of `trs` still shown: white, alpha shown / all.
#include <vector>

#include "engine/NodeCompleteAction.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {
class Image;
}

namespace pelomir {

class g8_fade : public NodeCompleteAction {
public:
    platform::Ref<platform::Image> img;
    std::vector<platform::Ref<platform::SceneObject>> trs;

    void OnComplete() override;
    // Shown share of `trs`; an empty list is 0, a lost entry counts as hidden.
    float ShownShare() const;
};

}  // namespace pelomir
