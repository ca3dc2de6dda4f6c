#pragma once
// Chains nodes by identifier: triggers its node each time a NodeSignal with this ID,
// one of the chosen branches and one of the chosen signal types is published.
#include <string>
#include <vector>

#include "engine/INodeSetup.h"
#include "engine/NodeController.h"
#include "platform/core/Component.h"

namespace pelomir {

class NodeControllerIDSetup : public platform::Component, public INodeSetup {
public:
    std::string ID;
    bool OnComplete = false;    // signals of the watched node's complete branch pass
    bool OnIncomplete = false;  // signals of its incomplete branch pass
    std::vector<NodeController::NodeSignal::Type> FiredType;  // empty: never fires

    void Setup(NodeController& nc) override;
    bool Passes(const NodeController::NodeSignal& signal) const;
};

}  // namespace pelomir
