#pragma once

namespace pelomir {

// Answers whether its node is complete. Called each time the node evaluates
// IsComplete, possibly many times or not at all (evaluation stops at the deciding
// check), so counting checks see only the calls that mattered.
class INodeCompletionCheck {
public:
    virtual ~INodeCompletionCheck() = default;
    virtual bool Check() = 0;
};

}  // namespace pelomir
