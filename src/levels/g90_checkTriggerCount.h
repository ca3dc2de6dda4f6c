#pragma once
// True when trigger i holds exactly answer[i] things, for every i.
#include <cstdint>
#include <vector>

#include "engine/INodeCompletionCheck.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir {
class g90_triggerCount;

class g90_checkTriggerCount : public platform::Component, public INodeCompletionCheck {
public:
    std::vector<platform::Ref<g90_triggerCount>> Items;
    std::vector<int32_t> answer;
    bool Check() override;
};

}  // namespace pelomir
