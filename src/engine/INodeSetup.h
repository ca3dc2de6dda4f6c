#pragma once

namespace pelomir {

class NodeController;

// Wires something to a node once, when the node is created (after it gathered its
// checks and actions). Implemented by components on the node's own object.
class INodeSetup {
public:
    virtual ~INodeSetup() = default;
    virtual void Setup(NodeController& nc) = 0;
};

}  // namespace pelomir
