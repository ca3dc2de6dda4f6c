#pragma once
// True when every dial shows one of the steps its answer accepts.
#include <cstdint>
#include <vector>

#include "engine/INodeCompletionCheck.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir {
class g80_rotateAction;

class g80_checkRotate : public platform::Component, public INodeCompletionCheck {
public:
    struct Answer {
        platform::Ref<g80_rotateAction> item;
        std::vector<int32_t> answer;  // accepted steps
    };
    std::vector<Answer> answers;
    bool Check() override;
};

}  // namespace pelomir
